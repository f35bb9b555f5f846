// Window moves started from the window's own title bar on X11: the window manager is asked to
// take over the drag (_NET_WM_MOVERESIZE), as a title bar of its own would. Xlib's header is
// not included: its macros (None, Status, Bool) would leak into the sources joined with this
// one, so the few calls and the client-message layout are declared here as Xlib defines them.

#include "tk/x11_move.h"

namespace {

struct ClientMessage {
  int type;
  unsigned long serial;
  int send_event;
  void* display;
  unsigned long window;
  unsigned long message_type;
  int format;
  long l[5];
};
// XEvent is a union padded to 24 longs.
union AnyEvent {
  ClientMessage client;
  long pad[24];
};

constexpr int kClientMessage = 33;
constexpr long kSubstructureNotifyMask = 1L << 19;
constexpr long kSubstructureRedirectMask = 1L << 20;
constexpr long kMoveResizeMove = 8;
constexpr long kButton1 = 1;

}  // namespace

extern "C" {
unsigned long XInternAtom(void* display, const char* name, int only_if_exists);
int XUngrabPointer(void* display, unsigned long time);
int XSendEvent(void* display, unsigned long window, int propagate, long mask, AnyEvent* event);
int XFlush(void* display);
unsigned long XDefaultRootWindow(void* display);
}

namespace cellwright_ui::tk::x11 {

bool start_move(void* display, unsigned long window, int root_x, int root_y) {
  if (!display || window == 0) return false;
  const unsigned long move = XInternAtom(display, "_NET_WM_MOVERESIZE", 0);
  if (move == 0) return false;
  // The pointer grab of the press has to end first, or the window manager cannot take it.
  XUngrabPointer(display, 0);
  AnyEvent ev{};
  ev.client.type = kClientMessage;
  ev.client.window = window;
  ev.client.message_type = move;
  ev.client.format = 32;
  ev.client.l[0] = root_x;
  ev.client.l[1] = root_y;
  ev.client.l[2] = kMoveResizeMove;
  ev.client.l[3] = kButton1;
  ev.client.l[4] = 1;  // a normal application
  const int sent = XSendEvent(display, XDefaultRootWindow(display), 0,
                              kSubstructureRedirectMask | kSubstructureNotifyMask, &ev);
  XFlush(display);
  return sent != 0;
}

}  // namespace cellwright_ui::tk::x11
