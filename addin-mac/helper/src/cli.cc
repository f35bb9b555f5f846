#include "plv_pptx_mac_helper/cli.h"
#include "plv_pptx_mac_helper/connect_ai.h"
#include "plv_pptx_mac_helper/gridsheet.h"
#include "plv_pptx_mac_helper/install.h"
#include "plv_pptx_mac_helper/machine.h"
#include "plv_pptx_mac_helper/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <thread>

#include "plv_base/utf8.h"
#include "plv_pptx_chartops/chartops.h"
#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/answer.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/boot/settings.h"
#include "plv_pptx_mac_helper/boot/starters.h"
#include "plv_pptx_mac_helper/boot/watcher.h"
#include "plv_pptx_mac_helper/coretext.h"
#include "plv_pptx_mac_helper/exit_watch.h"
#include "plv_pptx_mac_helper/guard.h"
#include "plv_pptx_mac_helper/mac_platform.h"
#include "plv_pptx_mac_helper/main_loop.h"
#include "plv_pptx_mac_helper/overlay/card.h"
#include "plv_pptx_mac_helper/parity.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/push.h"
#include "plv_pptx_mac_helper/ribbon.h"
#include "plv_pptx_mac_helper/socket_server.h"
#include "plv_pptx_mac_helper/vba_frame.h"
#include "plv_pptx_ui/platform.h"
#include "plv_pptx_ui/set_colours.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_mac_helper {
namespace {

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void replace_all(std::string& s, std::string_view what, std::string_view with) {
  std::size_t pos = 0;
  while ((pos = s.find(what, pos)) != std::string::npos) {
    s.replace(pos, what.size(), with);
    pos += with.size();
  }
}

bool has(const std::vector<std::string>& args, std::string_view word) {
  return std::find(args.begin(), args.end(), word) != args.end();
}

// The sandboxed helper of the per-user installation puts a downloaded
// update's add-in package where PowerPoint loads it, once the store has
// finished switching ("pending" gone, or after about ten seconds).
void place_update_package(const install::Layout& layout, bool wait, std::ostream& err) {
  for (int i = 0; wait && i < 20 && std::filesystem::exists(layout.support / "pending"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto placed = install::place_ppam(layout);
  if (!placed)
    err << "update: " << placed.error() << "\n";
  else if (placed.value())
    err << "update: the .ppam in the Startup folder is the new release's\n";
}

int run_once(protocol::Helper& helper, guard::Guard& guard,
             const std::vector<std::string>& requests, std::ostream& out) {
  std::string i_value, v_value;
  for (std::string request : requests) {
    replace_all(request, "{I}", i_value);
    replace_all(request, "{V}", v_value);
    const std::string text = answer(guard, helper, request);
    out << text;
    std::size_t start = 0;
    while (start < text.size()) {
      auto nl = text.find('\n', start);
      std::string line =
          text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      start = nl == std::string::npos ? text.size() : nl + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() >= 2 && line.rfind("I\t", 0) == 0) i_value = line.substr(2);
      if (line.size() >= 2 && line.rfind("V\t", 0) == 0) v_value = line.substr(2);
    }
  }
  out.flush();
  return 0;
}

std::string usage() {
  return "usage: plv-pptx-mac-helper [--no-fonts] [<socket path>]\n"
         "       plv-pptx-mac-helper [--no-fonts] --once <request>...\n"
         "       plv-pptx-mac-helper --plan <out-dir> <document>... [--at <left> <top>]\n"
         "       plv-pptx-mac-helper --ribbon\n"
         "       plv-pptx-mac-helper --ribbon-images [<folder>]\n";
}

// The test hook of the load worker: while a FIFO lies at `path`, each load
// waits until a byte (or the writer's close) comes through it, so that a test
// can ask other questions while a load is known to be still running. Nothing
// but a FIFO is opened: an opened file of another kind does not block.
void hold_at_fifo(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) return;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char byte = 0;
  while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(fd);
}

}  // namespace

void warm_up(const std::filesystem::path& state, std::ostream& err) {
  const auto t0 = std::chrono::steady_clock::now();
  // The first layout pays for the engine's one-time set-up; do it before the
  // socket is served so the first real request does not.
  (void)plv_pptx_engine::chart::layout(plv_pptx_engine::document::default_document(),
                                       plv_pptx_engine::document::default_measurements());
  if (!state.empty()) {
    std::error_code ec;
    const auto marker = state / ".warm";
    { std::ofstream touch(marker, std::ios::binary | std::ios::trunc); }
    std::filesystem::remove(marker, ec);
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", ms_since(t0));
  err << "warm-up " << buf << " ms\n";
}

std::string default_socket_path(const std::string& home) {
  return home + "/Library/Containers/com.microsoft.Powerpoint/Data/Plotvane/helper.sock";
}

int run_main(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  const char* home_env = std::getenv("HOME");
  const std::string home = home_env ? home_env : "";
  if (!args.empty() && args.front() == "--ribbon") {
    out << ribbon::document() << "\n";
    out.flush();
    return 0;
  }
  if (!args.empty() && args.front() == "--ribbon-images") {
    const std::filesystem::path folder = args.size() > 1 ? args[1] : "ribbon-images";
    if (auto failed = ribbon::write_images(folder); !failed.ok()) {
      err << "ribbon images: " << failed.error() << "\n";
      return 1;
    }
    return 0;
  }
  if (!args.empty() && args.front() == "connect-ai") {
    const std::vector<std::string> words(args.begin() + 1, args.end());
    return connect_ai::run_cli(words, out, err) ? 1 : 0;
  }
  if (!args.empty() && args.front() == "install") {
    // Installs the release the running helper belongs to, for this user.
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const bool agent = std::find(args.begin(), args.end(), "--launch-agent") != args.end();
    auto done = install::install_from(install::Layout::user(), self.parent_path(), agent, true);
    if (!done) {
      err << "install: " << done.error() << "\n";
      return 1;
    }
    out << done.value() << "\n";
    return 0;
  }
  if (!args.empty() && args.front() == "register") {
    const char* h = std::getenv("HOME");
    auto copied = machine::register_scripts(machine::machine_folder(),
                                            h && plv_base::utf8::valid(h) ? h : "");
    if (!copied) {
      err << "register: " << copied.error() << "\n";
      return 1;
    }
    err << "register: " << copied.value() << " script(s) copied\n";
    return 0;
  }
  if (!args.empty() && args.front() == "rollback") {
    install::Layout layout = install::Layout::user();
    layout.keep_startup = true;
    const install::Lock lock(layout.support / ".lock");
    auto back = install::roll_back(layout);
    if (!back)
      err << "rollback: " << back.error() << "\n";
    else if (!back.value())
      err << "rollback: nothing to roll back\n";
    else {
      out << *back.value();
      err << "rollback: " << *back.value() << " is current again\n";
    }
    return 0;
  }
  if (!args.empty() && args.front() == "update") {
    if (has(args, "--machine")) machine::main(has(args, "--now"));
    install::Layout layout = install::Layout::user();
    layout.keep_startup = true;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !install::Layout::runs_from(layout, self)) {
      err << "update: not a per-user install\n";
      return 0;
    }
    const char* exit_with = std::getenv("PLV_EXIT_WITH");
    const auto pid = exit_with ? exit_watch::parse_pid(exit_with) : std::nullopt;
    if (!pid) {
      err << "update: no PLV_EXIT_WITH\n";
      return 0;
    }
    install::run(layout, [pid] { return std::optional<pid_t>(*pid); }, *pid);
  }
  if (!args.empty() && args.front() == "open-update") {
    const std::string line = machine::open_update();
    out << line << "\n";
    err << "open-update: " << line << "\n";
    return 0;
  }
  const bool fonts = std::find(args.begin(), args.end(), "--no-fonts") == args.end();
  args.erase(std::remove(args.begin(), args.end(), "--no-fonts"), args.end());
  if (!args.empty() && args.front().rfind("-", 0) == 0 && args.front() != "--plan" &&
      args.front() != "--once") {
    // An option this helper does not know is a mistake, not a socket path.
    err << usage();
    return 2;
  }
  mac_platform::FONTS.store(fonts);
  plv_pptx_ui::platform::install(std::make_unique<mac_platform::Mac>());

  const auto t0 = std::chrono::steady_clock::now();
  std::unique_ptr<coretext::CoreText> measurer;
  if (fonts) measurer = std::make_unique<coretext::CoreText>();
  err << "fonts " << static_cast<long long>(std::llround(ms_since(t0))) << " ms\n";

  if (!args.empty() && args.front() == "--plan") {
    auto planned = parity::run(std::vector<std::string>(args.begin() + 1, args.end()),
                               std::move(measurer), err);
    if (auto* message = std::get_if<std::string>(&planned)) {
      err << *message << "\n";
      return 2;
    }
    err << std::get<std::size_t>(planned) << " charts planned\n";
    return 0;
  }

  chart::Cx cx{plv_pptx_engine::document::default_measurements(), measurer.get()};
  protocol::Helper helper(std::move(cx), random_id);
  guard::Guard guard;

  if (!args.empty() && args.front() == "--once") {
    return run_once(helper, guard, std::vector<std::string>(args.begin() + 1, args.end()), out);
  }

  const std::string socket = args.empty() ? default_socket_path(home) : args.front();
  const std::filesystem::path state = std::filesystem::path(socket).parent_path();
  if (!state.empty()) {
    std::error_code ec;
    if (std::filesystem::create_directories(state, ec)) {
      std::filesystem::permissions(state, std::filesystem::perms::owner_all, ec);
    }
    guard.arm_test_panic((state / "test-panic").string());
  }
  warm_up(state, err);
  auto bound = server::listen_at(socket);
  if (auto* e = std::get_if<std::string>(&bound)) {
    err << "cannot listen on " << socket << ": " << *e << "\n";
    return 1;
  }
  err << "plv-pptx-mac-helper " << kVersion << " listening on " << socket << "\n";
  err.flush();
  // A stored sign-in is restored (and checked in the background) before the
  // first request; the script engine loads on its own thread now, the colour
  // commands learn where the organisation's sets come from, and the starter
  // templates are made before the first picker opens.
  auth::start();
  plv_pptx_chartops::warm_up();
  plv_pptx_ui::set_colours::register_source(
      {[] { return boot::settings(); },
       [](const plv_json::Value& document,
          const plv_json::Value& style) -> std::optional<plv_json::Value> {
         auto made = plv_pptx_chartops::apply_chart_defaults(document, style);
         if (auto* doc = std::get_if<plv_json::Value>(&made)) return std::move(*doc);
         return std::nullopt;
       }});
  boot::starters::start_thread(err);
  err << plv_pptx_ui_model::settings::startup_line() << "\n";
  helper.set_state_dir(state);
  // The add-in settings file, whose toolbar layout the overlay's card reads.
  if (!state.empty()) overlay::SETTINGS = state / "pptx-mac-addin.json";
  // The stored on/off switch holds from the first request on, so an add-in
  // switched off stays off across a restart before anything asks.
  (void)settings::enabled();
  auto queue = std::make_shared<server::RequestQueue>();
  auto push = std::make_shared<Push>();
  // News from the data sheet wakes the add-in, which then polls with "gspoll".
  gridsheet::wake_with([weak = std::weak_ptr<Push>(push)] {
    if (auto p = weak.lock()) p->send("GS");
  });
  std::optional<std::int32_t> powerpoint;
  if (const char* exit_with = std::getenv("PLV_EXIT_WITH"))
    powerpoint = exit_watch::parse_pid(exit_with);
  // The helper serves one PowerPoint process and must not outlive it.
  const boot::Facts facts = boot::facts();
  if (facts.per_user && facts.sandboxed) place_update_package(install::Layout::user(), false, err);
  switch (boot::watcher(facts, powerpoint)) {
    case boot::Watcher::Exit:
      exit_watch::start(
          *powerpoint, err,
          [] {
            // A client whose request was under way learns why its connection ends.
            server::answer_waiting(
                "E\tpowerpoint_unavailable\tPowerPoint ended; the helper ends with it\n", 1000);
            std::_Exit(0);
          },
          500,
          facts.per_user && facts.sandboxed
              ? std::function<void()>([&err] {
                  place_update_package(install::Layout::user(), true, err);
                })
              : std::function<void()>());
      break;
    case boot::Watcher::Update:
      std::thread([powerpoint, weak = std::weak_ptr<Push>(push)] {
        install::run(
            install::Layout::user(),
            [weak]() -> std::optional<pid_t> {
              auto p = weak.lock();
              if (!p) return std::nullopt;
              auto peer = p->peer();
              if (!peer || !peer->known) return std::nullopt;
              return peer->pid;
            },
            powerpoint);
      }).detach();
      break;
    case boot::Watcher::None:
      break;
  }
  // PowerPoint's own connections are never capped nor timed out, and only
  // they may take the push channel.
  server::Limits limits;
  if (powerpoint) limits.host_pid = *powerpoint;
  push->set_owner(limits.host_pid);
  server::start_accepting(std::get<int>(bound), queue, limits, push);
  LoopConfig config;
  config.push = push;
  config.folder = state;
  // The worker's measurer reads the same font index, so it measures as the
  // main thread's does; without fonts neither measures.
  config.load_measurer =
      [index = measurer ? std::optional<coretext::FaceIndex>(measurer->index())
                        : std::nullopt]() -> std::unique_ptr<plv_pptx_engine::text::MeasureText> {
    if (!index) return nullptr;
    return std::make_unique<coretext::CoreText>(*index);
  };
  if (!state.empty())
    config.before_load = [hold = state / "test-hold-load"] { hold_at_fifo(hold); };
  main_loop(guard, helper, *queue, std::move(config));
  return 0;
}

}  // namespace plv_pptx_mac_helper
