// plotvane-data: the spreadsheet application. Start-up installs the log and the failure
// hook, answers the version options, picks the mode (the chart data sheet the add-in's helper
// starts, or the stand-alone window), reads the command line, the environment and the
// preference files, opens the window with its control channel and runs its frames until it
// closes.

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "cellwright_engine/log.h"
#include "cellwright_engine/session.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/tk_window.h"
#include "plotvane_data/apple_events.h"
#include "plotvane_data/control_server.h"
#include "plotvane_data/logging.h"
#include "plotvane_data/native_menu.h"
#include "plotvane_data/pptx_host.h"
#include "plotvane_data/prefs.h"
#include "plotvane_data/print.h"
#include "plotvane_data/services.h"
#include "plotvane_data/startup.h"

namespace plotvane_data {
extern const std::string_view icon_png;
}

namespace plotvane_data {
namespace {

namespace tk = cellwright_ui::tk;
constexpr std::string_view kTarget = "plotvane_data";
// The desktop groups the windows of one application by this identifier.
constexpr const char* kAppId = "com.plotvane.cellwright";

// The last word on a failure nothing else caught, on any thread.
[[noreturn]] void on_failure() {
  std::string what = "unknown failure";
  if (auto e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      what = std::string("uncaught exception: ") + ex.what();
    } catch (...) {
      what = "uncaught exception of an unknown type";
    }
  } else {
    what = "the program was terminated";
  }
  std::string text = "internal error: " + what;
  void* frames[64];
  const int n = ::backtrace(frames, 64);
  if (char** names = n > 0 ? ::backtrace_symbols(frames, n) : nullptr) {
    text += "\n";
    for (int i = 0; i < n; ++i) text += std::string(names[i]) + "\n";
    std::free(names);
  }
  if (cellwright_engine::log::logger() &&
      cellwright_engine::log::enabled(cellwright_engine::log::Level::Error, kTarget)) {
    cellwright_engine::log::error(kTarget, text);
  } else {
    const std::string line = "cellwright: " + text + "\n";
    (void)!::write(2, line.data(), line.size());
  }
  std::abort();
}

tk::Window::Options window_options() {
  tk::Window::Options o;
  o.title = "Cellwright";
  o.width = 1440;
  o.height = 900;
  o.min_width = 640;
  o.min_height = 420;
  o.app_id = kAppId;
  // A display without scaling information (a virtual one in tests) may be told its density.
  if (const char* ppp = std::getenv("CELLWRIGHT_PIXELS_PER_POINT")) {
    const double v = std::atof(ppp);
    if (v >= 1 && v <= 4) o.pixels_per_point = static_cast<float>(v);
  }
  o.icon = tk::decode_png(std::vector<std::uint8_t>(icon_png.begin(), icon_png.end()));
  return o;
}

// The exit hook: waits for print jobs, writes the preferences, and ends the process.
[[noreturn]] void on_exit(const cellwright_ui::SheetApp& app) {
  print::finish_pending_jobs();
  save_prefs(app);
  std::fputs("sheet: on_exit (the app was quit)\n", stderr);
  std::fflush(stderr);
  std::_Exit(0);
}

int run(int argc, char** argv) {
  logging::AppLogger* logger = logging::install();
  std::set_terminate(on_failure);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (wants_version(args)) {
    std::printf("%.*s\n", static_cast<int>(kVersionLine.size()), kVersionLine.data());
    return 0;
  }
  cellwright_engine::prepare_heap();
  if (auto host = pptx_host::parse(args)) {
    if (logger) logger->no_file();
    return pptx_host::run(*host);
  }
  // A client that goes away mid-answer must not end the application.
  ::signal(SIGPIPE, SIG_IGN);
  // Before any thread starts, so that the quit signals reach only the inbox.
  apple_events::AppleEvents apple = apple_events::AppleEvents::register_handlers();

  const CommandLine cl = parse_command_line(args, std::getenv("CELLWRIGHT_CONTROL_PORT"));
  if (logger) {
    const auto dir = config_dir();
    if (!dir || !prefs_enabled()) {
      logger->no_file();
    } else {
      auto attached = logger->attach_dir(*dir / "logs");
      if (auto* path = std::get_if<std::filesystem::path>(&attached))
        cellwright_engine::log::info(kTarget,
                                     std::string(kVersionLine) + ", log file " + path->string());
      else
        cellwright_engine::log::warn(kTarget, "no log file: " + std::get<std::string>(attached));
    }
  }

  auto session = std::make_unique<cellwright_engine::Session>();
  if (cl.sample) {
    const auto r = session->execute("file.new", nlohmann::json{{"sample", *cl.sample}}.dump());
    if (auto* e = std::get_if<cellwright_engine::EngineError>(&r))
      cellwright_engine::log::warn(kTarget, "sample " + *cl.sample + ": " + e->message);
  }
  if (session->documents.empty()) session->new_workbook();
  cellwright_ui::SheetApp app(std::move(session), services());
  app.watch_desktop_theme();
  app.after_engine();
  if (prefs_enabled()) read_prefs(app);
  for (const auto& p : cl.paths) app.open_path(p);

  auto opened = tk::Window::open(window_options());
  if (auto* e = std::get_if<std::string>(&opened)) {
    std::fprintf(stderr, "%s\n", e->c_str());
    return 1;
  }
  tk::Window& window = *std::get<std::unique_ptr<tk::Window>>(opened);
  tk::Context& ctx = window.ctx();

  app.setup_context_for_language(ctx, app.ui_state.dark, app.ui_state.language);
  if (cl.control_port) {
    control_server::Options opts;
    opts.wake = [r = ctx.repainter()] { r.request(); };
    auto started = control_server::start(*cl.control_port, std::move(opts));
    if (auto* s = std::get_if<control_server::Started>(&started))
      app.shots.receiver = std::move(s->requests);
    else
      cellwright_engine::log::error(kTarget, "control channel on port " +
                                                 std::to_string(*cl.control_port) + ": " +
                                                 std::get<std::string>(started));
  }
  std::shared_ptr<apple_events::Inbox> inbox = apple.connect(ctx.repainter());
  std::optional<native_menu::NativeMenu> menu;

  double wait = 0;
  while (true) {
    std::vector<tk::Event> events = window.poll(wait);
    // A close asked for while a print job is being handed over waits for the next try.
    if (window.should_close() && app.print.job) window.cancel_close();
    if (window.should_close()) {
      if (app.may_close()) break;
      // Unsaved work: the window stays and asks about each modified workbook first.
      window.cancel_close();
      app.request_quit();
    }
    app.window_maximized = window.maximized();
    app.raw_input_hook(events);
    for (const auto& path : window.take_dropped_files())
      if (!path.empty()) app.open_path(path);
    ctx.begin_frame(window.size(), std::move(events));
    if (!menu && !std::getenv("CELLWRIGHT_NO_NATIVE_MENU"))
      menu = native_menu::NativeMenu::install(ctx.repainter());
    if (menu) menu->poll(app, ctx);
    native_menu::give_key_equivalents(app, ctx);
    apple_events::poll(*inbox, app, ctx);
    app.logic(ctx);
    app.ui(ctx);
    ctx.end_frame();
    for (std::uint64_t id : ctx.take_capture_requests()) ctx.deliver_capture(id, window.capture());
    window.present();
    window.apply(ctx.take_window_commands());
    if (auto text = ctx.take_copied_text()) window.set_clipboard_text(*text);
    if (auto title = ctx.take_title()) window.set_title(*title);
    wait = ctx.repaint_requested() || ctx.pending_events() ? 0 : ctx.repaint_after().value_or(500);
  }
  on_exit(app);
}

}  // namespace
}  // namespace plotvane_data

int main(int argc, char** argv) { return plotvane_data::run(argc, argv); }
