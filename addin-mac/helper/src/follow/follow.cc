// The follow thread: shows, hides and moves the data-sheet window with PowerPoint's
// presentation window.
#include "plv_pptx_mac_helper/follow.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "plv_pptx_mac_helper/connect_ai.h"

namespace plv_pptx_mac_helper::follow {

namespace th = plv_pptx_sheet_link::protocol::to_helper;

namespace {

constexpr auto kPassEvery = std::chrono::milliseconds(250);

// The right and bottom edges don't belong to a display. With one display from x 0 to 1440 and the
// next starting at 1440, a centre at exactly 1440 is on the second only.
std::optional<std::size_t> display_of(double cx, double cy, const std::vector<Display>& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Display& d = list[i];
    if (d[0] <= cx && cx < d[0] + d[2] && d[1] <= cy && cy < d[1] + d[3]) return i;
  }
  return std::nullopt;
}

// Clamps before the cast, since casting a double outside the 32-bit range is undefined; NaN and
// infinities become 0.
std::int32_t whole(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// Same limits as whole, but to the nearest number: 10.6 gives 11 here and 10 there.
std::int32_t rounded(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

std::string text_of(const std::optional<Place>& p) {
  if (!p) return "-";
  return "[" + std::to_string((*p)[0]) + ", " + std::to_string((*p)[1]) + ", " +
         std::to_string((*p)[2]) + ", " + std::to_string((*p)[3]) + "]";
}

std::string text_of(const std::optional<std::int32_t>& v) {
  return v ? std::to_string(*v) : std::string("-");
}

}  // namespace

Follower::Follower(Screen& screen, Send send, std::shared_ptr<gridsheet::Inbox> inbox,
                   std::int32_t sheet_pid, std::int32_t self_pid,
                   std::optional<std::filesystem::path> window_file)
    : screen_(screen),
      send_(std::move(send)),
      inbox_(std::move(inbox)),
      sheet_pid_(sheet_pid),
      self_pid_(self_pid),
      window_file_(std::move(window_file)) {}

bool Follower::powerpoint(std::int32_t pid) {
  // An executable path is looked up once per process for the thread's life.
  auto [it, fresh] = powerpoint_cache_.try_emplace(pid, false);
  if (fresh) it->second = screen_.is_powerpoint(pid);
  return it->second;
}

// Does nothing until a sheet window has been seen, or when there is no file to write to.
void Follower::remember() const {
  if (sheet_frame_ && window_file_) gridsheet::remember_place(*window_file_, *sheet_frame_);
}

// One step of the follow loop; false ends the loop in run. The inbox flags are copied together
// under its lock, so they fit each other and the screen is queried without holding it.
bool Follower::pass() {
  bool gone = false, opened = false;
  std::uint64_t opens = 0;
  {
    std::lock_guard lock(inbox_->mu);
    gone = inbox_->gone;
    opened = inbox_->opened;
    opens = inbox_->opens;
  }
  if (waiting_) {
    // The frame was written when the window closed; a link that ends now has nothing new.
    if (gone) return false;
    if (!opened) return true;
    // The sheet was opened again: its old frame, display and last sent state are forgotten, so
    // this pass sends the state afresh and moves nothing.
    waiting_ = false;
    sheet_frame_.reset();
    last_display_.reset();
    last_shown_.reset();
  } else if (gone) {
    remember();
    return false;
  } else if (!opened) {
    remember();
    waiting_ = true;
    return true;
  }
  // Link::open and a Link::follow to another chart both raise the count, so the deck window is
  // chosen again for the newly shown chart.
  if (opens != last_opens_) {
    deck_.reset();
    last_opens_ = opens;
  }

  const std::vector<Window> windows = screen_.windows();
  const Window* sheet = nullptr;
  for (const Window& w : windows) {
    if (w.owner != sheet_pid_ || !(w.alpha > 0)) continue;
    // The largest visible window of the data sheet stands for it; on equal areas the later one in
    // the list wins.
    if (!sheet || w.w * w.h >= sheet->w * sheet->h) sheet = &w;
  }
  // Without a sheet window the last known frame stays, so remember can still write it after the
  // window has closed.
  if (sheet)
    sheet_frame_ =
        Place{rounded(sheet->x), rounded(sheet->y), rounded(sheet->w), rounded(sheet->h)};
  const std::vector<Display> displays = screen_.displays();

  std::int32_t ppt = 0;
  for (const Window& w : windows) {
    if (powerpoint(w.owner)) {
      ppt = w.owner;
      break;
    }
  }
  // Leaves out the helper's and the sheet's own windows, other layers, invisible windows and
  // anything under 50 in width or height, so small panels aren't taken for a deck.
  auto ordinary = [&](const Window& w) {
    return w.layer == 0 && w.alpha > 0 && w.owner != self_pid_ && w.owner != sheet_pid_ &&
           w.w >= 50 && w.h >= 50;
  };
  auto document_window = [&](const Window& w) { return ppt != 0 && w.owner == ppt && ordinary(w); };
  // The first matching window is kept by its number until the next open. If it is no longer
  // listed, deck stays null below and the sheet is hidden rather than tied to another
  // presentation.
  if (!deck_) {
    for (const Window& w : windows) {
      if (document_window(w)) {
        deck_ = w.number;
        break;
      }
    }
  }
  std::optional<std::int32_t> active = screen_.front_process();
  // A process id of zero or less counts as unknown, which leads to the window-order test below.
  if (active && *active <= 0) active.reset();
  const Window* deck = nullptr;
  if (deck_) {
    for (const Window& w : windows) {
      if (document_window(w) && w.number == *deck_) {
        deck = &w;
        break;
      }
    }
  }

  bool shown = false;
  if (deck && active) {
    // The sheet and the helper count as well as PowerPoint; otherwise a click into the sheet would
    // hide it.
    shown = *active == self_pid_ || *active == ppt || *active == sheet_pid_;
  } else if (deck) {
    // Without the front process, the front-most ordinary window tells who is in front.
    for (const Window& w : windows) {
      if (ordinary(w)) {
        shown = w.owner == ppt;
        break;
      }
    }
  }

  std::optional<Place> place;
  if (shown && !displays.empty()) {
    const auto target = display_of(deck->x + deck->w / 2, deck->y + deck->h / 2, displays);
    if (target) {
      // The first sheet window outside layer 0 decides; if there is none, the sheet counts as
      // being elsewhere.
      bool there = false;
      for (const Window& w : windows) {
        if (w.owner != sheet_pid_ || w.layer == 0) continue;
        there = display_of(w.x + w.w / 2, w.y + w.h / 2, displays) == target;
        break;
      }
      // The first pass after an open only learns the display; the user's own placing of
      // the sheet on the deck's display is kept.
      if (last_display_ && *last_display_ != *target && !there) {
        // On a 1440 by 900 display at the origin, the size is min(1353.6, 1280) by min(846, 820).
        // A deck at 200, 50 sized 1000 by 800 centres it at 60, 40. The factor 0.94 keeps the size
        // below the display's, so the upper clamp bound never falls under the lower one.
        const Display& d = displays[*target];
        const double w = std::min(0.94 * d[2], 1280.0);
        const double h = std::min(0.94 * d[3], 820.0);
        const double x = std::clamp(deck->x + (deck->w - w) / 2, d[0], d[0] + d[2] - w);
        const double y = std::clamp(deck->y + (deck->h - h) / 2, d[1], d[1] + d[3] - h);
        place = Place{whole(x), whole(y), whole(w), whole(h)};
      }
      last_display_ = target;
    }
  }

  if (!logged_deck_ || *logged_deck_ != deck_) {
    std::fprintf(stderr, "follow: the sheet's deck window is %s\n", text_of(deck_).c_str());
    logged_deck_ = deck_;
  }
  // Only a change of visibility or a new place is sent, so an idle screen puts nothing into the
  // pipe.
  if (last_shown_ && *last_shown_ == shown && !place) return true;
  std::fprintf(
      stderr,
      "follow: shown %s, active app %s, PowerPoint %d, deck window %s, sheet %d, place %s\n",
      shown ? "true" : "false", text_of(active).c_str(), ppt, text_of(deck_).c_str(), sheet_pid_,
      text_of(place).c_str());
  if (!send_({th::Follow{shown, place}})) return false;
  last_shown_ = shown;
  return true;
}

// Blocks its thread until pass returns false and returns at once when there is no screen to query.
// The Follower's callback refers to the local sender, which outlives it.
void run(gridsheet::Sender sender, std::shared_ptr<gridsheet::Inbox> inbox,
         std::int32_t sheet_pid) {
  Screen* screen = system_screen();
  if (!screen) return;
  std::optional<std::filesystem::path> file;
  if (auto dir = connect_ai::state_dir()) file = *dir / "data-sheet-window.json";
  Follower follower(
      *screen, [&sender](const gridsheet::ToHelper& m) { return sender.send(m); }, std::move(inbox),
      sheet_pid, static_cast<std::int32_t>(::getpid()), std::move(file));
  do {
    std::this_thread::sleep_for(kPassEvery);
  } while (follower.pass());
}

}  // namespace plv_pptx_mac_helper::follow
