// The data-sheet window follows PowerPoint's presentation window: it is shown only while
// PowerPoint (or the helper, or the data sheet itself) is the active application and
// PowerPoint's document window is on screen, and it moves to the display the presentation
// window was dragged to. A pass every 250 ms reads the system's window list, displays and
// front process (behind `Screen`) and sends "follow" when something changed.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "plv_pptx_mac_helper/gridsheet.h"

namespace plv_pptx_mac_helper::follow {

using Place = gridsheet::Place;
// x, y, width, height in global display points (origin top-left of the main display).
using Display = std::array<double, 4>;

// One on-screen window, as the system lists it.
struct Window {
  double x = 0, y = 0, w = 0, h = 0;
  double alpha = 1;
  std::int32_t number = 0;
  std::int32_t owner = 0;  // process id
  std::int32_t layer = 0;
};

// The system's window list, displays and front process. On the Mac these are the
// window-list, display and process services; on Linux what the simulated PowerPoint
// publishes.
class Screen {
 public:
  virtual ~Screen() = default;
  // On-screen windows front to back, desktop elements left out; only windows whose
  // bounds, number, owner and layer could all be read.
  virtual std::vector<Window> windows() = 0;
  // The active displays in the system's order, at most 16; empty when the query failed.
  virtual std::vector<Display> displays() = 0;
  // The front process's id; none when it cannot be asked.
  virtual std::optional<std::int32_t> front_process() = 0;
  // Whether the process's executable is PowerPoint's.
  virtual bool is_powerpoint(std::int32_t pid) = 0;
};

// What the simulated PowerPoint publishes on Linux (the file PLV_SCREEN names), one record
// a line, fields separated by blanks: "display X Y W H" for each active display in the
// system's order (at most 16), "window NUMBER OWNER LAYER ALPHA X Y W H" for each on-screen
// window, front to back (at most 4096), "front PID" for the front process. Lines that do
// not parse are left out.
struct Published {
  std::vector<Display> displays;
  std::vector<Window> windows;
  std::optional<std::int32_t> front;
};
Published read_published(std::string_view text);

// The system's screen; none where the platform offers no window list (Linux without a
// simulated PowerPoint publishing one), and then no window is followed.
Screen* system_screen();
// The active displays: the system screen's, else those named in PLV_DISPLAYS
// ("x,y,w,h;x,y,w,h"), else none.
std::vector<Display> displays();

// The follow thread's state and one pass of it (tests drive the passes themselves).
class Follower {
 public:
  using Send = std::function<bool(const gridsheet::ToHelper&)>;
  Follower(Screen& screen, Send send, std::shared_ptr<gridsheet::Inbox> inbox,
           std::int32_t sheet_pid, std::int32_t self_pid,
           std::optional<std::filesystem::path> window_file);
  // One pass; false once the thread is to end (the link is gone or sending failed).
  bool pass();

 private:
  bool powerpoint(std::int32_t pid);
  void remember() const;

  Screen& screen_;
  Send send_;
  std::shared_ptr<gridsheet::Inbox> inbox_;
  std::int32_t sheet_pid_, self_pid_;
  std::optional<std::filesystem::path> window_file_;
  std::uint64_t last_opens_ = 0;
  std::optional<Place> sheet_frame_;
  std::optional<std::int32_t> deck_;
  std::optional<std::optional<std::int32_t>> logged_deck_;
  std::optional<std::size_t> last_display_;
  std::optional<bool> last_shown_;
  bool waiting_ = false;  // the user closed the window; waiting for the next open
  std::map<std::int32_t, bool> powerpoint_cache_;
};

// The thread: a pass every 250 ms until the link ends.
void run(gridsheet::Sender sender, std::shared_ptr<gridsheet::Inbox> inbox, std::int32_t sheet_pid);

}  // namespace plv_pptx_mac_helper::follow
