// Kit panels in process: the answer readers, the panel's place on screen,
// its round trips over a scripted helper and the real one, its input, its
// picture and accessibility elements, and the actions its answers carry.
#include "plvmac/kit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bridge_env.h"
#include "kit_host.h"
#include "plvmac/bridge.h"
#include "plvmac/plvmac.h"
#include "real_helper.h"
#include "script_host.h"
#include "scripted_peer.h"
#include "web_host.h"

namespace overlay_test {
void set_backing(double scale);
}  // namespace overlay_test

namespace kit_test {

using bridge_env::advance_ms;
using bridge_env::starting;
using bridge_env::vba;
using bridge_env::vba_calls;
using plvmac::platform::Rect;
namespace kit = plvmac::kit;

constexpr const char* kRed = "1,0,0,1";

// A panel 200 x 100 device pixels, its title strip 40 high, a button in
// the strip and a check box below it; the panel is red all over.
std::string frame_answer(const std::string& head = "A\t200\t100\t0\t0\t-1\t40") {
  return head + "\n" + "a\tbutton\t150\t10\t190\t30\tClose\n" +
         "a\tcheck1\t10\t50\t30\t70\tShow tips\n" + "o\trect\t0\t0\t200\t100\t-\t0\t" + kRed +
         "\nT\t0.2\n";
}

// The helper's answer to each request word's second field ("open",
// "paint", "key" ...), and to everything else.
struct Script {
  std::map<std::string, std::string> by_sub;
  std::string other = "X\n";
};

std::function<std::string(const std::string&)> playing(Script& s) {
  return [&s](const std::string& line) {
    const auto f = plvmac::split_at(line, '\t');
    const std::string sub = f.size() > 1 ? f[1] : "";
    if (auto it = s.by_sub.find(sub); it != s.by_sub.end())
      return scripted_peer::framed(it->second);
    return scripted_peer::framed(s.other);
  };
}

std::string events_since(std::size_t from) {
  return bridge_env::slurp("events.jsonl").substr(from);
}

plvmac_event event(int type, double x = 0, double y = 0, int key = 0, unsigned mods = 0) {
  plvmac_event e{};
  e.type = type;
  e.x = x;
  e.y = y;
  e.key = key;
  e.mods = mods;
  return e;
}

class Kit : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_env::home();
    kit::reset();
    kit_host::host() = kit_host::Host{};
    kit_host::host().has_panels = true;
    web_host::host() = web_host::Host{};
    plvmac_set_cb(vba);
    plvmac_run_main_queue();
    vba_calls().clear();
  }
  void TearDown() override {
    kit::reset();
    kit_host::host() = kit_host::Host{};
    plvmac_set_cb(nullptr);
    plvmac_run_main_queue();
  }
  static int input(const plvmac_event& e) { return kit_host::host().input(1, &e); }
  static kit_host::Panel& panel() { return kit_host::host().panels.at(0); }
};

TEST(KitAnswer, HeadAndNodeLinesReadAsTheirFieldsSay) {
  struct Case {
    const char* line;
    bool read;
    double w, h;
    bool animating, close;
    long focus;
  };
  const Case heads[] = {
      {"A\t800\t600\t1\t0\t3\t104", true, 800, 600, true, false, 3},
      {"A\t800\t600\tyes\t1\t-1\t104", true, 800, 600, false, true, -1},
      {"A\t800\t600\t0\t0\tnone\t104\textra", true, 800, 600, false, false, -1},
      {"A\t800\t600\t0\t0\t3", false, 0, 0, false, false, -1},  // six fields
      {"A\twide\t600\t0\t0\t3\t10", false, 0, 0, false, false, -1},
      {"A\t2048\t600\t0\t0\t3\t10", true, 2048, 600, false, false, 3},
      {"A\t2049\t600\t0\t0\t3\t10", false, 0, 0, false, false, -1},  // no panel is that wide
      {"B\t800\t600\t0\t0\t3\t10", false, 0, 0, false, false, -1},
  };
  for (const Case& c : heads) {
    SCOPED_TRACE(c.line);
    const auto h = kit::head_of(c.line);
    ASSERT_EQ(h.has_value(), c.read);
    if (!h) continue;
    EXPECT_EQ(h->width, c.w);
    EXPECT_EQ(h->height, c.h);
    EXPECT_EQ(h->animating, c.animating);
    EXPECT_EQ(h->close, c.close);
    EXPECT_EQ(h->focus, c.focus);
  }

  using Role = kit::Node::Role;
  struct NodeCase {
    const char* line;
    bool read;
    Role role;
    bool enabled;
    std::optional<bool> on;
    const char *label, *value;
  };
  const NodeCase nodes[] = {
      {"a\tbutton\t1\t2\t3\t4\tInsert", true, Role::Button, true, std::nullopt, "Insert", ""},
      {"a\tbuttonoff\t1\t2\t3\t4\tInsert", true, Role::Button, false, std::nullopt, "Insert", ""},
      {"a\tcheck1\t1\t2\t3\t4\tTips", true, Role::CheckBox, true, true, "Tips", ""},
      {"a\tcheck0off\t1\t2\t3\t4\tTips", true, Role::CheckBox, false, false, "Tips", ""},
      {"a\ttab1\t1\t2\t3\t4\tTemplates", true, Role::Radio, true, true, "Templates", ""},
      {"a\ttext\t1\t2\t3\t4\tVersion 2", true, Role::Text, true, std::nullopt, "", "Version 2"},
      {"a\theading\t1\t2\t3\t4\tAccount", true, Role::Text, true, std::nullopt, "Account", ""},
      {"a\tbutton\t1\t2\t3\tInsert", false, Role::Text, true, std::nullopt, "", ""},
      {"a\tbutton\t1\tx\t3\t4\tInsert", false, Role::Text, true, std::nullopt, "", ""},
  };
  for (const NodeCase& c : nodes) {
    SCOPED_TRACE(c.line);
    const auto n = kit::node_of(c.line);
    ASSERT_EQ(n.has_value(), c.read);
    if (!n) continue;
    EXPECT_EQ(n->role, c.role);
    EXPECT_EQ(n->enabled, c.enabled);
    EXPECT_EQ(n->on, c.on);
    EXPECT_EQ(n->label, c.label);
    EXPECT_EQ(n->value, c.value);
  }
}

TEST(KitAnswer, ActionLinesAreFoundOnlyWhereTheyStand) {
  const auto a = kit::answer_of(
      "A\t10\t10\t0\t1\t-1\t0\nI\tbar\nX\tca-run\tclaude mcp add plotvane\nX\tinstall-update");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->inserts, std::vector<std::string>{"bar"});
  EXPECT_EQ(a->ca_runs, std::vector<std::string>{"claude mcp add plotvane"});
  // The last line without its line feed is no install.
  EXPECT_FALSE(a->install_update);
  EXPECT_TRUE(kit::answer_of("A\t10\t10\t0\t0\t-1\t0\nX\tinstall-update\n")->install_update);
  EXPECT_FALSE(kit::answer_of("E\tbad_request\tip: the window is not open\n"));
}

TEST(KitPlace, PanelsStayInsideTheVisibleFrame) {
  const Rect visible{0, 0, 1440, 877};
  struct Case {
    Rect in, out;
  };
  const Case cases[] = {
      {{100, 100, 400, 300}, {100, 100, 400, 300}},    // already inside
      {{1300, 100, 400, 300}, {1016, 100, 400, 300}},  // past the right edge
      {{-50, 100, 400, 300}, {24, 100, 400, 300}},     // left of the left edge
      {{100, 10, 400, 300}, {100, 24, 400, 300}},      // below the bottom
      {{100, 700, 400, 300}, {100, 553, 400, 300}},    // top above the visible top
      {{100, -100, 400, 1000}, {100, 0, 400, 1000}},   // taller than the screen: never below it
      {{1300, 100, 1500, 300}, {24, 100, 1500, 300}},  // wider than the screen: its left edge shows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.in.x << "," << c.in.y << " " << c.in.w << "x" << c.in.h);
    EXPECT_EQ(kit::clamp(c.in, visible), c.out);
  }
  // An empty visible frame leaves the panel where it is.
  EXPECT_EQ(kit::clamp({-50, -50, 10, 10}, {0, 0, 0, 0}), (Rect{-50, -50, 10, 10}));
  EXPECT_EQ(kit::centred(400, 301, {100, 60, 1200, 800}), (Rect{500, 310, 400, 301}));
}

TEST(KitKeys, OnlyTheKeysOfThePanelBecomeKeyLines) {
  const std::pair<int, const char*> keys[] = {
      {48, "key\ttab\t0"},    {36, "key\tenter\t0"}, {76, "key\tenter\t0"}, {49, "key\tspace\t0"},
      {53, "key\tescape\t0"}, {126, "key\tup\t0"},   {125, "key\tdown\t0"},
  };
  for (const auto& [code, line] : keys) EXPECT_EQ(kit::key_line(code, 0).value_or("-"), line);
  EXPECT_EQ(kit::key_line(48, PLVMAC_SHIFT).value_or("-"), "key\ttab\t1");
  EXPECT_EQ(kit::key_line(0, 0), std::nullopt);    // "a"
  EXPECT_EQ(kit::key_line(123, 0), std::nullopt);  // left arrow
}

TEST(KitConnect, ACommandsOutcomeBecomesResultOrFail) {
  struct Case {
    std::vector<std::string> fields;
    int code;
    const char* line;
  };
  const Case cases[] = {
      {{"added", "3 clients"}, 0, "result\tadded\t3 clients"},
      {{"line one\nline two"}, 0, "result\tline one line two"},
      {{"0"}, 0, "fail\tclaude add\tPlotvaneStart.scpt did not run"},
      {{""}, 0, "fail\tclaude add\tPlotvaneStart.scpt did not run"},
      {{"ERR no such client"}, 0, "fail\tclaude add\tno such client"},
      {{"0"}, -1, "fail\tclaude add\tscript error -1"},
      {{"ERR denied"}, -1743, "fail\tclaude add\tdenied"},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::ca_reply("claude add", c.fields, c.code), c.line);
}

TEST_F(Kit, OpeningPlacesDrawsAndShowsThePanel) {
  Script s;
  s.by_sub["open"] = s.by_sub["paint"] = frame_answer();
  scripted_peer::ScriptedPeer peer(playing(s));
  const std::size_t from = bridge_env::slurp("events.jsonl").size();
  ASSERT_EQ(plvmac_settings(), 1);
  const auto lines = starting(peer.lines(), "st\t");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "st\topen\t1.00\t1");
  EXPECT_EQ(lines[1], "st\tpaint");
  kit_host::Panel& p = panel();
  EXPECT_EQ(p.title, "Settings");
  EXPECT_TRUE(p.visible);
  // 200 x 100 device pixels at scale 1, centred on the document window
  // (100, 100, 1200 x 800).
  EXPECT_EQ(p.frame, (std::vector<double>{600, 450, 200, 100}));
  ASSERT_EQ(p.width, 200);
  ASSERT_EQ(p.height, 100);
  EXPECT_EQ(p.px[50 * 200 + 100], 0xFFFF0000u) << "the answer's red rectangle";
  // The controls in screen points: the button at the panel's top right.
  EXPECT_EQ(p.nodes,
            "button\t1\t\t750\t520\t40\t20\tClose\n"
            "checkbox\t1\t1\t610\t480\t20\t20\tShow tips\n");
  const std::string trace = bridge_env::slurp("kit-st.txt");
  EXPECT_EQ(trace,
            "frame {{600, 450}, {200, 100}}\nfocus -1\n"
            "AXButton\t770\t347\tClose\n"
            "AXCheckBox\t620\t387\tShow tips\t1\n");
  const std::string log = events_since(from);
  EXPECT_NE(log.find("\"ev\":\"kit_window_open\",\"verb\":\"st\",\"frame\":\"600 450 200 100\""),
            std::string::npos)
      << log;
}

TEST_F(Kit, WithoutAnswerTheFirstOpeningShowsNothingAndAReopeningTheLastPicture) {
  Script s;
  s.by_sub["open"] = "E\tnot_available\tthe native windows are not available in this build\n";
  {
    scripted_peer::ScriptedPeer peer(playing(s));
    const std::size_t from = bridge_env::slurp("events.jsonl").size();
    EXPECT_EQ(plvmac_connect_ai(), -2);
    EXPECT_FALSE(panel().visible);
    EXPECT_NE(events_since(from).find(
                  "\"ev\":\"kit_window\",\"verb\":\"ca\",\"line\":\"E not_available the native"),
              std::string::npos)
        << events_since(from);
    s.by_sub["open"] = s.by_sub["paint"] = frame_answer();
    EXPECT_EQ(plvmac_connect_ai(), 1);
    EXPECT_TRUE(panel().visible);
    kit::close("ca");
    EXPECT_FALSE(panel().visible);
  }
  // The helper is gone: the panel comes back with its last picture.
  bridge_env::put("no-start", "");
  plvmac::close_request_socket();
  EXPECT_EQ(plvmac_connect_ai(), 1);
  EXPECT_TRUE(panel().visible);
  EXPECT_EQ(kit_host::host().panels.size(), 1u) << "one panel per verb";
  bridge_env::remove("no-start");
}

TEST_F(Kit, AnAnswerOfANewSizeResizesAtTheTopEdgeAndStaysOnScreen) {
  Script s;
  s.by_sub["open"] = s.by_sub["paint"] = frame_answer();
  scripted_peer::ScriptedPeer peer(playing(s));
  ASSERT_EQ(plvmac_settings(), 1);
  const std::size_t sets = panel().frames_set.size();
  // Half a point more is no change.
  s.by_sub["key"] = frame_answer("A\t200.5\t100.5\t0\t0\t-1\t40");
  ASSERT_EQ(plvmac_test_kit("st", "key\tdown\t0"), 1);
  EXPECT_EQ(panel().frames_set.size(), sets);
  // Taller by 500: kept at its top edge (550) it would reach below the
  // screen, so it moves up to 24 points above the screen's bottom.
  s.by_sub["key"] = frame_answer("A\t200\t600\t0\t0\t1\t40");
  ASSERT_EQ(plvmac_test_kit("st", "key\tdown\t0"), 1);
  EXPECT_EQ(panel().frame, (std::vector<double>{600, 24, 200, 600}));
  EXPECT_EQ(panel().height, 600);
  // The controls were placed by the new frame, the focus posted once.
  EXPECT_NE(panel().nodes.find("button\t1\t\t750\t594\t40\t20\tClose"), std::string::npos)
      << panel().nodes;
  EXPECT_EQ(panel().focus, 1);
  EXPECT_EQ(panel().focus_posts, 1);
  // Taller than the screen: moved to the screen's bottom, never below it.
  s.by_sub["key"] = frame_answer("A\t200\t1000\t0\t0\t1\t40");
  ASSERT_EQ(plvmac_test_kit("st", "key\tdown\t0"), 1);
  EXPECT_EQ(panel().frame, (std::vector<double>{600, 0, 200, 1000}));
}

TEST_F(Kit, PointerAndKeysReachTheHelperAsTheirLines) {
  Script s;
  s.by_sub["open"] = s.by_sub["paint"] = frame_answer();
  s.by_sub["move"] = s.by_sub["click"] = s.by_sub["key"] = s.by_sub["press"] = frame_answer();
  scripted_peer::ScriptedPeer peer(playing(s));
  ASSERT_EQ(plvmac_settings(), 1);
  const std::size_t before = starting(peer.lines(), "st\t").size();
  EXPECT_EQ(input(event(PLVMAC_MOUSE_MOVED, 12.25, 30.5)), 1);
  EXPECT_EQ(input(event(PLVMAC_MOUSE_EXITED)), 1);
  // A press in the title strip on the button: no drag; the release clicks.
  EXPECT_EQ(input(event(PLVMAC_LEFT_DOWN, 160, 20)), 1);
  EXPECT_EQ(panel().drags, 0);
  EXPECT_EQ(input(event(PLVMAC_LEFT_UP, 160, 20)), 1);
  // Elsewhere in the strip the panel is dragged; below it nothing happens.
  EXPECT_EQ(input(event(PLVMAC_LEFT_DOWN, 60, 20)), 1);
  EXPECT_EQ(input(event(PLVMAC_LEFT_DOWN, 60, 60)), 1);
  EXPECT_EQ(panel().drags, 1);
  EXPECT_EQ(input(event(PLVMAC_KEY_DOWN, 0, 0, 76)), 1);
  EXPECT_EQ(input(event(PLVMAC_KEY_DOWN, 0, 0, 48, PLVMAC_SHIFT)), 1);
  EXPECT_EQ(input(event(PLVMAC_KEY_DOWN, 0, 0, 0)), 0) << "other keys go on";
  EXPECT_EQ(input(event(PLVMAC_KIT_CANCEL)), 1);
  EXPECT_EQ(input(event(PLVMAC_KIT_PRESS, 0, 0, 1)), 1);
  const auto all = starting(peer.lines(), "st\t");
  const std::vector<std::string> sent(all.begin() + static_cast<long>(before), all.end());
  EXPECT_EQ(sent,
            (std::vector<std::string>{"st\tmove\t12.2\t30.5", "st\tmove\t-1\t-1",
                                      "st\tclick\t160.0\t20.0", "st\tkey\tenter\t0",
                                      "st\tkey\ttab\t1", "st\tkey\tescape\t0", "st\tpress\t1"}));
}

TEST_F(Kit, OnARetinaScreenTheHelperSpeaksDevicePixels) {
  overlay_test::set_backing(2);
  Script s;
  s.by_sub["open"] = s.by_sub["paint"] = s.by_sub["move"] = frame_answer();
  scripted_peer::ScriptedPeer peer(playing(s));
  ASSERT_EQ(plvmac_settings(), 1);
  EXPECT_EQ(starting(peer.lines(), "st\topen\t").at(0), "st\topen\t2.00\t1");
  // 200 x 100 device pixels are 100 x 50 points, drawn at full resolution.
  EXPECT_EQ(panel().frame, (std::vector<double>{650, 475, 100, 50}));
  EXPECT_EQ(panel().width, 200);
  EXPECT_EQ(panel().height, 100);
  EXPECT_NE(panel().nodes.find("button\t1\t\t725\t510\t20\t10\tClose"), std::string::npos)
      << panel().nodes;
  EXPECT_EQ(input(event(PLVMAC_MOUSE_MOVED, 12.25, 30.5)), 1);
  EXPECT_EQ(starting(peer.lines(), "st\tmove\t"), std::vector<std::string>{"st\tmove\t24.5\t61.0"});
  // The title strip is 40 device pixels: 20 points.
  EXPECT_EQ(input(event(PLVMAC_LEFT_DOWN, 5, 19)), 1);
  EXPECT_EQ(input(event(PLVMAC_LEFT_DOWN, 5, 21)), 1);
  EXPECT_EQ(panel().drags, 1);
  overlay_test::set_backing(1);
}

TEST_F(Kit, ClosingWithAnInsertAsksTheVbaForTheChart) {
  Script s;
  s.by_sub["open"] = s.by_sub["paint"] = frame_answer();
  s.by_sub["key"] = frame_answer() + "I\tbar\n";  // not closing: nothing inserted
  s.by_sub["click"] = "A\t200\t100\t0\t1\t-1\t40\nI\tline\nT\t0.1\n";
  s.by_sub["new"] = "E\tbad_request\tnot here\n";
  scripted_peer::ScriptedPeer peer(playing(s));
  const std::size_t from = bridge_env::slurp("events.jsonl").size();
  ASSERT_EQ(plvmac_settings(), 1);
  ASSERT_EQ(plvmac_test_kit("st", "key\tenter\t0"), 1);
  plvmac_run_main_queue();
  EXPECT_TRUE(vba_calls().empty());
  EXPECT_TRUE(panel().visible);
  ASSERT_EQ(plvmac_test_kit("st", "click\t10\t10"), 1);
  EXPECT_FALSE(panel().visible);
  EXPECT_TRUE(vba_calls().empty()) << "queued, after the round trip";
  plvmac_run_main_queue();
  EXPECT_EQ(vba_calls(), (std::vector<std::pair<long long, long long>>{{21, 0}}));
  // The VBA's insert then sends the chosen type.
  (void)plvmac_insert(960, 540);
  const auto news = starting(peer.lines(), "new\t");
  ASSERT_EQ(news.size(), 1u);
  EXPECT_EQ(news[0], "new\t960.000\t540.000\tline");
  EXPECT_NE(events_since(from).find("\"ev\":\"kit_window_close\",\"verb\":\"st\""),
            std::string::npos);
  EXPECT_EQ(plvmac_test_kit("st", "paint"), -2) << "a closed panel takes no lines";
  EXPECT_EQ(plvmac_test_kit("ip", "paint"), -2) << "never opened";
}

TEST_F(Kit, InstallAndAnimationFollowTheAnswer) {
  Script s;
  s.by_sub["open"] = s.by_sub["paint"] = frame_answer();
  s.by_sub["key"] = frame_answer("A\t200\t100\t1\t0\t-1\t40") + "X\tinstall-update\n";
  scripted_peer::ScriptedPeer peer(playing(s));
  ASSERT_EQ(plvmac_settings(), 1);
  ASSERT_EQ(plvmac_test_kit("st", "key\tenter\t0"), 1);
  EXPECT_TRUE(kit::status("st")->animating);
  plvmac_run_main_queue();
  EXPECT_EQ(vba_calls(), (std::vector<std::pair<long long, long long>>{{20, 0}}));
  auto paints = [&] { return starting(peer.lines(), "st\tpaint").size(); };
  const std::size_t before = paints();
  // The timer repaints every 30 ms while the answers say so; a still
  // answer stops it.
  s.by_sub["paint"] = frame_answer("A\t200\t100\t1\t0\t-1\t40");
  advance_ms(31);
  const std::size_t animated = paints();
  EXPECT_GT(animated, before);
  advance_ms(31);
  EXPECT_GT(paints(), animated);
  s.by_sub["paint"] = frame_answer();
  advance_ms(31);
  EXPECT_FALSE(kit::status("st")->animating);
  const std::size_t stopped = paints();
  advance_ms(100);
  EXPECT_EQ(paints(), stopped);
}

TEST_F(Kit, AConnectionCommandIsTheScriptsArgumentAndItsOutcomeGoesBack) {
  const std::string folder =
      plvmac::user_home() + "/Library/Application Scripts/com.microsoft.Powerpoint";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/PlotvaneStart.scpt") << "script";
  scripts_test::host_calls().clear();
  scripts_test::host_code() = 0;
  const std::string command = "claude mcp add plotvane; rm -rf \"$HOME\" $(reboot)";
  Script s;
  s.by_sub["open"] = s.by_sub["paint"] = frame_answer();
  s.by_sub["click"] = frame_answer() + "X\tca-run\t" + command + "\n";
  s.by_sub["fail"] = s.by_sub["result"] = frame_answer();
  scripted_peer::ScriptedPeer peer(playing(s));
  ASSERT_EQ(plvmac_connect_ai(), 1);
  for (const char* answer : {"0", "added\tclaude"}) {
    SCOPED_TRACE(answer);
    scripts_test::host_answer() = answer;
    ASSERT_EQ(plvmac_test_kit("ca", "click\t20\t60"), 1);
    plvmac_run_main_queue();  // the script's completion
    advance_ms(2);            // its outcome to the helper, a turn later
  }
  ASSERT_EQ(scripts_test::host_calls().size(), 2u);
  EXPECT_EQ(scripts_test::host_calls()[0].path, folder + "/PlotvaneStart.scpt");
  EXPECT_EQ(scripts_test::host_calls()[0].handler, "connectAi");
  EXPECT_EQ(scripts_test::host_calls()[0].argument, command) << "unchanged data";
  EXPECT_EQ(starting(peer.lines(), "ca\tfail\t"),
            std::vector<std::string>{"ca\tfail\t" + command + "\tPlotvaneStart.scpt did not run"});
  EXPECT_EQ(starting(peer.lines(), "ca\tresult\t"),
            std::vector<std::string>{"ca\tresult\tadded\tclaude"});

  // Without the script every command fails at once; a helper that answers
  // each failure with the command again gets one failure a turn, and the
  // host's queue runs dry in between.
  std::filesystem::remove_all(folder);
  s.by_sub["click"] = s.by_sub["fail"] = frame_answer() + "X\tca-run\tagain\n";
  auto fails = [&] { return starting(peer.lines(), "ca\tfail\tagain\t").size(); };
  ASSERT_EQ(plvmac_test_kit("ca", "click\t20\t60"), 1);
  plvmac_run_main_queue();
  for (std::size_t turn = 1; turn <= 3; ++turn) {
    advance_ms(2);
    EXPECT_EQ(fails(), turn);
  }
  EXPECT_EQ(starting(peer.lines(), "ca\tfail\tagain\tscript error -1").size(), fails());
}

TEST_F(Kit, AHostWithoutPanelsShowsNone) {
  kit_host::host().has_panels = false;
  const std::size_t from = bridge_env::slurp("events.jsonl").size();
  EXPECT_EQ(plvmac_settings(), -2);
  EXPECT_NE(events_since(from).find("\"ev\":\"kit_window_none\",\"verb\":\"st\""),
            std::string::npos);
  EXPECT_FALSE(kit::status("st"));
}

// The native "New chart" picker against the real helper: opened, a key, a
// click on a chart type, the VBA's insert of that type.
TEST_F(Kit, TheNativePickerInsertsTheChartTypeClicked) {
  const int pid = real_helper::start();
  ASSERT_GT(pid, 0);
  web_host::host().has_view = false;  // a PowerPoint without a web view
  // The helper's first picker warms its fonts and pictures, which a loaded
  // machine can take past the bridge's limit: the panel then shows nothing
  // (-2) and the next press asks again, as a user's would.
  int opened = -2;
  for (int tries = 0; tries < 40 && opened != 1; ++tries) opened = plvmac_insert_from();
  ASSERT_EQ(opened, 1);
  auto st = kit::status("ip");
  ASSERT_TRUE(st && st->visible);
  EXPECT_GT(st->ops, 10u);
  EXPECT_EQ(panel().title, "New chart");
  EXPECT_EQ(panel().width, 640) << "the picker is 640 points wide";
  ASSERT_EQ(plvmac_test_kit("ip", "key\ttab\t0"), 1);
  EXPECT_NE(kit::status("ip")->focus, -1) << "Tab focuses a control";
  // The first chart type's button, by its node.
  const kit::Node* type = nullptr;
  st = kit::status("ip");
  for (const auto& n : st->nodes)
    if (n.role == kit::Node::Role::Button && n.label.rfind("Insert ", 0) == 0) {
      type = &n;
      break;
    }
  ASSERT_NE(type, nullptr);
  const double x = (type->x0 + type->x1) / 2 / st->scale, y = (type->y0 + type->y1) / 2 / st->scale;
  EXPECT_EQ(input(event(PLVMAC_LEFT_DOWN, x, y)), 1);
  EXPECT_EQ(input(event(PLVMAC_LEFT_UP, x, y)), 1);
  EXPECT_FALSE(panel().visible);
  plvmac_run_main_queue();
  ASSERT_EQ(vba_calls(), (std::vector<std::pair<long long, long long>>{{21, 0}}));
  EXPECT_EQ(plvmac_insert(960, 540), 1);
  const std::string write = bridge_env::slurp("write.txt");
  EXPECT_FALSE(write.empty());
  real_helper::stop(pid);
}

}  // namespace kit_test
