#pragma once
// A window of the desktop for one toolkit context: GLFW with OpenGL 3.3 (its first frames may
// be drawn on the CPU while the context is made). It turns the window
// system's input into the toolkit's events, renders each frame, reads pixels back for
// screenshots, and lends its clipboard and title to the host.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cellwright_ui/tk.h"

namespace cellwright_ui::tk {

class Window {
 public:
  // Opens a window of that size in points; an error text when there is no display.
  static std::variant<std::unique_ptr<Window>, std::string> open(const std::string& title, int width,
                                                                  int height);
  struct Options {
    std::string title;
    int width = 1280, height = 800;          // points
    int min_width = 0, min_height = 0;       // points; 0: no minimum
    float pixels_per_point = 1;              // device pixels per point
    std::optional<Image> icon;
    std::string app_id;                      // the window class the desktop groups it by
    bool visible = true;                     // false: created hidden, shown by `set_visible`
    bool gles = false;                       // an OpenGL ES 3 context instead of desktop OpenGL
    // The first frames are drawn on the CPU and put on the window while the OpenGL (or ES)
    // context is made on a thread of its own; every frame from the one after it is ready is
    // drawn by OpenGL. Without it, or where it cannot be had, the window waits for the context.
    bool draw_before_gpu = false;
    // Called on the context's thread once the context is made, before the window may take it;
    // false discards it as if it had failed. Lets a test hold the hand-over or make it fail.
    std::function<bool()> gpu_gate;
  };
  static std::variant<std::unique_ptr<Window>, std::string> open(const Options& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  Context& ctx();
  // Waits for input (at most `timeout_ms`, 0 to only poll) and returns the events.
  std::vector<Event> poll(double timeout_ms);
  // The frame's size in points.
  Vec2 size() const;
  bool should_close() const;
  void request_close();
  void cancel_close();
  void focus();
  // The inner size in points.
  void set_size(float width, float height);
  // Shows or hides the window without closing it.
  void set_visible(bool on);
  // The frame's top-left corner (title bar included), in points of the screen.
  void set_outer_position(float x, float y);
  // Keeps the window above the other windows of the desktop.
  void set_floating(bool on);
  // The frame (title bar included) and the content area, in points of the screen; none while
  // the window system does not say.
  std::optional<Rect> outer_rect() const;
  std::optional<Rect> inner_rect() const;
  bool focused() const;
  bool maximized() const;
  // Whether the window system gave the window a native handle.
  bool has_native_handle() const;
  // The X window's id (0 when there is none); it changes if the window had to be made again.
  std::uint64_t native_window() const;
  // Applies the commands the context's last frame sent.
  void apply(const std::vector<WindowCommand>& commands);
  // Paths of the files dropped onto the window since the last call.
  std::vector<std::string> take_dropped_files();
  // Renders what the context's last frame drew and shows it.
  void present();
  // The last presented frame as RGBA rows, top first.
  Image capture();
  // Whether frames are drawn by OpenGL; false while a window opened with `draw_before_gpu`
  // still draws on the CPU.
  bool drawn_by_gpu() const;
  void set_title(const std::string& title);
  std::optional<std::string> clipboard_text();
  void set_clipboard_text(const std::string& text);
  // Wakes a thread waiting in `poll`; safe from any thread.
  static void wake();

 private:
  Window();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace cellwright_ui::tk
