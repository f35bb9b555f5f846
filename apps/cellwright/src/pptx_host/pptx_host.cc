// The process side of data-sheet mode: the command line, the two pipes, the thread that
// reads the helper's messages, the load watchdog and the window's frame loop.

#include "plotvane_data/pptx_host.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>

#include "cellwright_core/text_util.h"
#include "cellwright_engine/log.h"
#include "cellwright_engine/session.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/datasheet.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/tk_window.h"
#include "plotvane_data/services.h"
#include "plv_base/utf8.h"

namespace plotvane_data::pptx_host {

namespace {

namespace tk = cellwright_ui::tk;
constexpr std::string_view kTarget = "plotvane_data::pptx_host";

// The value after the first occurrence of an option, if the option has one.
const std::string* value_of(const std::vector<std::string>& args, const char* option) {
  for (std::size_t i = 0; i < args.size(); ++i)
    if (args[i] == option) return i + 1 < args.size() ? &args[i + 1] : nullptr;
  return nullptr;
}

void repaint(Host& host) {
  if (auto l = host.control->link()) l->repaint();
}

void send(Host& host, proto::ToAddin m) { host.link->send(m); }

// Opens one end of a pipe and checks that it is a named pipe of this user that nobody else
// may open: the base path comes from outside, and a file or someone else's pipe there must
// not become the helper's link.
int open_pipe(const std::string& path, int flags, std::string& error) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (error.empty()) error = path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  std::string why;
  if (::fstat(fd, &st) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISFIFO(st.st_mode)) {
    why = "not a named pipe";
  } else if (st.st_uid != ::geteuid()) {
    why = "a named pipe of another user";
  } else if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 0777));
    why = std::string("a named pipe that others may open (mode ") + mode + ")";
  }
  if (!why.empty()) {
    if (error.empty()) error = path + ": " + why;
    ::close(fd);
    return -1;
  }
  return fd;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<HostArgs> parse(const std::vector<std::string>& args) {
  const std::string* base = value_of(args, "--pptx-host");
  if (!base) return std::nullopt;
  HostArgs h;
  h.base = *base;
  if (const std::string* owner = value_of(args, "--owner")) {
    h.owner = cellwright_core::text::read_i64(*owner).value_or(0);
  }
  if (const std::string* r = value_of(args, "--renderer")) h.gpu_renderer = *r == kGpuRenderer;
  return h;
}

// ---- link

Link::Link(std::function<bool(std::string_view)> write, std::function<void()> broken)
    : write_(std::move(write)), broken_(std::move(broken)) {}

std::shared_ptr<Link> Link::over_fd(int fd) {
  return std::make_shared<Link>([fd](std::string_view b) { return write_all(fd, b); },
                                [] { pptx_mac::end_process(0); });
}

void Link::send(const proto::ToAddin& message) {
  const std::string line = proto::ToAddin::encode(message);
  bool ok = false;
  {
    std::lock_guard g(lock_);
    ok = write_(line);
  }
  if (!ok && broken_) broken_();
}

void close(Host& host, std::string_view why) {
  host.shared->open.store(false, std::memory_order_release);
  host.control->hide();
  send(host, {proto::to_addin::Closed{host.shared->chart_ref.take(), std::string(why)}});
}

void report(Host& host, std::string_view text) {
  send(host, {proto::to_addin::Error{"window: " + std::string(text)}});
}

// ---- reading lines

LineReader::Read LineReader::next(std::string& line) {
  line.clear();
  bool too_long = false;
  while (true) {
    if (begin_ == end_) {
      if (eof_) return Read::End;
      ssize_t n = 0;
      do {
        n = ::read(fd_, buffer_, sizeof buffer_);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) {
        eof_ = true;
        // A last line without its line feed still counts.
        if (too_long) return Read::TooLong;
        if (!line.empty()) return Read::Line;
        return Read::End;
      }
      begin_ = 0;
      end_ = static_cast<std::size_t>(n);
    }
    const char* start = buffer_ + begin_;
    const void* lf = std::memchr(start, '\n', end_ - begin_);
    const std::size_t take =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : end_ - begin_;
    if (!too_long) {
      if (line.size() + take > max_line_) {
        too_long = true;
        std::string().swap(line);
      } else {
        line.append(start, take);
      }
    }
    begin_ += take;
    if (lf) {
      ++begin_;
      if (too_long) return Read::TooLong;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return Read::Line;
    }
  }
}

// ---- watchdog

Watchdog::Watchdog(Host& host) : host_(host), thread_([this] { loop(); }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard g(lock_);
    stopping_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

void Watchdog::arm() {
  {
    std::lock_guard g(lock_);
    armed_ = true;
  }
  cv_.notify_all();
}

void Watchdog::loop() {
  // One thread serves every load: only the newest pending load can be overdue, since a
  // newer one replaces the slot and starts its own three seconds.
  std::unique_lock g(lock_);
  while (true) {
    cv_.wait(g, [&] { return stopping_ || armed_; });
    if (stopping_) return;
    armed_ = false;
    g.unlock();
    while (true) {
      const auto now = host_.now();
      auto overdue = host_.shared->pending.take_if(
          [&](const Open& o) { return now - o.at >= std::chrono::seconds(3); });
      if (overdue) {
        report(host_, "open of " + overdue->chart_ref + " not loaded in 3 s; hidden");
        close(host_, "not-loaded");
        break;
      }
      if (!host_.shared->pending.has()) break;
      repaint(host_);
      host_.sleep(std::chrono::milliseconds(25));
      std::lock_guard s(lock_);
      if (stopping_) return;
    }
    g.lock();
  }
}

// ---- the helper's messages

bool handle(Host& host, Watchdog& watchdog, const proto::ToHelper& message) {
  namespace th = proto::to_helper;
  Shared& shared = *host.shared;
  return std::visit(
      [&](const auto& m) -> bool {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, th::Query>) {
          send(host,
               {proto::to_addin::State{m.id, shared.chart_ref.get(), host.control->is_visible(),
                                       shared.cells.get().value_or(plv_json::Value(nullptr)),
                                       shared.notice.get()}});
        } else if constexpr (std::is_same_v<T, th::Failed>) {
          if (shared.chart_ref.get() == m.chart_ref) {
            shared.failure.put(m.message);
            repaint(host);
          } else if (host.log_warning) {
            host.log_warning("pptx host: change " + std::to_string(m.seq) + " of " + m.chart_ref +
                             " failed after the window moved on: " + m.message);
          }
        } else if constexpr (std::is_same_v<T, th::Follow>) {
          host.control->follow(m.shown, m.place);
        } else if constexpr (std::is_same_v<T, th::Switch> || std::is_same_v<T, th::Open>) {
          if constexpr (std::is_same_v<T, th::Switch>) {
            if (!shared.open.load()) {
              report(host, "switch to " + m.chart_ref + " after the window closed; ignored");
              send(host, {proto::to_addin::Closed{m.chart_ref, "switch-after-close"}});
              return true;
            }
          }
          shared.open.store(true, std::memory_order_seq_cst);
          Open o{m.chart_ref, m.document, m.title, std::nullopt, host.now()};
          if constexpr (std::is_same_v<T, th::Open>) o.place = m.place;
          const auto place = o.place;
          shared.pending.put(std::move(o));
          repaint(host);
          if (place && !host.control->is_visible() && (*place)[2] >= 1 && (*place)[3] >= 1)
            host.control->place(*place);
          host.control->show();
          watchdog.arm();
        } else if constexpr (std::is_same_v<T, th::Close>) {
          if (!host.control->is_visible()) {
            close(host, "close");
          } else {
            // The window commits a pending edit and sends the last changes before closing.
            shared.close_request.put("close");
            repaint(host);
            const auto until = host.now() + std::chrono::milliseconds(500);
            while (shared.close_request.has() && host.now() < until)
              host.sleep(std::chrono::milliseconds(10));
            if (shared.close_request.take()) close(host, "close");
          }
        } else if constexpr (std::is_same_v<T, th::Owner>) {
          host.control->send(pptx_mac::Command::of(pptx_mac::Command::Kind::AlwaysOnTop));
        } else {
          return false;  // quit
        }
        return true;
      },
      message.body);
}

void StartGate::arrived() {
  std::unique_lock g(lock_);
  in_hand_ = true;
  cv_.notify_all();
  cv_.wait(g, [&] { return open_; });
}

void StartGate::handled() {
  std::lock_guard g(lock_);
  handled_ = true;
  cv_.notify_all();
}

void StartGate::open() {
  std::unique_lock g(lock_);
  open_ = true;
  cv_.notify_all();
  // A pipe thread still waiting for its first line is not waited for: the helper may write
  // nothing for a long while.
  cv_.wait(g, [&] { return !in_hand_ || handled_; });
}

void read_pipe(int fd, Host& host, StartGate* gate) {
  LineReader reader(fd);
  Watchdog watchdog(host);
  std::string line;
  while (true) {
    const LineReader::Read s = reader.next(line);
    // Text that is not UTF-8 ends the link, as a broken pipe would.
    const bool text = s == LineReader::Read::Line && plv_base::utf8::valid(line);
    std::optional<decltype(proto::ToHelper::decode(line))> decoded;
    if (text && !plv_base::utf8::trim_white_space(line).empty())
      decoded = proto::ToHelper::decode(line);
    if (gate) gate->arrived();
    const bool go_on = [&] {
      if (s == LineReader::Read::TooLong) {
        send(host, {proto::to_addin::Error{"a line longer than " +
                                           std::to_string(LineReader::kMaxLine) +
                                           " bytes was skipped"}});
        return true;
      }
      if (!text) return false;
      if (!decoded) return true;
      if (!*decoded) {
        send(host, {proto::to_addin::Error{decoded->error()}});
        return true;
      }
      return handle(host, watchdog, **decoded);
    }();
    if (gate) {
      gate->handled();
      gate = nullptr;
    }
    if (!go_on) return;
  }
}

// ---- the process

namespace {

tk::Window::Options window_options(const HostArgs& args) {
  tk::Window::Options o;
  o.title = "Chart data";
  o.width = 960;
  o.height = 600;
  o.min_width = 480;
  o.min_height = 320;
  o.icon = cellwright_ui::datasheet::logo();
  // The data sheet is grouped apart from the stand-alone spreadsheet's windows.
  o.app_id = "com.plotvane.datasheet";
  o.visible = false;
  o.gles = args.gpu_renderer;
  // A cold start's first frames need not wait for the OpenGL driver: they are drawn on the
  // CPU until the context made beside them is ready.
  o.draw_before_gpu = true;
  if (const char* ppp = std::getenv("CELLWRIGHT_PIXELS_PER_POINT")) {
    const double v = std::atof(ppp);
    if (v >= 1 && v <= 4) o.pixels_per_point = static_cast<float>(v);
  }
  return o;
}

void apply_window_commands(tk::Window& window, const std::vector<pptx_mac::Command>& commands,
                           bool& shown) {
  using K = pptx_mac::Command::Kind;
  for (const auto& c : commands) {
    switch (c.kind) {
      case K::Visible:
        if (c.on != shown) window.set_visible(c.on);
        shown = c.on;
        break;
      case K::Focus:
        if (shown) window.focus();
        break;
      case K::OuterPosition:
        window.set_outer_position(c.x, c.y);
        break;
      case K::InnerSize:
        window.set_size(c.x, c.y);
        break;
      case K::AlwaysOnTop:
        window.set_floating(true);
        break;
      case K::Title:
        window.set_title(c.text);
        break;
    }
  }
}

// Under CELLWRIGHT_PROFILE, when each step of the start-up ended, in ms after both pipes were
// open (a helper writes its first open from then on), on stderr.
class StartTrace {
 public:
  StartTrace() : on_(std::getenv("CELLWRIGHT_PROFILE") != nullptr) {}
  bool on() const { return on_; }
  Clock::time_point at() const { return at_; }
  void mark(const char* step) const {
    if (!on_) return;
    std::fprintf(stderr, "datasheet: start %s at %.1f ms\n", step,
                 std::chrono::duration<double, std::milli>(Clock::now() - at_).count());
  }

 private:
  bool on_;
  Clock::time_point at_ = Clock::now();
};

// Under CELLWRIGHT_PROFILE, the first frames of the process (a cold start's open arrives while
// they run), in ms after the pipes were open, and the frames from each later open's arrival
// until a few after it was taken, in ms after the open arrived: when each step of each frame
// ended, on stderr.
class FrameTrace {
 public:
  explicit FrameTrace(const StartTrace& start)
      : on_(start.on()), open_at_(start.at()), left_(on_ ? 4 : 0) {}
  void begin(const Shared::Slot<Open>& pending) {
    if (!on_) return;
    const auto at = pending.peek([](const Open& o) { return o.at; });
    if (at && *at != open_at_) {
      open_at_ = *at;
      frame_ = 0;
      left_ = 4;
    }
    tracing_ = left_ > 0;
    if (!tracing_) return;
    --left_;
    ++frame_;
    mark("poll");
  }
  void mark(const char* step) const {
    if (!tracing_) return;
    std::fprintf(stderr, "datasheet: frame %d %s at %.1f ms\n", frame_, step,
                 std::chrono::duration<double, std::milli>(Clock::now() - open_at_).count());
  }

 private:
  bool on_;
  bool tracing_ = false;
  Clock::time_point open_at_;
  int frame_ = 0, left_ = 0;
};

}  // namespace

int run(const HostArgs& args) {
  // The helper opens the write end of "-to-helper" and the read end of "-to-addin" from two
  // threads; each open here waits for its other end.
  std::string error;
  const int in = open_pipe(proto::to_helper_pipe(args.base), O_RDONLY, error);
  const int out = open_pipe(proto::to_addin_pipe(args.base), O_WRONLY, error);
  if (in < 0 || out < 0) {
    cellwright_engine::log::error(
        kTarget, "pptx host: cannot open the add-in's pipes " + args.base + ": " + error);
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    return 0;
  }
  const StartTrace start;
  // A helper gone mid-write ends the process through the failed write, not a signal.
  ::signal(SIGPIPE, SIG_IGN);

  Host host;
  host.link = Link::over_fd(out);
  host.log_warning = [](std::string_view text) {
    cellwright_engine::log::warn(kTarget, std::string(text));
  };
  // The pipe thread starts before the window, so that an open written at once is read and
  // decoded while the window system and the OpenGL driver start; it acts only from "ready" on.
  StartGate gate;
  std::thread pipe([in, &host, &gate] {
    pthread_setname_np(pthread_self(), "pptx-host-pipe");
    read_pipe(in, host, &gate);
    pptx_mac::end_process(0);
  });
  pipe.detach();

  auto session = std::make_unique<cellwright_engine::Session>();
  session->new_workbook();
  cellwright_ui::SheetApp app(std::move(session), services());
  app.show_title_bar = false;
  app.backstage_allowed = false;
  app.datasheet = true;

  // The font files are read and checked on a thread of their own while the window system and
  // the OpenGL driver start, which take longer: neither waits for the other.
  const cellwright_ui::i18n::Language language = app.ui_state.language;
  std::future<tk::FontDefinitions> fonts = std::async(std::launch::async, [language] {
    return cellwright_ui::theme::font_definitions_with(language, {});
  });
  auto opened = tk::Window::open(window_options(args));
  start.mark("window");
  if (auto* e = std::get_if<std::string>(&opened)) {
    std::fprintf(stderr, "%s\n", e->c_str());
    // The pipe thread already runs on this function's state: the process ends here.
    std::fflush(stderr);
    std::_Exit(1);
  }
  tk::Window& window = *std::get<std::unique_ptr<tk::Window>>(opened);
  tk::Context& ctx = window.ctx();
  app.adopt_fonts(ctx, fonts.get(), false, language);
  start.mark("fonts");
  ctx.prepare_fonts(first_frame_fonts());
  start.mark("font atlases");
  app.after_engine();
  const std::int64_t marker = window.has_native_handle() ? 1 : 0;

  auto wlink = std::make_shared<pptx_mac::WindowLink>(ctx.repainter());
  host.control->attach(wlink);
  if (args.owner != 0)
    host.control->send(pptx_mac::Command::of(pptx_mac::Command::Kind::AlwaysOnTop));
  host.link->send({proto::to_addin::Ready{static_cast<std::uint32_t>(::getpid()), marker}});
  gate.open();
  start.mark("ready");

  Hosted hosted(app, host);
  bool shown = false;
  double wait = 0;
  FrameTrace trace(start);
  bool gpu = window.drawn_by_gpu();
  while (true) {
    std::vector<tk::Event> events = window.poll(wait);
    trace.begin(host.shared->pending);
    // What the helper asked of the window while it waited (shown and placed for an open) is
    // done before the frame is drawn, with the events it brings (the new size, the focus):
    // a new chart's frame is then drawn once, at its size, onto a window that shows it, not
    // first onto a hidden window and again at once after it appeared.
    if (auto early = wlink->take(); !early.empty()) {
      apply_window_commands(window, early, shown);
      std::vector<tk::Event> more = window.poll(0);
      events.insert(events.end(), std::make_move_iterator(more.begin()),
                    std::make_move_iterator(more.end()));
      trace.mark("window shown");
    }
    const bool close_pressed = window.should_close();
    // The window is never destroyed by its close button: the data sheet hides instead.
    if (close_pressed) window.cancel_close();
    (void)window.take_dropped_files();  // the data sheet opens no files
    hosted.raw_input_hook(events);
    // Shown again: the keyboard belongs to the sheet, not to a field left focused before.
    if (wlink->take_drop_widget_focus()) ctx.drop_widget_focus();
    ctx.begin_frame(window.size(), std::move(events));
    hosted.logic(ctx, close_pressed, window.focused());
    trace.mark("logic");
    hosted.ui(ctx);
    trace.mark("ui");
    ctx.end_frame();
    trace.mark("end_frame");
    window.present();
    hosted.presented();
    trace.mark("present");
    if (!gpu && window.drawn_by_gpu()) start.mark("drawn by OpenGL");
    gpu = window.drawn_by_gpu();
    window.apply(ctx.take_window_commands());
    apply_window_commands(window, wlink->take(), shown);
    trace.mark("window commands");
    if (auto text = ctx.take_copied_text()) window.set_clipboard_text(*text);
    if (auto title = ctx.take_title()) window.set_title(*title);
    wlink->set_facts({window.outer_rect(), window.inner_rect(), window.focused()});
    wait = ctx.repaint_requested() || ctx.pending_events() ? 0 : ctx.repaint_after().value_or(500);
  }
}

}  // namespace plotvane_data::pptx_host
