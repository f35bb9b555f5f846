// Kit panels in the simulated PowerPoint: the real library gives the
// helper's native windows real windows on an X display (Xvfb in ctest),
// whose screenshots show exactly the library's Cairo picture, and whose
// pointer and keys (real X events made by xdotool) reach the helper. The
// "New chart" picker runs against the real helper; one test works the
// Settings and Connect AI agents windows against a helper played by the
// test that paints them with the panels kit (the library's side alone; the
// real helper's windows are connect_settings_sim_test's).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "plv_pptx_mac_helper/connect_ai.h"
#include "plv_pptx_ui/kit/controls.h"
#include "plv_pptx_ui/kit/tokens.h"
#include "plvmac_sim/render.h"
#include "sim_peer.h"
#include "sim_run.h"

namespace kit_window_sim_test {

namespace controls = plv_pptx_ui::kit::controls;

using sim_run::lines_of;

std::vector<std::string> fields_of(const std::string& line, char sep) {
  std::vector<std::string> f;
  std::istringstream in(line);
  for (std::string one; std::getline(in, one, sep);) f.push_back(one);
  return f;
}

// A panel as "kit-panels" prints it.
struct Shown {
  bool visible = false, windowed = false;
  double x = 0, y = 0, w = 0, h = 0;
  std::string pixels, at, title;
};
std::vector<Shown> panels_of(const std::string& out) {
  std::vector<Shown> all;
  for (const auto& l : lines_of(out, "kit-panel ")) {
    std::istringstream in(l);
    std::string word, n, vis, win;
    Shown s;
    long displays = 0, focus = 0, posts = 0;
    in >> word >> n >> vis >> win >> s.x >> s.y >> s.w >> s.h >> s.pixels >> displays >> focus >>
        posts >> s.at;
    std::getline(in >> std::ws, s.title);
    s.visible = vis == "shown";
    s.windowed = win == "window";
    all.push_back(s);
  }
  return all;
}

// The centre of the element labelled `label` in view points (from the
// panel's top-left corner), from the "kit-node" lines of panel `n` (screen
// points, origin bottom-left) and the panel's frame.
std::optional<std::pair<double, double>> node_centre(const std::string& out, int n,
                                                     const Shown& panel, const std::string& label) {
  for (const auto& l : lines_of(out, "kit-node " + std::to_string(n) + " ")) {
    const auto f = fields_of(l.substr(l.find(' ', 9) + 1), '\t');
    if (f.size() < 8 || f[7] != label) continue;
    const double x = std::atof(f[3].c_str()), y = std::atof(f[4].c_str());
    const double w = std::atof(f[5].c_str()), h = std::atof(f[6].c_str());
    return std::pair{x - panel.x + w / 2, panel.y + panel.h - (y + h) + h / 2};
  }
  return std::nullopt;
}

// The screenshot of a window against the library's picture of it.
void expect_same_picture(const std::filesystem::path& shot, const std::filesystem::path& cairo) {
  const auto a = plvmac_sim::read_png(shot.string());
  const auto b = plvmac_sim::read_png(cairo.string());
  ASSERT_TRUE(a && b) << shot << " " << cairo;
  EXPECT_EQ(a->width, b->width);
  EXPECT_EQ(a->height, b->height);
  EXPECT_EQ(plvmac_sim::count_different(*a, *b, 2), 0) << shot << " against " << cairo;
}

bool have_display() { return std::getenv("DISPLAY") != nullptr; }

class KitWindowSim : public ::testing::Test, protected sim_run::Home {
 protected:
  KitWindowSim() : Home("/tmp/plvk-") {}
  void SetUp() override {
    if (!have_display()) GTEST_SKIP() << "no display (ctest runs these under xvfb-run)";
  }
};

// The "New chart" picker when the web picker is off: shown as a window,
// looked at, Tab moves its focus, a click on "Pie" inserts a pie.
TEST_F(KitWindowSim, TheNativePickerIsAWindowWhoseClickInsertsAChart) {
  const std::string first = sim_run::run_attached(root,
                                                  "insert-from\n"
                                                  "clock 9000\n"
                                                  "kit-panels\n"
                                                  "kit-nodes 1\n");
  const auto panels = panels_of(first);
  ASSERT_EQ(panels.size(), 1u) << first;
  ASSERT_TRUE(panels[0].visible && panels[0].windowed) << first;
  EXPECT_EQ(panels[0].title, "New chart");
  EXPECT_EQ(panels[0].w, 640);
  // Centred on the document window (100, 60, 1200 x 800 on a screen 900
  // points high), and the window stands there on the display.
  EXPECT_EQ(panels[0].x, 380);
  EXPECT_EQ(panels[0].at,
            "380," + std::to_string(static_cast<int>(900 - panels[0].y - panels[0].h)));
  const auto pie = node_centre(first, 1, panels[0], "Insert Pie");
  ASSERT_TRUE(pie) << first;
  std::ostringstream script;
  script << "insert-from\n"
         << "clock 9000\n"
         << "kit-png 1 " << (root / "picker-cairo.png").string() << "\n"
         << "kit-shot 1 " << (root / "picker-shot.png").string() << "\n"
         << "kit-drag 1 100 20 100 50\n"
         << "kit-panels\n"
         << "kit-keys 1 Tab Tab\n"
         << "kit-panels\n"
         << "kit-png 1 " << (root / "focus-cairo.png").string() << "\n"
         << "kit-shot 1 " << (root / "focus-shot.png").string() << "\n"
         << "kit-pointer 1 " << pie->first << " " << pie->second << " click\n"
         << "wait 200\n"
         << "kit-panels\n"
         << "charts\n"
         << "calls\n"
         << "window-png " << (root / "slide.png").string() << "\n";
  const std::string out = sim_run::run_attached(root, script.str());
  const std::string log = sim_run::slurp(folder / "events.jsonl");
  expect_same_picture(root / "picker-shot.png", root / "picker-cairo.png");
  expect_same_picture(root / "focus-shot.png", root / "focus-cairo.png");
  // A drag by the title strip moved the window 100 points right and 50
  // down (the frame's origin is at its bottom left), and clicked nothing.
  const auto moved = panels_of(out);
  ASSERT_GE(moved.size(), 2u) << out;
  EXPECT_TRUE(moved[0].visible) << out;
  EXPECT_EQ(moved[0].x, panels[0].x + 100) << out;
  EXPECT_EQ(moved[0].y, panels[0].y - 50) << out;
  EXPECT_EQ(moved[0].at,
            std::to_string(static_cast<int>(panels[0].x + 100)) + "," +
                std::to_string(static_cast<int>(900 - panels[0].y - panels[0].h + 50)));
  // Two Tabs moved the focus to the second control.
  const auto focused = lines_of(out, "kit-panel 1 shown");
  ASSERT_GE(focused.size(), 2u) << out;
  EXPECT_NE(focused[1].find(" 640x"), std::string::npos) << focused[1];
  EXPECT_NE(focused[1].find(" 1 2 480,"), std::string::npos) << "focus 1, noticed twice\n"
                                                             << focused[1];
  // The click hid the window and the VBA inserted a pie.
  EXPECT_NE(out.find("kit-panel 1 hidden"), std::string::npos) << out;
  EXPECT_NE(out.find(" 21:0"), std::string::npos) << out;
  const auto charts = lines_of(out, "charts ");
  ASSERT_EQ(charts.size(), 1u) << out;
  EXPECT_GT(charts[0].size(), std::string("charts ").size()) << out;
  EXPECT_NE(sim_run::slurp(folder / "write.txt").find("\"chartType\":\"pie\""), std::string::npos);
  EXPECT_NE(log.find("\"ev\":\"kit_window_close\",\"verb\":\"ip\""), std::string::npos) << log;
  // The pictures stay for a look.
  if (const char* keep = std::getenv("PLV_KIT_SHOTS"))
    for (const char* name : {"picker-shot.png", "focus-shot.png", "slide.png"})
      std::filesystem::copy_file(root / name, std::filesystem::path(keep) / name,
                                 std::filesystem::copy_options::overwrite_existing);
}

// On a Retina screen (backing scale 2, an X screen of twice the points) the
// window has twice the pixels, shows the library's picture at full
// resolution and takes its clicks at the points the user sees.
class KitWindowRetinaSim : public KitWindowSim {};

TEST_F(KitWindowRetinaSim, ThePickerKeepsItsPixelsAndItsClicks) {
  const std::string first =
      sim_run::run_attached(root, "insert-from\nclock 9000\nkit-panels\nkit-nodes 1\n");
  const auto panels = panels_of(first);
  ASSERT_EQ(panels.size(), 1u) << first;
  const auto line = node_centre(first, 1, panels[0], "Insert Line");
  ASSERT_TRUE(line) << first;
  std::ostringstream script;
  script << "backing 2\n"
         << "insert-from\n"
         << "clock 9000\n"
         << "kit-panels\n"
         << "kit-png 1 " << (root / "retina-cairo.png").string() << "\n"
         << "kit-shot 1 " << (root / "retina-shot.png").string() << "\n"
         << "kit-pointer 1 " << line->first << " " << line->second << " click\n"
         << "wait 200\n"
         << "calls\n";
  const std::string out = sim_run::run_attached(root, script.str());
  const auto retina = panels_of(out);
  ASSERT_FALSE(retina.empty()) << out;
  // The same frame in points, twice the pixels, twice the display position.
  EXPECT_EQ(retina[0].x, panels[0].x);
  EXPECT_EQ(retina[0].w, panels[0].w);
  EXPECT_EQ(retina[0].pixels, std::to_string(static_cast<int>(2 * panels[0].w)) + "x" +
                                  std::to_string(static_cast<int>(2 * panels[0].h)));
  EXPECT_EQ(retina[0].at,
            std::to_string(static_cast<int>(2 * panels[0].x)) + "," +
                std::to_string(static_cast<int>(2 * (900 - panels[0].y - panels[0].h))));
  expect_same_picture(root / "retina-shot.png", root / "retina-cairo.png");
  EXPECT_NE(out.find(" 21:0"), std::string::npos) << out;
  EXPECT_NE(sim_run::slurp(folder / "write.txt").find("\"chartType\":\"line\""), std::string::npos);
  if (const char* keep = std::getenv("PLV_KIT_SHOTS"))
    std::filesystem::copy_file(root / "retina-shot.png",
                               std::filesystem::path(keep) / "retina-shot.png",
                               std::filesystem::copy_options::overwrite_existing);
}

// Without a display the panels live in memory: VoiceOver's press on the
// picker's "Insert Line" element inserts a line chart, and Settings, which
// the real helper does not draw yet, shows nothing.
class KitPanelSim : public ::testing::Test, protected sim_run::Home {
 protected:
  KitPanelSim() : Home("/tmp/plvq-") {}
};

TEST_F(KitPanelSim, AnAccessibilityPressInsertsAndTheHelpersSettingsOpen) {
  const std::string first = sim_run::run_attached(root,
                                                  "insert-from\n"
                                                  "clock 9000\n"
                                                  "kit-nodes 1\n"
                                                  "kit-open st\n");
  const auto nodes = lines_of(first, "kit-node 1 ");
  long line = -1;
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].size() > 12 && nodes[i].substr(nodes[i].size() - 12) == "\tInsert Line")
      line = static_cast<long>(i);
  ASSERT_GE(line, 0) << first;
  // The real helper draws the Settings window: it opens, and no answer of
  // it was refused.
  EXPECT_NE(first.find("kit-open st 1"), std::string::npos) << first;
  const std::string log = sim_run::slurp(folder / "events.jsonl");
  EXPECT_EQ(log.find("\"ev\":\"kit_window\",\"verb\":\"st\""), std::string::npos) << log;

  const std::string out =
      sim_run::run_attached(root, "insert-from\nclock 9000\nkit-event 1 press " +
                                      std::to_string(line) + "\nwait 200\nkit-panels\ncalls\n");
  const auto panels = panels_of(out);
  ASSERT_EQ(panels.size(), 1u) << out;
  if (!std::getenv("DISPLAY")) {
    EXPECT_FALSE(panels[0].windowed) << "no display, no window";
  }
  EXPECT_FALSE(panels[0].visible) << "closed by the insert";
  EXPECT_NE(out.find(" 21:0"), std::string::npos) << out;
  EXPECT_NE(sim_run::slurp(folder / "write.txt").find("\"chartType\":\"line\""), std::string::npos);
}

// A helper on the add-in folder's socket that paints the Settings and the
// Connect AI agents windows with the panels kit and records its lines.
class PanelPeer {
 public:
  explicit PanelPeer(const std::filesystem::path& socket)
      : helper_(socket.string(), [this](const std::string& line) {
          std::lock_guard<std::mutex> g(mu_);
          return answer(line) + "T\t0.1\n";
        }) {}
  std::vector<std::string> lines() { return helper_.lines(); }

 private:
  // One window: a titled side panel, one section a group.
  std::string frame(const std::string& verb, bool close) {
    std::vector<controls::Group> groups;
    if (verb == "st") {
      controls::Spec tips{"Show tips", std::nullopt, controls::Checkbox{}};
      tips.on = tips_on_;
      groups.push_back({"General", {{"Show tips", {tips}}}, std::nullopt});
      groups.push_back(
          {"Updates",
           {{"Updates", {{"Check for updates", std::nullopt, controls::Dropdown{"Every day"}}}}},
           std::nullopt});
    } else {
      groups.push_back(
          {"AI agents",
           {{"Claude", {{"Connect Claude", std::nullopt, controls::Dropdown{"Connect Claude"}}}}},
           std::nullopt});
    }
    // The helper's interface-font estimate: enough for a plausible layout.
    const controls::Measure measure = [](std::string_view t, std::uint32_t, double size) {
      return static_cast<double>(t.size()) * size * 0.6;
    };
    const std::string title = verb == "st" ? "Settings" : "Connect AI agents";
    const auto layout = controls::panel(title, {}, groups, measure, 1);
    const auto ops = controls::ops(groups, layout, plv_pptx_ui::kit::tokens::Palette::light(),
                                   std::nullopt, std::nullopt, 1, 0, 0);
    std::vector<plv_pptx_mac_helper::connect_ai::Node> nodes;
    std::size_t i = 0;
    for (const auto& g : groups)
      for (const auto& m : g.modules)
        for (const auto& s : m.specs) {
          const auto& b = layout.boxes.at(i++);
          const bool check = std::holds_alternative<controls::Checkbox>(s.kind);
          nodes.push_back(
              {check ? (s.on ? "check1" : "check0") : "button", b.x0, b.y0, b.x1, b.y1, s.label});
          boxes_[verb + "\t" + s.label] = b;
        }
    std::string out;
    plv_pptx_mac_helper::connect_ai::frame(out, false, close, std::nullopt, nodes, ops,
                                           layout.width, layout.height, 1);
    return out;
  }

  bool inside(const std::string& key, double x, double y) {
    auto it = boxes_.find(key);
    return it != boxes_.end() && x >= it->second.x0 && x <= it->second.x1 && y >= it->second.y0 &&
           y <= it->second.y1;
  }

  std::string answer(const std::string& line) {
    const auto f = fields_of(line, '\t');
    if (f.empty() || (f[0] != "st" && f[0] != "ca")) return "N\n";
    const std::string sub = f.size() > 1 ? f[1] : "";
    if (sub == "key" && f.size() > 2 && f[2] == "escape") return frame(f[0], true);
    std::string extra;
    if (sub == "click" && f.size() > 3) {
      const double x = std::atof(f[2].c_str()), y = std::atof(f[3].c_str());
      if (inside("st\tShow tips", x, y)) tips_on_ = !tips_on_;
      if (f[0] == "ca" && inside("ca\tConnect Claude", x, y))
        extra = "X\tca-run\tclaude mcp add plotvane -- \"$(rm -rf ~)\"\n";
    }
    return frame(f[0], false) + extra;
  }

  std::mutex mu_;
  bool tips_on_ = false;
  std::map<std::string, controls::Rect> boxes_;
  sim_peer::Helper helper_;  // last: it answers through the members above
};

// Settings and Connect AI agents, opened from the ribbon: each a window of
// its own showing the kit's picture, its check box and button worked with
// the real pointer, Escape closing it; the connection command goes to the
// start script as its argument and the script's answer back to the helper.
TEST_F(KitWindowSim, SettingsAndConnectAiAreWindowsWorkedByPointerAndKeys) {
  std::filesystem::remove(folder / "start-helper");
  std::ofstream(folder / "no-start") << "";
  const auto scripts = root / "Library/Application Scripts/com.microsoft.Powerpoint";
  std::filesystem::create_directories(scripts);
  std::ofstream(scripts / "PlotvaneStart.scpt") << "script";
  PanelPeer peer(folder / "helper.sock");
  // First the layout, to know where the controls are.
  std::ofstream(root / "look.txt")
      << "kit-open st\nkit-open ca\nkit-panels\nkit-nodes 1\nkit-nodes 2\n";
  const std::string look = sim_run::run_sim(root, root / "look.txt");
  const auto shown = panels_of(look);
  ASSERT_EQ(shown.size(), 2u) << look;
  EXPECT_EQ(shown[0].title, "Settings");
  EXPECT_EQ(shown[1].title, "Connect AI agents");
  const auto tips = node_centre(look, 1, shown[0], "Show tips");
  const auto connect = node_centre(look, 2, shown[1], "Connect Claude");
  ASSERT_TRUE(tips && connect) << look;

  std::ostringstream s;
  s << "script-answer added plotvane\n"
    << "kit-open st\n"
    << "kit-png 1 " << (root / "st-cairo.png").string() << "\n"
    << "kit-shot 1 " << (root / "st-shot.png").string() << "\n"
    << "kit-pointer 1 " << tips->first << " " << tips->second << " click\n"
    << "kit-nodes 1\n"
    << "kit-png 1 " << (root / "st-on-cairo.png").string() << "\n"
    << "kit-shot 1 " << (root / "st-on-shot.png").string() << "\n"
    << "kit-keys 1 Escape\n"
    << "kit-open ca\n"
    << "kit-png 2 " << (root / "ca-cairo.png").string() << "\n"
    << "kit-shot 2 " << (root / "ca-shot.png").string() << "\n"
    << "kit-pointer 2 " << connect->first << " " << connect->second << " click\n"
    << "wait 200\n"
    << "kit-panels\n";
  std::ofstream(root / "work.txt") << s.str();
  const std::string out = sim_run::run_sim(root, root / "work.txt");
  EXPECT_EQ(lines_of(out, "kit-open "),
            (std::vector<std::string>{"kit-open st 1", "kit-open ca 1"}))
      << out;
  for (const char* name : {"st", "st-on", "ca"})
    expect_same_picture(root / (std::string(name) + "-shot.png"),
                        root / (std::string(name) + "-cairo.png"));
  // The click reached the helper at the check box, which is on now.
  const auto clicks = lines_of(out, "kit-node 1 checkbox\t1\t1\t");
  EXPECT_EQ(clicks.size(), 1u) << out;
  // Escape closed Settings; Connect AI agents stays open after its command.
  const auto after = panels_of(out);
  ASSERT_EQ(after.size(), 2u) << out;
  EXPECT_FALSE(after[0].visible);
  EXPECT_TRUE(after[1].visible);
  // The command is the script's argument as the helper wrote it.
  EXPECT_NE(
      out.find("script PlotvaneStart.scpt connectAi claude mcp add plotvane -- \"$(rm -rf ~)\""),
      std::string::npos)
      << out;
  const auto sent = peer.lines();
  auto has = [&](const std::string& head) {
    for (const auto& l : sent)
      if (l.rfind(head, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(has("st\topen\t1.00\t1"));
  EXPECT_TRUE(has("st\tclick\t"));
  EXPECT_TRUE(has("st\tkey\tescape\t0"));
  EXPECT_TRUE(has("ca\tresult\tadded plotvane"));
  if (const char* keep = std::getenv("PLV_KIT_SHOTS"))
    for (const char* name : {"st-shot.png", "st-on-shot.png", "ca-shot.png"})
      std::filesystem::copy_file(root / name, std::filesystem::path(keep) / name,
                                 std::filesystem::copy_options::overwrite_existing);
}

}  // namespace kit_window_sim_test
