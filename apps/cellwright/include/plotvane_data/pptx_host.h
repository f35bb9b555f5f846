#pragma once
// The chart data-sheet mode that the add-in's helper starts: "--pptx-host" and a pipe base
// path. The process opens the helper's two named pipes, says "ready", reads the helper's
// messages on a thread of its own and edits one chart's data at a time in a window that
// floats beside PowerPoint, sending every edit back as "changed".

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
#include <utility>
#include <vector>

#include "cellwright_ui/tk.h"
#include "plotvane_data/pptx_mac.h"
#include "plotvane_data/pptx_template.h"
#include "plv_json/value.h"
#include "plv_pptx_sheet_link/protocol.h"

namespace cellwright_ui {
class SheetApp;
}

namespace plotvane_data::pptx_host {

struct HostArgs {
  std::string base;
  std::int64_t owner = 0;
  bool gpu_renderer = false;
  friend bool operator==(const HostArgs&, const HostArgs&) = default;
};

// The name of the alternative GPU renderer that "--renderer" may choose: OpenGL ES 3.
inline constexpr const char* kGpuRenderer = "gles";

std::optional<HostArgs> parse(const std::vector<std::string>& args);
// The process result.
int run(const HostArgs& args);

// The monotonic clock every timer of the mode reads; tests step their own.
using Clock = std::chrono::steady_clock;
using Now = std::function<Clock::time_point()>;

namespace proto = plv_pptx_sheet_link::protocol;

// The write end of "-to-addin": one whole line a message, under a lock.
class Link {
 public:
  // `write` writes all the bytes or fails; `broken` runs when a write fails (the process
  // ends there, since the helper has gone).
  Link(std::function<bool(std::string_view)> write, std::function<void()> broken);
  static std::shared_ptr<Link> over_fd(int fd);
  void send(const proto::ToAddin& message);

 private:
  std::mutex lock_;
  std::function<bool(std::string_view)> write_;
  std::function<void()> broken_;
};

// A chart to load, parked for the window's next frame.
struct Open {
  std::string chart_ref;
  plv_json::Value document;
  std::string title;
  std::optional<proto::Place> place;
  Clock::time_point at;
};

// What the pipe thread and the window exchange. Each slot has its own lock, held only to
// copy, store or take.
class Shared {
 public:
  template <class T>
  class Slot {
   public:
    void put(T v) {
      std::lock_guard g(lock_);
      value_ = std::move(v);
    }
    std::optional<T> take() {
      std::lock_guard g(lock_);
      return std::exchange(value_, std::nullopt);
    }
    std::optional<T> get() const {
      std::lock_guard g(lock_);
      return value_;
    }
    void reset() {
      std::lock_guard g(lock_);
      value_.reset();
    }
    bool has() const {
      std::lock_guard g(lock_);
      return value_.has_value();
    }
    // What `read` makes of the value, without copying it; nothing when there is none.
    template <class F>
    auto peek(F read) const -> std::optional<decltype(read(std::declval<const T&>()))> {
      std::lock_guard g(lock_);
      if (!value_) return std::nullopt;
      return read(*value_);
    }
    // Takes the value only when `pred` holds for it.
    template <class P>
    std::optional<T> take_if(P pred) {
      std::lock_guard g(lock_);
      if (!value_ || !pred(*value_)) return std::nullopt;
      return std::exchange(value_, std::nullopt);
    }

   private:
    mutable std::mutex lock_;
    std::optional<T> value_;
  };

  Slot<std::string> close_request;
  Slot<plv_json::Value> cells;
  Slot<Open> pending;
  Slot<std::string> failure;
  Slot<std::string> notice;
  Slot<std::string> chart_ref;
  std::atomic<bool> open{false};
};

// Everything the pipe thread works with.
struct Host {
  std::shared_ptr<Shared> shared = std::make_shared<Shared>();
  std::shared_ptr<Link> link;
  pptx_mac::Control* control = &pptx_mac::global();
  Now now = [] { return Clock::now(); };
  std::function<void(std::chrono::milliseconds)> sleep = [](std::chrono::milliseconds d) {
    std::this_thread::sleep_for(d);
  };
  std::function<void(std::string_view)> log_warning;
};

// Hides the window and says "closed" with the chart that was shown.
void close(Host& host, std::string_view why);
// "error" with "window: " and the text.
void report(Host& host, std::string_view text);

// The lines of the helper's pipe: read through an 8 KiB buffer; a line longer than
// `max_line` is answered with an error and skipped to its end.
class LineReader {
 public:
  static constexpr std::size_t kMaxLine = std::size_t{64} << 20;
  LineReader(int fd, std::size_t max_line = kMaxLine) : fd_(fd), max_line_(max_line) {}
  enum class Read { Line, TooLong, End };
  Read next(std::string& line);

 private:
  int fd_;
  std::size_t max_line_;
  char buffer_[8192];
  std::size_t begin_ = 0, end_ = 0;
  bool eof_ = false;
};

// The one load watchdog: while a load waits it asks for frames, and a load the window has not
// taken 3 s after it arrived is reported and closed.
class Watchdog {
 public:
  explicit Watchdog(Host& host);
  ~Watchdog();
  void arm();

 private:
  void loop();
  Host& host_;
  std::mutex lock_;
  std::condition_variable cv_;
  bool armed_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

// Handles one decoded helper message; false for "quit".
bool handle(Host& host, Watchdog& watchdog, const proto::ToHelper& message);

// The pipe thread's start while the window is still being made: the first line the helper
// writes (a cold start's "open") is read and decoded at once but carried out only after "ready"
// went out, as the first line on the link has to be; the window's first frame then finds the
// load waiting instead of drawing an empty sheet first.
class StartGate {
 public:
  // The pipe thread, with its first line read and decoded: waits for `open`.
  void arrived();
  // The pipe thread: that line was carried out.
  void handled();
  // The window's thread, once "ready" is sent: lets the pipe thread go on and waits until the
  // line it already had in hand, if any, was carried out.
  void open();

 private:
  std::mutex lock_;
  std::condition_variable cv_;
  bool open_ = false, in_hand_ = false, handled_ = false;
};

// The body of the thread "pptx-host-pipe": every line until "quit", the end of the pipe or
// text that is not UTF-8. Returns instead of ending the process, for tests; `run` ends it.
// With a gate, the first line waits at it (above).
void read_pipe(int fd, Host& host, StartGate* gate = nullptr);

// The fonts and sizes the first frame of a chart draws with (grid, headers, ribbon), whose
// atlases a cold start prepares all at once before that frame.
std::vector<cellwright_ui::tk::Font> first_frame_fonts();

// The window of the mode: the spreadsheet window state with what editing a chart needs.
class Hosted {
 public:
  Hosted(cellwright_ui::SheetApp& app, Host& host);

  // Before the window state sees the frame's input: the close key, then synthetic input.
  void raw_input_hook(std::vector<cellwright_ui::tk::Event>& events);
  // `close_pressed`: the window's close button was pressed this frame.
  void logic(cellwright_ui::tk::Context& ctx, bool close_pressed, std::optional<bool> focused);
  void ui(cellwright_ui::tk::Context& ctx);
  // After the frame was put on the window: a chart it drew first is "opened" now, not at the
  // next frame, which a second open would otherwise wait behind.
  void presented();
  void send_changes(cellwright_ui::tk::Context& ctx, bool flush);

  // Whether the last frame cancelled a close of the window.
  bool take_cancel_close() { return std::exchange(cancel_close_, false); }
  cellwright_ui::SheetApp& app() { return app_; }
  // The grid view's shading of the shown chart (none while nothing is shown).
  const pptx_template::ShadeFn* shade() const;
  std::uint64_t seq() const;

  static constexpr double kMinIntervalMs = 60.0;

 private:
  struct Showing {
    std::string chart_ref;
    pptx_template::Template template_;
    plv_json::Value document;
    std::pair<std::uint64_t, std::uint64_t> sent;
    std::uint64_t seq = 0;
    std::pair<std::uint64_t, std::uint64_t> checked;
    std::optional<bool> transposed;
    pptx_template::ShadeFn shade;
  };
  // `publish`: a chart of the helper's, whose cells, name and "opened" the helper is told.
  void load(cellwright_ui::tk::Context& ctx, Open open, bool publish);
  // A window started ahead draws a chart of its own once while it waits, hidden: the first
  // frame of a sheet pays for the toolkit's and the renderer's first use (textures, shader
  // programs, atlases, the grid's caches), which would otherwise fall on the first open.
  void rehearse(cellwright_ui::tk::Context& ctx);
  void end_rehearsal();
  std::pair<std::uint64_t, std::uint64_t> active_pair() const;
  double ms_since_start() const;

  cellwright_ui::SheetApp& app_;
  Host& host_;
  std::optional<Showing> showing_;
  std::optional<std::pair<std::string, Clock::time_point>> opened_;
  std::optional<double> last_sent_ms_;
  bool dirty_ = false;
  Clock::time_point started_;
  bool close_key_ = false;
  bool was_focused_ = false;
  bool idle_repaint_ = false;
  bool cancel_close_ = false;
  enum class Rehearsal { Due, Drawn, Done } rehearsal_ = Rehearsal::Due;
  std::vector<cellwright_ui::tk::Event> frame_events_;
};

// Rows of the first sheet from A1 to the last used cell; one empty cell when there is none.
plv_pptx_sheet_link::formulas::Rows read_cells(const cellwright_ui::SheetApp& app);
bool linked_to_excel(const plv_json::Value& document);

inline constexpr std::string_view kLayoutNotice =
    "This cell is part of the chart's layout and can't be changed here.";
inline constexpr std::string_view kExcelNotice =
    "This chart's data comes from Excel and is read-only here. Change it in Excel, then click "
    "Update in "
    "PowerPoint.";

}  // namespace plotvane_data::pptx_host
