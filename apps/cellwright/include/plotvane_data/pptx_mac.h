#pragma once
// The data-sheet window beside PowerPoint: it floats above PowerPoint's window, appears where
// the helper places it, hides while PowerPoint's window is not shown, takes the keyboard when
// shown and hands the front back to PowerPoint on the close key. Any thread may ask; the
// window applies the commands on the user-interface thread at its next frame. The module
// also holds the mode's diagnostics on the error stream and the way the process ends.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cellwright_ui/tk.h"
#include "plv_pptx_sheet_link/protocol.h"

namespace plotvane_data::pptx_mac {

using Place = plv_pptx_sheet_link::protocol::Place;

// One command for the window, in points of the screen.
struct Command {
  enum class Kind : std::uint8_t { Visible, Focus, OuterPosition, InnerSize, AlwaysOnTop, Title };
  Kind kind = Kind::Focus;
  bool on = false;     // Visible
  float x = 0, y = 0;  // OuterPosition; InnerSize: width, height
  std::string text;    // Title
  static Command of(Kind k) { return {k, false, 0, 0, {}}; }
  static Command visible(bool on) { return {Kind::Visible, on, 0, 0, {}}; }
  static Command at(float x, float y) { return {Kind::OuterPosition, false, x, y, {}}; }
  static Command inner_size(float w, float h) { return {Kind::InnerSize, false, w, h, {}}; }
  static Command title(std::string t) { return {Kind::Title, false, 0, 0, std::move(t)}; }
  friend bool operator==(const Command&, const Command&) = default;
};

// What the window last reported about itself (written by the user-interface thread).
struct Facts {
  std::optional<cellwright_ui::tk::Rect> outer;
  std::optional<cellwright_ui::tk::Rect> inner;
  std::optional<bool> focused;
};

// The window's end of the commands: filled from any thread, drained once a frame.
class WindowLink {
 public:
  explicit WindowLink(cellwright_ui::tk::Repainter repainter) : repainter_(std::move(repainter)) {}
  void push(Command c);
  std::vector<Command> take();
  void set_facts(Facts f);
  Facts facts() const;
  void repaint() const { repainter_.request(); }
  // A request to take the keyboard from the widget that holds it, for the next frame.
  void drop_widget_focus() { drop_focus_.store(true); }
  bool take_drop_widget_focus() { return drop_focus_.exchange(false); }

 private:
  cellwright_ui::tk::Repainter repainter_;
  mutable std::mutex lock_;
  std::vector<Command> queue_;
  Facts facts_;
  std::atomic<bool> drop_focus_{false};
};

// The window control of one process. `global()` is the process's own; tests make theirs.
class Control {
 public:
  // Sleeps are injected so that the focus retry can be driven without waiting.
  explicit Control(std::function<void(std::chrono::milliseconds)> sleep = {});
  ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Sends a command when a window is attached (and asks for a repaint); drops it otherwise.
  void send(Command c);
  // Set once, on the user-interface thread while the window is created; raises the window.
  void attach(std::shared_ptr<WindowLink> link);
  std::shared_ptr<WindowLink> link() const;
  void show();
  void hide();
  bool is_visible() const;
  void follow(bool shown, std::optional<Place> place);
  bool place(const Place& p);
  // Each frame: keeps the window off screen for its first two frames while nothing opened.
  void keep_hidden(bool opened);
  // Activates PowerPoint; false where that cannot be done (always on Linux).
  bool bring_to_front();
  std::size_t bring_to_front_calls() const { return front_calls_.load(); }
  // The frame's key diagnostic: true when it had key presses.
  bool trace_keys(const std::vector<cellwright_ui::tk::Event>& events, std::optional<bool> focused,
                  std::string* out = nullptr);
  // Waits until the focus retry has stopped (tests).
  void wait_retry_idle();

 private:
  void retry_loop();

  std::function<void(std::chrono::milliseconds)> sleep_;
  mutable std::mutex ctx_lock_;
  std::shared_ptr<WindowLink> ctx_;
  mutable std::mutex state_lock_;
  bool visible_ = false;
  bool hidden_ = false;
  std::atomic<std::uint8_t> frames_{0};
  std::mutex last_lock_;
  int last_focus_ = -1;  // -1 unknown, 0 no, 1 yes
  std::atomic<std::size_t> front_calls_{0};
  // One focus-retry thread for the process, restarted by every show.
  std::mutex retry_lock_;
  std::condition_variable retry_cv_;
  int retries_left_ = 0;
  bool stopping_ = false;
  bool retry_busy_ = false;
  std::thread retry_;
};

Control& global();

// Ends the process: "sheet: end_process({code})", for a code other than 0 a backtrace of the
// calling thread, exit.
[[noreturn]] void end_process(int code);

// The title-bar height that `place` subtracts when the window does not report one.
inline constexpr float kTitleBar = 28;

}  // namespace plotvane_data::pptx_mac
