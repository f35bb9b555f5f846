#pragma once
// Asking the X11 window manager to move a window with the pointer.

namespace cellwright_ui::tk::x11 {

// `display` is the Xlib display; (root_x, root_y) the pointer on the root window.
bool start_move(void* display, unsigned long window, int root_x, int root_y);

}  // namespace cellwright_ui::tk::x11
