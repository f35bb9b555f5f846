// The screen on Linux: what the simulated PowerPoint publishes in the file PLV_SCREEN
// names, one record a line, fields separated by blanks:
//   display X Y W H                        an active display, in the system's order
//   window NUMBER OWNER LAYER ALPHA X Y W H an on-screen window, front to back
//   front PID                              the front process ("-" when unknown)
// Global coordinates, origin at the main display's top-left corner, y downwards. A file
// that cannot be read lists nothing, as a failed system query would.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "plv_pptx_mac_helper/exit_watch.h"
#include "plv_pptx_mac_helper/follow.h"

namespace plv_pptx_mac_helper::follow {
namespace {

constexpr std::size_t kMaxScreenFile = 256 * 1024;
constexpr std::size_t kMaxDisplays = 16;
constexpr std::size_t kMaxWindows = 4096;

bool finite_all(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Only a small regular file of this user that nobody else may change is believed: the
// window list decides where the chart's data shows.
std::optional<std::string> screen_text(const char* path) {
  struct stat st {};
  if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 022) != 0 || static_cast<std::size_t>(st.st_size) > kMaxScreenFile)
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string text(kMaxScreenFile + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxScreenFile) return std::nullopt;
  return text;
}

}  // namespace

Published read_published(std::string_view text) {
  Published out;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream f(line);
    std::string kind;
    f >> kind;
    if (kind == "display" && out.displays.size() < kMaxDisplays) {
      Display d{};
      if (f >> d[0] >> d[1] >> d[2] >> d[3] && finite_all({d[0], d[1], d[2], d[3]}) && d[2] > 0 &&
          d[3] > 0)
        out.displays.push_back(d);
    } else if (kind == "window" && out.windows.size() < kMaxWindows) {
      Window w;
      if (f >> w.number >> w.owner >> w.layer >> w.alpha >> w.x >> w.y >> w.w >> w.h &&
          finite_all({w.alpha, w.x, w.y, w.w, w.h}))
        out.windows.push_back(w);
    } else if (kind == "front") {
      std::string pid;
      f >> pid;
      out.front = exit_watch::parse_pid(pid);
    }
  }
  return out;
}

namespace {

Published published_in(const char* path) {
  const auto text = screen_text(path);
  return text ? read_published(*text) : Published{};
}

std::vector<Display> env_displays() {
  std::vector<Display> out;
  const char* env = std::getenv("PLV_DISPLAYS");
  if (!env) return out;
  std::stringstream all(env);
  std::string one;
  while (out.size() < kMaxDisplays && std::getline(all, one, ';')) {
    Display d{};
    std::stringstream fields(one);
    std::string f;
    std::size_t i = 0;
    bool ok = true;
    while (ok && i < 4 && std::getline(fields, f, ',')) {
      char* end = nullptr;
      d[i] = std::strtod(f.c_str(), &end);
      ok = end != f.c_str() && *end == 0 && std::isfinite(d[i]);
      ++i;
    }
    if (ok && i == 4 && d[2] > 0 && d[3] > 0) out.push_back(d);
  }
  return out;
}

class PublishedScreen final : public Screen {
 public:
  void look_at(const char* path) { path_ = path; }
  std::vector<Window> windows() override { return published_in(path_.c_str()).windows; }
  std::vector<Display> displays() override { return published_in(path_.c_str()).displays; }
  std::optional<std::int32_t> front_process() override { return published_in(path_.c_str()).front; }
  bool is_powerpoint(std::int32_t pid) override {
    // The simulated PowerPoint is the process the bridge named; a real one is known by its
    // executable's path.
    if (const char* env = std::getenv("PLV_EXIT_WITH"))
      if (exit_watch::parse_pid(env) == pid) return true;
    constexpr std::string_view kTail =
        "/Microsoft PowerPoint.app/Contents/MacOS/Microsoft PowerPoint";
    std::error_code ec;
    const std::string exe =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
    return !ec && exe.size() >= kTail.size() &&
           exe.compare(exe.size() - kTail.size(), kTail.size(), kTail) == 0;
  }

 private:
  std::string path_;
};

}  // namespace

Screen* system_screen() {
  const char* path = std::getenv("PLV_SCREEN");
  if (!path || !*path) return nullptr;
  // One per thread: the follow thread keeps its own while the main thread asks for the
  // displays of a window place.
  thread_local PublishedScreen screen;
  screen.look_at(path);
  return &screen;
}

std::vector<Display> displays() {
  if (Screen* s = system_screen()) return s->displays();
  return env_displays();
}

}  // namespace plv_pptx_mac_helper::follow
