/*
 * Supplies the window's desktop services as a set of callbacks: file panels, links, the clipboard
 * and printing. A panel is a child program that prints the chosen path; the calling thread waits
 * for it in a poll loop that also watches for a quit and can call a hook in between. Links are
 * classified first and go to a child that the caller does not wait for. The text a panel returns
 * must be valid UTF-8, or the choice counts as none.
 */
#include "plotvane_data/services.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "cellwright_core/text_util.h"
#include "cellwright_engine/links.h"
#include "cellwright_engine/log.h"
#include "plotvane_data/apple_events.h"
#include "plotvane_data/clipboard.h"
#include "plotvane_data/print.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

extern char** environ;

namespace plotvane_data {
namespace {

constexpr std::string_view kTarget = "plotvane_data";
constexpr const char* kPanelProgram = "zenity";
constexpr const char* kLinkOpener = "xdg-open";

// The order matters: save_suggestion puts the matching format first and lists the others as they
// stand here.
const std::pair<const char*, const char*> kSaveFormats[] = {
    {"Excel Workbook (.xlsx)", "xlsx"},
    {"CSV UTF-8 (.csv)", "csv"},
    {"Web Page (.html)", "html"},
    {"PDF (.pdf)", "pdf"},
};

// The pointers lead into program and args, so both must outlive the result and stay unchanged
// while it is used. The closing null is how the spawn call finds the end of the list.
std::vector<char*> argv_of(const std::string& program, std::vector<std::string>& args) {
  std::vector<char*> v{const_cast<char*>(program.c_str())};
  for (auto& a : args) v.push_back(a.data());
  v.push_back(nullptr);
  return v;
}

bool valid_text(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    // decode answers U+FFFD for malformed bytes, but the text may also hold a real U+FFFD. The
    // bytes at the start of the character decide: EF BF BD is the real one and passes. decode also
    // moves i on, which is why the start is kept in at.
    if (plv_base::utf8::decode(s, i) == 0xFFFD && !(s.compare(at, 3, "\xEF\xBF\xBD") == 0))
      return false;
  }
  return true;
}

}  // namespace

std::vector<PanelFilter> open_filters() {
  return {{"Spreadsheets", {"xlsx", "xlsm", "xls", "xlsb", "ods", "csv", "tsv", "txt", "json"}},
          {"Excel Workbook", {"xlsx", "xlsm"}},
          {"Excel 97-2003 Workbook (import)", {"xls"}},
          {"Excel Binary Workbook (data import)", {"xlsb"}},
          {"OpenDocument Spreadsheet (data import)", {"ods"}},
          {"CSV", {"csv"}}};
}

PanelFilter picture_filter() { return {"Pictures (PNG, JPEG)", {"png", "jpg", "jpeg"}}; }

// "Data.CSV" gives "Data.csv" with the CSV filter first; "notes.txt" has no format in the table
// and becomes "notes.xlsx". A leading dot does not start an extension in std::filesystem, so
// ".xlsx" is all stem and becomes ".xlsx.xlsx".
SaveSuggestion save_suggestion(std::string_view title) {
  const std::filesystem::path p{std::string(title)};
  std::string stem = p.stem().string();
  if (stem.empty() || !valid_text(stem)) stem = "Book1";
  std::string ext =
      p.has_extension() ? plv_base::ascii::lower(p.extension().string().substr(1)) : "";
  bool known = false;
  for (const auto& f : kSaveFormats) known = known || ext == f.second;
  if (!known) ext = "xlsx";
  SaveSuggestion s{stem + "." + ext, {}};
  for (const auto& f : kSaveFormats)
    if (ext == f.second) s.filters.push_back({f.first, {f.second}});
  for (const auto& f : kSaveFormats)
    if (ext != f.second) s.filters.push_back({f.first, {f.second}});
  return s;
}

std::vector<std::string> panel_args(const std::vector<PanelFilter>& filters,
                                    const std::optional<std::string>& save_as) {
  std::vector<std::string> a{"--file-selection"};
  if (save_as) {
    a.push_back("--save");
    a.push_back("--confirm-overwrite");
    a.push_back("--filename=" + *save_as);
  }
  for (const auto& f : filters) {
    // The program expects a label, a bar and the patterns, as in "CSV | *.csv".
    std::string spec = "--file-filter=" + f.label + " |";
    for (const auto& e : f.extensions) spec += " *." + e;
    a.push_back(spec);
  }
  return a;
}

// Gives the chosen path, or nothing when the panel cannot start, is cancelled, exits with an error
// or prints no usable text. while_open may be null or point to an empty function; a true answer
// from it means quit.
std::optional<std::string> run_panel(const std::string& program,
                                     const std::vector<std::string>& args_in,
                                     const std::function<bool()>* while_open) {
  int out[2];
  // Close-on-exec keeps both ends out of the child, which is left with the copy made at descriptor
  // 1, since dup2 does not carry the flag over.
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  // A child inherits the caller's signal mask; an empty one lets the SIGTERM sent below reach the
  // panel even if this thread blocks it.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  std::vector<std::string> args = args_in;
  auto argv = argv_of(program, args);
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, program.c_str(), &fa, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  ::close(out[1]);
  // The parent's write end is closed by now. Left open, it would keep the read loop from ever
  // seeing the end of the output.
  if (rc != 0) {
    ::close(out[0]);
    cellwright_engine::log::warn(kTarget, program + ": " + std::strerror(rc));
    return std::nullopt;
  }
  std::string chosen;
  bool quit = false;
  const int quit_fd = apple_events::quit_fd();
  // With someone to serve meanwhile, the wait wakes every 50 ms to let it.
  const bool serving = while_open && *while_open;
  while (true) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {quit_fd, POLLIN, 0}};
    // Without a hook the wait has no timeout, so n is 0 only when serving, and the call through
    // while_open below needs no further check.
    const int n = ::poll(fds, quit_fd >= 0 ? 2 : 1, serving ? 50 : -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    if (n == 0) {
      if ((*while_open)()) {
        // Asked to quit over the control channel: the panel goes as if cancelled.
        quit = true;
        ::kill(pid, SIGTERM);
        break;
      }
      continue;
    }
    // Looked at before the pipe, so a quit wins over a path that arrives at the same moment.
    if (quit_fd >= 0 && (fds[1].revents & POLLIN)) {
      // A quit while the panel is up closes the panel; the quit itself is read next frame.
      quit = true;
      ::kill(pid, SIGTERM);
      break;
    }
    char buf[4096];
    // Read without testing the pipe's revents, because a closed pipe may report POLLHUP alone; the
    // read then returns 0 and ends the loop.
    const ssize_t r = ::read(out[0], buf, sizeof buf);
    if (r > 0) {
      chosen.append(buf, static_cast<std::size_t>(r));
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    break;
  }
  ::close(out[0]);
  int status = 0;
  // The quit paths come through here too, so the child is reaped however the loop ended.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (quit || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
  if (chosen.empty() || !valid_text(chosen)) return std::nullopt;
  return chosen;
}

// An error means the program could not be started; how it exits later is not looked at.
plv_base::Result<void, std::string> spawn_detached(const std::string& program,
                                                   const std::vector<std::string>& args_in) {
  std::vector<std::string> args = args_in;
  auto argv = argv_of(program, args);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return std::string(std::strerror(rc));
  // Reaps the child when it ends, so the caller need not wait and no zombie stays behind.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

void open_link(const std::string& text) {
  const auto c = cellwright_engine::links::classify(text);
  if (const auto* web = std::get_if<cellwright_engine::links::Web>(&c)) {
    // The URL that classify returned is passed on, not the raw text, and as a single argument with
    // no shell to split or expand it.
    if (auto e = spawn_detached(kLinkOpener, {web->url}); !e.ok())
      cellwright_engine::log::warn(kTarget,
                                   std::string(kLinkOpener) + " " + web->url + ": " + e.error());
    return;
  }
  cellwright_engine::log::warn(kTarget, "refused to open " + nlohmann::json(text).dump() +
                                            ": only http, https and mailto links are opened");
}

cellwright_ui::Services services() {
  cellwright_ui::Services s;
  print::fill(s);
  // The window fills this in once it runs; the panels below call it while they wait.
  s.while_panel_open = std::make_shared<std::function<bool()>>();
  // The callbacks share ownership of the function object, so whatever is assigned to it later is
  // what they call.
  const auto serve = s.while_panel_open;
  s.pick_open_path = [serve] {
    return run_panel(kPanelProgram, panel_args(open_filters(), std::nullopt), serve.get());
  };
  s.pick_save_path = [serve](const std::string& title) {
    const auto sug = save_suggestion(title);
    return run_panel(kPanelProgram, panel_args(sug.filters, sug.file_name), serve.get());
  };
  s.pick_picture_path = [serve] {
    return run_panel(kPanelProgram, panel_args({picture_filter()}, std::nullopt), serve.get());
  };
  s.open_link = [](const std::string& url) { open_link(url); };
  s.set_clipboard_html = [](const std::string& html, const std::string& text) {
    return clipboard::write(html, text);
  };
  s.clipboard_html = [] { return clipboard::read(clipboard::Flavour::Html); };
  s.clipboard_text = [] { return clipboard::read(clipboard::Flavour::Text); };
  return s;
}

}  // namespace plotvane_data
