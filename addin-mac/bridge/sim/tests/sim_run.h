// Runs the simulator program on a script, as the simulator's tests do.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "plv_pptx_ui/auth.h"
#include "plvmac_sim/render.h"

namespace sim_run {

// A user's home for one run, named with the test process's id (short: the
// socket path must fit a Unix address): PowerPoint's container with the
// add-in folder, tracing on, and the real helper as the program the library
// starts (it starts only a program named by its full path).
struct Home {
  explicit Home(const std::string& prefix)
      : root(prefix + std::to_string(::getpid())),
        folder(root / "Library/Containers/com.microsoft.Powerpoint/Data/Plotvane") {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "trace") << "";
    std::ofstream(folder / "start-helper")
        << std::filesystem::absolute(PLV_HELPER_EXE).string() << "\n";
  }
  ~Home() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  Home(const Home&) = delete;
  Home& operator=(const Home&) = delete;
  std::filesystem::path root, folder;
};

// The user signed in: the helper finds its session in the user's file
// keychain, under the account of the add-in folder it is started for.
inline void sign_in(const Home& home, const std::string& name_shown = "Ann") {
  const std::filesystem::path keys = home.root / ".local/share/plotvane-keychain";
  std::filesystem::create_directories(keys);
  std::string key = "plotvane-pptx-addin";
  key += '\0';
  key += "session@" + home.folder.string();
  std::string name;
  for (std::uint8_t b : plv_pptx_ui::auth::sha256(key)) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", b);
    name += two;
  }
  std::ofstream(keys / name) << R"({"token":"sim-token","name":")" << name_shown
                             << R"(","email":"ann@example.com"})";
}

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The program's standard output for a script, with `home` as the user's home.
inline std::string run_sim(const std::filesystem::path& home, const std::filesystem::path& script) {
  const std::string cmd =
      std::string(PLV_SIM_EXE) + " run --home " + home.string() + " " + script.string();
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  return out;
}

// Runs a script after the attach that starts the helper, and the detach
// after it; the program's standard output.
inline std::string run_attached(const std::filesystem::path& home, const std::string& body) {
  std::ofstream(home / "script.txt") << "cb on\n"
                                     << "attach 960\n"
                                     << "wait-log 20000 \"ev\":\"push_open\"\n"
                                     << body << "detach\n";
  return run_sim(home, home / "script.txt");
}

// The sample charts of the checkout's examples folder, by name.
inline std::vector<std::filesystem::path> sample_charts() {
  const std::filesystem::path examples =
      std::filesystem::absolute(std::string(PLV_SOURCE_DIR) + "/examples");
  std::vector<std::filesystem::path> charts;
  for (const auto& entry : std::filesystem::directory_iterator(examples))
    if (entry.path().extension() == ".json") charts.push_back(entry.path());
  std::sort(charts.begin(), charts.end());
  return charts;
}

// The lines of a program's output that begin with `head`, in order.
inline std::vector<std::string> lines_of(const std::string& out, const std::string& head) {
  std::vector<std::string> found;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(head, 0) == 0) found.push_back(l);
  return found;
}

// What each "cat chart.txt" of a run printed, in order: the chart the
// overlay has selected, or an empty text.
inline std::vector<std::string> chart_selections(const std::string& out) {
  std::vector<std::string> seen;
  std::string cur;
  for (const auto& l : lines_of(out, "cat chart.txt ")) {
    if (l == "cat chart.txt end") {
      seen.push_back(cur);
      cur.clear();
    } else {
      cur = l.substr(14);
    }
  }
  return seen;
}

// The box of window pixels where two pictures of the window differ, as
// left, top, right, bottom; none when they are the same pixels.
inline std::optional<std::array<long, 4>> changed_box(const plvmac_sim::Image& a,
                                                      const plvmac_sim::Image& b) {
  std::optional<std::array<long, 4>> box;
  for (int y = 0; y < std::min(a.height, b.height); ++y)
    for (int x = 0; x < std::min(a.width, b.width); ++x) {
      if (a.at(x, y) == b.at(x, y)) continue;
      if (!box) box = std::array<long, 4>{x, y, x, y};
      (*box)[0] = std::min<long>((*box)[0], x);
      (*box)[1] = std::min<long>((*box)[1], y);
      (*box)[2] = std::max<long>((*box)[2], x);
      (*box)[3] = std::max<long>((*box)[3], y);
    }
  return box;
}

// The last line of a text (an event log) that holds `what`; empty for none.
inline std::string last_with(const std::string& text, const std::string& what) {
  std::string last;
  for (const auto& l : lines_of(text, ""))
    if (l.find(what) != std::string::npos) last = l;
  return last;
}

// A shape's box in slide points.
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

// The "shape" lines of a chart: name to box. A name is cut at its first
// "#": what follows tells versions of a shape apart, not shapes.
inline std::map<std::string, Box> shapes_of(const std::string& out, const std::string& id) {
  std::map<std::string, Box> m;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    std::istringstream f(l);
    std::string word, chart, name;
    Box b;
    if (f >> word >> chart >> name >> b.x >> b.y >> b.w >> b.h && word == "shape" && chart == id)
      m[name.substr(0, name.find('#'))] = b;
  }
  return m;
}

// The height of a named shape in a "shapes" list; -1 when it has none.
inline double height_of(const std::map<std::string, Box>& shapes, const std::string& name) {
  auto it = shapes.find(name);
  return it == shapes.end() ? -1.0 : it->second.h;
}

// The shapes of one chart each time a script's "shapes" command printed
// them.
inline std::vector<std::map<std::string, Box>> shape_lists(const std::string& out,
                                                           const std::string& id) {
  std::vector<std::map<std::string, Box>> lists(1);
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    if (l == "shapes " + id + " end") {
      lists.emplace_back();
    } else if (l.rfind("shape " + id + " ", 0) == 0) {
      auto one = shapes_of(l, id);
      lists.back().insert(one.begin(), one.end());
    }
  }
  lists.pop_back();
  return lists;
}

}  // namespace sim_run
