// The overlay in process: the answer applier's lines, the event router's
// requests and the cursor, over a test host table and a scripted helper.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bridge_env.h"
#include "event_formats.h"
#include "kit_host.h"
#include "plv_json/json.h"
#include "plvmac/bridge.h"
#include "plvmac/excel.h"
#include "plvmac/overlay.h"
#include "plvmac/plvmac.h"
#include "scripted_peer.h"
#include "text_host.h"
#include "undo_host.h"
#include "web_host.h"

namespace overlay_test {

// The host: a window with a slide view only while a test switches it on,
// so the other tests of this program see a PowerPoint without one.
struct FakeHost {
  bool view = false;
  double backing = 1;
  bool left_down = false;
  std::vector<std::string> cursors;
  std::vector<std::string> tips;
  long displays = 0;
  bool contrast = false;
  double colours[20] = {};
  // The window lookup throws, as AppKit may inside PowerPoint.
  bool window_throws = false;
  // The frontmost application's bundle identifier; empty: the host cannot tell.
  std::string front = "com.microsoft.Powerpoint";
};
FakeHost& fake() {
  static FakeHost f;
  return f;
}

// Other suites of this program bind the document window through this.
void show_view(bool on) { fake().view = on; }
// And hold the left mouse button down, or let it go.
void hold_left(bool down) { fake().left_down = down; }
// And set the backing scale of its window.
void set_backing(double scale) { fake().backing = scale; }

const plvmac_host* table() {
  static const plvmac_host t = [] {
    plvmac_host h{};
    h.document_window = [] {
      if (fake().window_throws) throw std::runtime_error("window list unavailable");
      return fake().view ? 1 : 0;
    };
    h.slide_view = [](double f[4]) {
      f[0] = 0;
      f[1] = 0;
      f[2] = 1200;
      f[3] = 800;
      return fake().view ? 1 : 0;
    };
    h.slide_layers = [](double* r, int* hidden, int max) {
      // The pasteboard, a 49-point strip smaller than anything, a hidden
      // layer, and the slide (120, 130) to (1080, 670).
      const double all[4][4] = {
          {0, 0, 1200, 800}, {130, 140, 49, 20}, {200, 200, 60, 60}, {120, 130, 960, 540}};
      const int hid[4] = {0, 0, 1, 0};
      int n = 0;
      for (; n < 4 && n < max && fake().view; ++n) {
        for (int k = 0; k < 4; ++k) r[n * 4 + k] = all[n][k];
        hidden[n] = hid[n];
      }
      return n;
    };
    h.backing_scale = [] { return fake().backing; };
    h.left_button_down = [] { return fake().left_down ? 1 : 0; };
    h.overlay_display = [](const std::uint32_t*, int, int) { ++fake().displays; };
    h.set_cursor = [](const char* name) { fake().cursors.push_back(name ? name : "(own)"); };
    h.show_tip = [](const char* text, double, double) {
      fake().tips.push_back(text ? text : "(hidden)");
    };
    h.run_macro = [](const char* name, int wait, double) -> long {
      undo_host::host().macros.push_back(std::string(name) + (wait ? " wait" : " send"));
      return wait ? undo_host::host().wait_result : undo_host::host().send_result;
    };
    h.main_menu = [](char* out, unsigned long cap) -> unsigned long {
      if (undo_host::host().menu_throws) throw std::runtime_error("menu unavailable");
      const std::string& m = undo_host::host().menu;
      const unsigned long n = std::min<unsigned long>(m.size(), cap - 1);
      m.copy(out, n);
      out[n] = '\0';
      return n;
    };
    h.accessibility_labels = [](double, double, char* out, unsigned long cap) -> unsigned long {
      const std::string& l = undo_host::host().labels;
      const unsigned long n = std::min<unsigned long>(l.size(), cap - 1);
      l.copy(out, n);
      out[n] = '\0';
      return n;
    };
    h.key_window = [] { return undo_host::host().key_window; };
    h.perform_menu_item = [](int index) {
      undo_host::host().performed.push_back(index);
      if (undo_host::host().on_perform) undo_host::host().on_perform(index);
      return 1;
    };
    h.web_create = [](double, double, const char*, void (*serve)(long, const char*),
                      void (*message)(const char*, const char*)) {
      auto& w = web_host::host();
      if (!w.has_view) return 0;
      ++w.creates;
      w.serve = serve;
      w.message = message;
      return 1;
    };
    h.web_load = [](const char* url) { web_host::host().loads.push_back(url); };
    h.web_eval = [](const char* script, void (*done)(const char*, const char*)) {
      auto& w = web_host::host();
      w.scripts.push_back(script);
      if (done) done(w.result ? w.result->c_str() : nullptr, w.error ? w.error->c_str() : nullptr);
    };
    h.web_answer = [](long task, int status, const char* type, const char* body,
                      unsigned long length) {
      web_host::host().answers.push_back({task, status, type, std::string(body, length)});
    };
    h.web_show = [](const double f[4]) {
      web_host::host().shown.push_back({f[0], f[1], f[2], f[3]});
      web_host::host().visible = true;
    };
    h.web_hide = [] {
      ++web_host::host().hides;
      web_host::host().visible = false;
    };
    h.web_visible = [] { return web_host::host().visible ? 1 : 0; };
    h.web_drag = [] { ++web_host::host().drags; };
    h.window_frame = [](double f[4]) {
      const auto& r = web_host::host().window;
      for (std::size_t i = 0; i < r.size() && i < 4; ++i) f[i] = r[i];
      return r.size() == 4 ? 1 : 0;
    };
    h.visible_frame = [](double f[4]) {
      const auto& r = web_host::host().visible_frame;
      for (std::size_t i = 0; i < r.size() && i < 4; ++i) f[i] = r[i];
      return r.size() == 4 ? 1 : 0;
    };
    h.open_url = [](const char* url) {
      web_host::host().opened.push_back(url);
      return 1;
    };
    h.ask_text = [](long id, const char* title, const char* prompt, const char* text,
                    const double frame[4], const double label[4], const double field[4],
                    const double ok[4], const double cancel[4],
                    void (*answer)(long, int, const char*)) {
      auto& t = text_host::host();
      if (!t.has_prompts) return 0;
      t.shown.push_back({id,
                         title,
                         prompt,
                         text,
                         {frame, frame + 4},
                         {label, label + 4},
                         {field, field + 4},
                         {ok, ok + 4},
                         {cancel, cancel + 4}});
      t.answer = answer;
      return 1;
    };
    h.ask_close = [](long id) { text_host::host().closed.push_back(id); };
    h.contrast_colours = [](double rgba[20]) {
      for (int i = 0; i < 20; ++i) rgba[i] = fake().colours[i];
      return fake().contrast ? 1 : 0;
    };
    kit_host::install(h);
    return h;
  }();
  return &t;
}

std::vector<std::pair<long long, long long>>& calls() {
  static std::vector<std::pair<long long, long long>> c;
  return c;
}
long long record(long long op, long long arg) {
  calls().emplace_back(op, arg);
  return 1;
}

using Replies = std::map<std::string, std::string>;

// Answers by the request's first field; "X" for the rest.
std::function<std::string(const std::string&)> by_name(Replies replies) {
  return [replies](const std::string& line) {
    const std::string name = line.substr(0, line.find('\t'));
    auto it = replies.find(name);
    return scripted_peer::framed(it == replies.end() ? "X\n" : it->second);
  };
}

std::vector<std::string> named(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

constexpr const char* kSelected = "s\t1\tc1\t4\t1\t100.000\t50.000\t400.000\t300.000\tframe\n";
constexpr const char* kRect = "o\trect\t10.0\t10.0\t20.0\t30.0\t0.000,0.000,0.000,1.000\t2\t-\n";

class Overlay : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_env::home();
    fake() = FakeHost{};
    fake().view = true;
    plvmac::reset_overlay();
    plvmac::ov().slide_width = 960;
    plvmac::state().id.clear();
    plvmac::state().version.clear();
    plvmac::state().enabled = 1;
    plvmac::state().stale = false;
    plvmac_set_cb(record);
    plvmac_run_main_queue();
    calls().clear();
  }
  void TearDown() override {
    plvmac_set_cb(nullptr);
    plvmac_run_main_queue();
    plvmac::reset_overlay();
    plvmac::state().id.clear();
    plvmac::state().enabled = -1;
    fake().view = false;
  }
  static plvmac_event at(int type, double wx, double wy, unsigned mods = 0, int clicks = 1) {
    plvmac_event e{};
    e.type = type;
    e.window = 1;
    e.x = wx;
    e.y = wy;
    e.mods = mods;
    e.clicks = clicks;
    return e;
  }
  static plvmac_event key(int code, unsigned mods = 0) {
    plvmac_event e{};
    e.type = PLVMAC_KEY_DOWN;
    e.window = 1;
    e.key = code;
    e.mods = mods;
    return e;
  }
  // A selected chart c1 with its frame at slide (100, 50) 400 x 300.
  void select_c1() { plvmac::ov_answer(std::string(kRect) + kSelected, "shared", 0); }
};

TEST_F(Overlay, TheSlideIsTheSmallestVisibleLayerAtLeastFiftyPointsWide) {
  EXPECT_EQ(plvmac::slide_rect(), (plvmac::platform::Rect{120, 130, 960, 540}));
  fake().view = false;
  EXPECT_EQ(plvmac::slide_rect(), plvmac::platform::Rect{});
}

TEST_F(Overlay, ErrorsAndMissingAnswersLeaveNoOpsDrawn) {
  scripted_peer::ScriptedPeer peer(by_name({}));
  for (const std::optional<std::string>& a :
       {std::optional<std::string>("E\tbroken"), std::optional<std::string>()}) {
    select_c1();
    ASSERT_TRUE(plvmac::ov().ops);
    plvmac::ov_answer(a, "shared", 0);
    EXPECT_FALSE(plvmac::ov().ops) << a.value_or("none");
  }
}

TEST_F(Overlay, StateLinesSetTheSelectionAndChartTxt) {
  select_c1();
  const auto& o = plvmac::ov();
  EXPECT_TRUE(o.sel);
  EXPECT_EQ(plvmac::state().id, "c1");
  EXPECT_EQ(plvmac::state().version, "4");
  EXPECT_EQ(o.frame, (plvmac::platform::Rect{100, 50, 400, 300}));
  EXPECT_EQ(o.sel_ids, "frame");
  EXPECT_EQ(bridge_env::slurp("chart.txt"), "c1");
  // An id of "-" keeps the chart, its version and frame, but not the
  // selected flag and ids.
  plvmac::ov_answer(std::string("s\t0\t-\t9\t0\t1\t2\t3\t4\t-\tparts\t1\n"), "shared", 0);
  EXPECT_FALSE(o.sel);
  EXPECT_EQ(plvmac::state().id, "c1");
  EXPECT_EQ(plvmac::state().version, "4");
  EXPECT_EQ(o.frame, (plvmac::platform::Rect{100, 50, 400, 300}));
  EXPECT_FALSE(o.sel_ids);
  EXPECT_EQ(o.parts, "parts");
  EXPECT_TRUE(o.missed);
  EXPECT_EQ(bridge_env::slurp("chart.txt"), "");
  // Nine fields are not a state line.
  plvmac::ov_answer(std::string("s\t1\tc2\t1\t1\t0\t0\t1\t1\n"), "shared", 0);
  EXPECT_EQ(plvmac::state().id, "c1");
}

TEST_F(Overlay, TheCardIsRebuiltOnlyWhenAControlChanged) {
  const std::string a = "C\tbold\tBold\twrite\t\t\t20.0\t40.0\t60.0\t80.0\tMake bold\n";
  const std::string full =
      "C\tsize\tSize\tchoose\t1\t8\x1f"
      "10\t0.0\t0.0\t10.0\t10.0\t\tcombo\t0\t-\tSize 10\t1\n";
  plvmac::ov_answer(a + full, "shared", 0);
  const auto& card = plvmac::ov().card;
  ASSERT_EQ(card.size(), 2u);
  EXPECT_EQ(plvmac::ov().card_builds, 1);
  // Eleven fields: a tip, and the defaults for the rest.
  EXPECT_EQ(card[0].tip, "Make bold");
  EXPECT_EQ(card[0].role, "button");
  EXPECT_EQ(card[0].enabled, "1");
  EXPECT_EQ(card[0].pressed, "-");
  EXPECT_EQ(card[0].name, "Bold");
  EXPECT_EQ(card[0].focused, "0");
  // Pixels (20, 40) to (60, 80) at backing 1 in an 800-point-high view.
  EXPECT_EQ(card[0].rect, (plvmac::platform::Rect{20, 720, 40, 40}));
  EXPECT_EQ(card[0].px, "20.0\t40.0\t60.0\t80.0");
  EXPECT_EQ(card[1].options, (std::vector<std::string>{"8", "10"}));
  EXPECT_EQ(card[1].role, "combo");
  EXPECT_EQ(card[1].enabled, "0");
  plvmac::ov_answer(a + full, "shared", 0);
  EXPECT_EQ(plvmac::ov().card_builds, 1);
  plvmac::ov_answer("C\tbold\tBold\twrite\t\t\t20.0\t40.0\t60.0\t80.0\tBold text\n" + full,
                    "shared", 0);
  EXPECT_EQ(plvmac::ov().card_builds, 2);
  EXPECT_EQ(card[0].tip, "Bold text");
  // Fewer than ten fields: no control.
  EXPECT_FALSE(plvmac::card_button("C\ta\tb\tc\td\te\t1\t2\t3"));
}

TEST_F(Overlay, TimersAreScheduledReplacedAndCancelled) {
  scripted_peer::ScriptedPeer peer(by_name(
      {{"ot", "o\tcircle\t4\t6\t2.5\t1.000,0.000,0.000,1.000\t0.000,0.000,0.000,1.000\t1\n"}}));
  plvmac::ov_answer(std::string("q\t40\t60000\nq\t41\t0.5\n"), "shared", 0);
  EXPECT_EQ(plvmac::ov().timers.size(), 2u);
  plvmac::ov_answer(std::string("q\t40\t-\n"), "shared", 0);
  EXPECT_EQ(plvmac::ov().timers.count("40"), 0u);
  // 0.5 ms runs after 1 ms.
  for (int i = 0; i < 100 && plvmac::ov().timers.count("41"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    plvmac_run_main_queue();
  }
  EXPECT_EQ(named(peer.lines(), "ot"), std::vector<std::string>{"ot\t41"});
  ASSERT_TRUE(plvmac::ov().ops);
  EXPECT_EQ(plvmac::ov().ops->size(), 1u);
  // A short line is no timer.
  plvmac::ov_answer(std::string("q\t42\n"), "shared", 0);
  EXPECT_TRUE(plvmac::ov().timers.empty());
}

TEST_F(Overlay, AKeyResultBeforeAWholeWriteCommitsTheWrite) {
  scripted_peer::ScriptedPeer peer(by_name({}));
  bridge_env::remove("write.txt");
  plvmac::ov_answer(std::string("k\t1\nR\tbold\nD\tdoc\nI\tc1\nV\t5\nM\tfull\n"), "shared_key", 0);
  EXPECT_EQ(bridge_env::slurp("write.txt"), "D\tdoc\nI\tc1\nV\t5\nM\tfull\n");
  plvmac_run_main_queue();
  ASSERT_FALSE(calls().empty());
  EXPECT_EQ(calls()[0].first, 1);
}

TEST_F(Overlay, AFrameMoveGoesToFrameTxtAndNeverCommitsAWriteOfTheSameAnswer) {
  scripted_peer::ScriptedPeer peer(by_name({}));
  bridge_env::remove("write.txt");
  plvmac::ov_answer(
      std::string(
          "F\tmove\tc1\t1.000\t2.000\t3.000\t4.000\nF\tsize\tc1\nD\tdoc\nI\tc1\nV\t5\nM\tfull\n"),
      "shared", 0);
  EXPECT_EQ(bridge_env::slurp("frame.txt"),
            "F\tmove\tc1\t1.000\t2.000\t3.000\t4.000\nF\tsize\tc1\n");
  EXPECT_FALSE(std::filesystem::exists(plvmac::path_of("write.txt")));
  plvmac_run_main_queue();
  ASSERT_FALSE(calls().empty());
  EXPECT_EQ(calls()[0], (std::pair<long long, long long>{5, 0}));
}

TEST_F(Overlay, AGapLineGoesToGapTxtAndOperationFifteen) {
  scripted_peer::ScriptedPeer peer(by_name({}));
  plvmac::ov_answer(std::string("L\tgap\t1 3\t0.000,0.000,10.000,10.000 5.000,5.000,1.000,1.000\n"),
                    "shared", 0);
  EXPECT_EQ(bridge_env::slurp("gap.txt"),
            "L\tgap\t1 3\t0.000,0.000,10.000,10.000 5.000,5.000,1.000,1.000\n");
  plvmac_run_main_queue();
  ASSERT_FALSE(calls().empty());
  EXPECT_EQ(calls()[0].first, 15);
}

TEST_F(Overlay, CursorsAreSetOnceAndGivenBack) {
  plvmac::ov_answer(std::string("z\thand\n"), "shared", 0);
  plvmac::ov_answer(std::string("z\thand\n"), "shared", 0);
  plvmac::ov_answer(std::string("z\tarrow\n"), "shared", 0);
  plvmac::ov_answer(std::string("z\tsomething-new\n"), "shared", 0);
  EXPECT_EQ(fake().cursors, (std::vector<std::string>{"hand", "(own)", "something-new"}));
}

TEST_F(Overlay, ADragSendsPixelsAndBitsAndTakesThePointer) {
  scripted_peer::ScriptedPeer peer(by_name({{"od", std::string("e\t1\nc\t1\n") + kRect + kSelected},
                                            {"om", std::string(kRect) + kSelected},
                                            {"ou", std::string("c\t0\n") + kRect + kSelected}}));
  select_c1();
  fake().backing = 2;
  // Window (420, 470) is overlay pixel (840, 660) at backing 2.
  fake().left_down = true;
  EXPECT_FALSE(plvmac::on_event(at(PLVMAC_LEFT_DOWN, 420, 470, PLVMAC_CONTROL)));
  EXPECT_FALSE(
      plvmac::on_event(at(PLVMAC_LEFT_DRAGGED, 421.6, 468.2, PLVMAC_COMMAND | PLVMAC_OPTION)));
  fake().left_down = false;
  EXPECT_FALSE(plvmac::on_event(at(PLVMAC_LEFT_UP, 421, 469, PLVMAC_CONTROL)));
  EXPECT_TRUE(plvmac::on_event(at(PLVMAC_MOUSE_MOVED, 10, 10)));
  const auto lines = peer.lines();
  // Control is no pointer bit on a left press, 4 on the others.
  EXPECT_EQ(named(lines, "od"), std::vector<std::string>{"od\t840\t660\t0"});
  EXPECT_EQ(named(lines, "om"), (std::vector<std::string>{"om\t843\t663\t13", "om\t20\t1580\t0"}));
  EXPECT_EQ(named(lines, "ou"), std::vector<std::string>{"ou\t842\t662\t4"});
  // The control-click that ended taken, within 3 points, opens the
  // context menu at its press.
  EXPECT_EQ(named(lines, "or"), std::vector<std::string>{});
  plvmac_run_main_queue();
  EXPECT_EQ(named(peer.lines(), "or"), std::vector<std::string>{"or\t840\t660\t0"});
}

TEST_F(Overlay, AMoveWithTheButtonUpWhileTheHelperHoldsThePointerCancelsFirst) {
  scripted_peer::ScriptedPeer peer(by_name({{"om", std::string(kRect) + kSelected}}));
  select_c1();
  plvmac::ov().capture = true;
  fake().left_down = false;
  (void)plvmac::on_event(at(PLVMAC_MOUSE_MOVED, 420, 470));
  const auto lines = peer.lines();
  ASSERT_GE(lines.size(), 2u);
  auto ox = std::find(lines.begin(), lines.end(), "ox\t0\t0\t0");
  auto om = std::find(lines.begin(), lines.end(), "om\t420\t330\t0");
  ASSERT_NE(ox, lines.end());
  ASSERT_NE(om, lines.end());
  EXPECT_LT(ox, om);
  EXPECT_FALSE(plvmac::ov().capture);
}

TEST_F(Overlay, ClipboardKeysOfASelectedChartGoToTheVba) {
  scripted_peer::ScriptedPeer peer(by_name({}));
  select_c1();
  // Command+C: clip.txt holds the selected ids, operation 8 with kind 1.
  EXPECT_FALSE(plvmac::on_event(key(8, PLVMAC_COMMAND)));
  EXPECT_EQ(bridge_env::slurp("clip.txt"), "frame\n");
  plvmac_run_main_queue();
  ASSERT_FALSE(calls().empty());
  EXPECT_EQ(calls()[0], (std::pair<long long, long long>{8, 1}));
  // Without a callback Delete goes on to PowerPoint.
  select_c1();
  plvmac_set_cb(nullptr);
  EXPECT_TRUE(plvmac::on_event(key(51)));
  // The overlay's own keys are sent; "k\t1" uses them.
  EXPECT_EQ(named(peer.lines(), "ok"), (std::vector<std::string>{"ok\tdel\t0"}));
}

TEST_F(Overlay, RightPressInTheFrameWithoutMappedChartsLooksTheElementUp) {
  scripted_peer::ScriptedPeer peer(by_name({{"hit", "X\tbar-1\n"}}));
  select_c1();
  plvmac::read_elements(
      "G\tframe\t-\t0\t0\t100\t50\t400\t300\nG\tbar-1\t-\t0\t0\t150\t100\t20\t100\n");
  plvmac::ov().map_n = 0;
  // Slide point (160, 150) is window (280, 520).
  EXPECT_FALSE(plvmac::on_event(at(PLVMAC_RIGHT_DOWN, 280, 520)));
  EXPECT_FALSE(plvmac::on_event(at(PLVMAC_RIGHT_UP, 280, 520)));
  EXPECT_TRUE(plvmac::on_event(at(PLVMAC_RIGHT_UP, 280, 520)));
  const auto lines = peer.lines();
  EXPECT_TRUE(named(lines, "or").empty());
  EXPECT_EQ(named(lines, "hit"), std::vector<std::string>{"hit\tc1\t4\t160.000\t150.000"});
}

TEST_F(Overlay, ASecondClickOutsideTheFrameIsNeitherSentNorSwallowed) {
  scripted_peer::ScriptedPeer peer(by_name({{"od", "e\t1\n"}}));
  select_c1();
  plvmac::ov().map_n = 1;
  EXPECT_TRUE(plvmac::on_event(at(PLVMAC_LEFT_DOWN, 1000, 200, 0, 2)));
  EXPECT_TRUE(named(peer.lines(), "od").empty());
  // A third click is an ordinary press.
  EXPECT_FALSE(plvmac::on_event(at(PLVMAC_LEFT_DOWN, 1000, 200, 0, 3)));
  EXPECT_EQ(named(peer.lines(), "od").size(), 1u);
}

TEST_F(Overlay, AReleaseAfterACardPressIsSwallowedAnywhere) {
  // The geometry the placement sends gets the same card back.
  const std::string card = std::string(kRect) + kSelected +
                           "C\tbold\tBold\twrite\t\t\t20.0\t40.0\t60.0\t80.0\tMake bold\n";
  scripted_peer::ScriptedPeer peer(by_name({{"ov", card}}));
  plvmac::ov_answer(card, "shared", 0);
  ASSERT_EQ(plvmac::ov().card.size(), 1u);
  EXPECT_FALSE(plvmac::on_event(at(PLVMAC_LEFT_DOWN, 30, 740)));
  EXPECT_EQ(named(peer.lines(), "om"), std::vector<std::string>{"om\t-10000\t-10000\t0"});
  plvmac::ov().ops.reset();  // the pointer left the card and the overlay
  EXPECT_FALSE(plvmac::on_event(at(PLVMAC_LEFT_UP, 900, 100)));
  EXPECT_TRUE(plvmac::on_event(at(PLVMAC_LEFT_UP, 900, 100)));
}

TEST_F(Overlay, SwitchedOffEverythingPasses) {
  scripted_peer::ScriptedPeer peer(by_name({}));
  select_c1();
  const auto before = peer.lines().size();
  plvmac::state().enabled = 0;
  EXPECT_TRUE(plvmac::on_event(at(PLVMAC_LEFT_DOWN, 420, 470)));
  EXPECT_TRUE(plvmac::on_event(key(8, PLVMAC_COMMAND)));
  EXPECT_EQ(peer.lines().size(), before);
  // And the overlay is told nothing: its ops are dropped.
  plvmac::ov_show();
  EXPECT_FALSE(plvmac::ov().ops);
}

TEST_F(Overlay, TheTipOfACardButtonShowsOnceAfterTheDoubleClickInterval) {
  plvmac::ov_answer(std::string(kRect) +
                        "C\tbold\tBold\twrite\t\t\t20.0\t40.0\t60.0\t80.0\tMake bold\n" +
                        "C\tital\tItalic\twrite\t\t\t60.0\t40.0\t100.0\t80.0\t\n",
                    "shared", 0);
  plvmac::tip_hover(30, 740);
  plvmac::tip_hover(35, 745);
  EXPECT_EQ(plvmac::platform::timers_pending(), 1);
  // Another button without a tip hides it at once.
  plvmac::tip_hover(70, 740);
  EXPECT_EQ(plvmac::platform::timers_pending(), 0);
  EXPECT_TRUE(fake().tips.empty() || fake().tips.back() == "(hidden)");
}

TEST_F(Overlay, TwoActivationsWithinHalfASecondAskForOneReload) {
  select_c1();
  calls().clear();
  plvmac::activated("NSWindowDidBecomeMainNotification");
  plvmac::activated("NSApplicationDidBecomeActiveNotification");
  EXPECT_EQ(calls(), (std::vector<std::pair<long long, long long>>{{2, 0}}));
}

TEST_F(Overlay, TheContrastLineCarriesTheSystemColoursOverTheWindowBackground) {
  scripted_peer::ScriptedPeer peer(by_name({}));
  struct Case {
    bool on;
    std::vector<double> colours;
    std::string line;
  };
  const Case cases[] = {
      {false, {}, "contrast\t0"},
      // White background; a label at 85 % black; an opaque blue; white text;
      // a colour without an sRGB form, shown as the background.
      {true,
       {1, 1, 1, 1, 0, 0, 0, 0.85, 0, 0.4, 1, 1, 1, 1, 1, 1, -1, 0, 0, 1},
       "contrast\t1\tFFFFFF\t262626\t0066FF\tFFFFFF\tFFFFFF"},
      // A dark appearance, and components outside 0 to 1 held to it.
      {true,
       {0.1, 0.1, 0.1, 1, 1, 1, 1, 0.5, 2, -1, 0.5, 1, 0, 0, 0, 0, 0.5, 0.5, 0.5, 1},
       "contrast\t1\t1A1A1A\t8C8C8C\tFF0080\t1A1A1A\t808080"},
  };
  for (const auto& c : cases) {
    fake().contrast = c.on;
    for (std::size_t i = 0; i < c.colours.size(); ++i) fake().colours[i] = c.colours[i];
    EXPECT_EQ(plvmac::contrast_line(), c.line);
    // Sent when the appearance changes, and first on every new connection.
    plvmac::on_notification("AppleInterfaceThemeChangedNotification");
    EXPECT_EQ(peer.lines().back(), c.line);
    plvmac::close_request_socket();
    (void)plvmac::req_within("en", 250);
    const auto lines = peer.lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], c.line);
    EXPECT_EQ(lines.back(), "en");
  }
  EXPECT_NE(bridge_env::slurp("events.jsonl")
                .find("\"ev\":\"contrast\",\"on\":1,\"line\":\"contrast 1 1A1A1A"),
            std::string::npos);
}

TEST_F(Overlay, GoingInactiveCancelsTheDragAndWakingReloadsTheSlide) {
  scripted_peer::ScriptedPeer peer(by_name({}));
  select_c1();
  plvmac::ov().capture = true;
  plvmac::on_notification("NSApplicationDidResignActiveNotification");
  EXPECT_EQ(named(peer.lines(), "ox"), (std::vector<std::string>{"ox\t0\t0\t0"}));
  EXPECT_FALSE(plvmac::ov().capture);
  EXPECT_NE(bridge_env::slurp("events.jsonl")
                .find("\"ev\":\"shared_cancel\",\"reason\":\"app inactive\""),
            std::string::npos);
  select_c1();
  calls().clear();
  plvmac::on_notification("com.apple.screenIsUnlocked");
  EXPECT_EQ(calls(), (std::vector<std::pair<long long, long long>>{{2, 0}}));
  EXPECT_NE(bridge_env::slurp("events.jsonl")
                .find("\"ev\":\"resume\",\"why\":\"com.apple.screenIsUnlocked\""),
            std::string::npos);
}

TEST_F(Overlay, AMissedTakeoverLoadsPowerPointsChartsAgainAndIsRecorded) {
  int ovs = 0;
  scripted_peer::ScriptedPeer peer([&ovs](const std::string& line) {
    const std::string name = line.substr(0, line.find('\t'));
    if (name == "load") return scripted_peer::framed("V\t1\n");
    // The first overlay answer says the takeover of PowerPoint's selection
    // was missed; once the chart is loaded again it is selected.
    if (name == "ov")
      return scripted_peer::framed(++ovs == 1 ? "s\t1\tc1\t4\t0\t100\t50\t400\t300\t-\t-\t1\n"
                                              : "s\t1\tc1\t4\t1\t100\t50\t400\t300\tframe\t-\t0\n");
    return scripted_peer::framed("N\n");
  });
  bridge_env::remove("desync.log");
  bridge_env::put("shapes.txt", "1\t256\n1\t\nP\t1\tc1\nC\tc1\t400\t300\t{}\nL\tc1\t40\t30\n");
  plvmac::forget_loaded();
  EXPECT_EQ(plvmac_selected(3), 1);
  EXPECT_EQ(named(peer.lines(), "load\t").size(), 2u);
  EXPECT_EQ(ovs, 2);
  EXPECT_NE(bridge_env::slurp("desync.log").find("\tdesync_fixed\ttakeover_missed\tc1\t1\n"),
            std::string::npos)
      << bridge_env::slurp("desync.log");
  // The check applied: PowerPoint had the chart selected and the overlay missed it.
  const std::string log = bridge_env::slurp("events.jsonl");
  const auto check = log.rfind("\"ev\":\"selcheck\"");
  ASSERT_NE(check, std::string::npos) << log;
  const std::string line =
      log.substr(log.rfind('\n', check) + 1, log.find('\n', check) - log.rfind('\n', check) - 1);
  EXPECT_EQ(event_formats::check_line(line), "");
  EXPECT_NE(line.find(",\"kind\":1,\"missed\":1}"), std::string::npos) << line;
  // The call's argument and the overlay's selected ids.
  ASSERT_TRUE(plvmac::ov().sel_ids);
  EXPECT_NE(log.find("\"ev\":\"sel\",\"on\":3,\"shared\":1,\"selected\":\"" +
                         *plvmac::ov().sel_ids + "\"}",
                     check),
            std::string::npos)
      << log;
  // PowerPoint drops its own selection once the call returned.
  calls().clear();
  plvmac_run_main_queue();
  EXPECT_EQ(calls(), (std::vector<std::pair<long long, long long>>{{6, 0}}));
  bridge_env::remove("shapes.txt");
}

// The last "sel_ms" record of the event log, as text.
std::string last_sel_ms() {
  const std::string log = bridge_env::slurp("events.jsonl");
  const auto at = log.rfind("\"ev\":\"sel_ms\"");
  if (at == std::string::npos) return "";
  const auto from = log.rfind('\n', at);
  const auto to = log.find('\n', at);
  return log.substr(from == std::string::npos ? 0 : from + 1,
                    to == std::string::npos ? std::string::npos
                                            : to - (from == std::string::npos ? 0 : from + 1));
}

TEST_F(Overlay, ASelectionChangeLogsWhatItsPartsAddedToTheOverlaysTotals) {
  // The record's keys in their order, after "t" and "ev".
  const std::vector<std::string> keys = {
      "bind", "slide", "ov",      "rest", "trace", "trace_rest", "ov_req", "ov_draw", "ov_trace",
      "draw", "place", "display", "rect", "flush", "rects",      "px",     "view_px", "pre"};
  scripted_peer::ScriptedPeer peer(by_name({{"load", "V\t1\n"},
                                            {"osc", "N\n"},
                                            {"osel", "N\n"},
                                            {"ov", std::string(kRect) + kSelected}}));
  bridge_env::put("shapes.txt", "1\t256\n1\t\nP\t1\tc1\nC\tc1\t400\t300\t{}\nL\tc1\t40\t30\n");
  struct Case {
    double backing;
    double view_px;  // the 1200 x 800 slide view at that backing
  };
  for (const Case c : {Case{1, 960000}, Case{2, 3840000}}) {
    SCOPED_TRACE(c.backing);
    fake().backing = c.backing;
    plvmac::reset_overlay();
    plvmac::ov().slide_width = 960;
    plvmac::forget_loaded();
    for (int call = 0; call < 2; ++call) {
      SCOPED_TRACE(call);
      const long displays = fake().displays;
      ASSERT_EQ(plvmac_selected(1), 1);
      const std::string line = last_sel_ms();
      const auto parsed = plv_json::parse(line);
      const auto* rec = std::get_if<plv_json::Value>(&parsed);
      ASSERT_TRUE(rec && rec->is_object()) << line;
      // Exactly these members, in this order, each a non-negative number.
      std::size_t pos = line.find("\"ev\":\"sel_ms\"");
      ASSERT_NE(pos, std::string::npos) << line;
      for (const auto& k : keys) {
        const auto* v = plv_json::find(*rec, k);
        ASSERT_TRUE(v && v->is_number()) << k << " in " << line;
        EXPECT_GE(plv_json::as_double(*v), 0) << k << " in " << line;
        const auto next = line.find(",\"" + k + "\":", pos);
        EXPECT_NE(next, std::string::npos) << k << " out of order in " << line;
        if (next != std::string::npos) pos = next;
      }
      EXPECT_EQ(rec->size(), keys.size() + 2) << line;
      EXPECT_DOUBLE_EQ(plv_json::as_double(*plv_json::find(*rec, "view_px")), c.view_px) << line;
      const long rects = plv_json::find(*rec, "rects")->get<long>();
      const double px = plv_json::as_double(*plv_json::find(*rec, "px"));
      if (call == 0) {
        // The first answer changed what the overlay shows: it drew, once per
        // paint over the whole picture.
        EXPECT_GE(rects, 1) << line;
        EXPECT_EQ(px, c.view_px * static_cast<double>(rects)) << line;
        EXPECT_EQ(fake().displays - displays, rects) << line;
      } else {
        // The same answer again: nothing to draw, and the record holds what
        // this call added, not the totals so far.
        EXPECT_EQ(rects, 0) << line;
        EXPECT_EQ(px, 0) << line;
        EXPECT_EQ(fake().displays, displays) << line;
      }
    }
  }
  fake().backing = 1;
  bridge_env::remove("shapes.txt");
}

TEST(EventFormats, RecordsDifferingFromTheirFormatAreFound) {
  struct Case {
    const char* line;
    bool ok;
  };
  const Case cases[] = {
      {R"({"t":12.345,"ev":"sel","on":3,"shared":1,"selected":"c1 c2"})", true},
      {R"({"t":12.345,"ev":"sel","on":3,"shared":1,"selected":""})", true},
      // Other names, another order, another fixed value.
      {R"({"t":12.345,"ev":"sel","n":3,"ids":"c1"})", false},
      {R"({"t":12.345,"ev":"sel","shared":1,"on":3,"selected":"c1"})", false},
      {R"({"t":12.345,"ev":"sel","on":3,"shared":0,"selected":"c1"})", false},
      // Decimals as the format gives them.
      {R"({"t":1.000,"ev":"selcheck","us":12.5,"kind":1,"missed":0})", true},
      {R"({"t":1.000,"ev":"selcheck","us":12,"kind":1,"missed":0})", false},
      {R"({"t":1.000,"ev":"selcheck","us":12.50,"kind":1,"missed":0})", false},
      {R"({"t":1.000,"ev":"load","chart":"c1","helper":0.250})", true},
      {R"({"t":1.000,"ev":"load","chart":"c1","ms":0.250})", false},
      {R"({"t":1.000,"ev":"load","chart":"c1","helper":0.25})", false},
      // A key too many, a text where a number belongs, a quote inside a text.
      {R"({"t":1.000,"ev":"slide","charts":1,"powerpoint":0,"helper":1.000,"x":1})", false},
      {R"({"t":1.000,"ev":"charts_forgot","n":"2","loaded":0})", false},
      {R"({"t":1.000,"ev":"reload","why":"a"b"})", false},
      {R"({"t":1.000,"ev":"contrast","on":0})", true},
      {R"({"t":1.000,"ev":"contrast","on":1})", false},
      // The time has three decimals; kinds without a format are not judged.
      {R"({"t":1.0,"ev":"contrast","on":0})", false},
      {R"({"t":1.000,"ev":"shared_ov","anything":1})", true},
  };
  for (const auto& c : cases) EXPECT_EQ(event_formats::check_line(c.line).empty(), c.ok) << c.line;
}

TEST_F(Overlay, EveryCoreRecordOfTheSlideAndSelectionPathsHasItsFormat) {
  const std::size_t from = bridge_env::slurp("events.jsonl").size();
  int loads = 0;
  scripted_peer::ScriptedPeer peer([&loads](const std::string& line) {
    const std::string name = line.substr(0, line.find('\t'));
    if (name == "load") return scripted_peer::framed(++loads == 1 ? "E\tbad\n" : "V\t1\n");
    if (name == "osc") return scripted_peer::framed("N\nF\tc9\n");
    if (name == "osel") return scripted_peer::framed("N\nx\tcause\t2\n");
    if (name == "ov") return scripted_peer::framed(std::string(kRect) + kSelected);
    if (name == "en") return scripted_peer::framed("N\t0\n");
    return scripted_peer::framed("N\n");
  });
  bridge_env::put("shapes.txt", "1\t256\n1\t\nP\t1\tc1\nC\tc1\t400\t300\t{}\nL\tc1\t40\t30\n");
  plvmac::forget_loaded();
  plvmac::state().restore_sel = "c1";
  plvmac::state().enabled = -1;
  // A failed load, then a load, forgotten charts, a restored selection and
  // a correction, the slide, the check, the selection and its timings.
  plvmac::refresh_slide();
  bridge_env::put("shapes.txt", "1\t256\n1\t\nP\t0\nC\tc1\t400\t300\t{}\nL\tc1\t40\t30\n");
  EXPECT_EQ(plvmac_selected(7), 1);
  plvmac::on_notification("com.apple.screenIsUnlocked");
  EXPECT_EQ(plvmac_enabled(1), 0);
  const std::string log = bridge_env::slurp("events.jsonl").substr(from);
  std::vector<std::string> problems;
  const auto seen = event_formats::check_log(log, problems);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  for (const char* kind : {"load_failed", "load", "charts_forgot", "restore_sel", "desync_fixed",
                           "slide", "selcheck", "sel", "sel_ms", "resume", "enabled"})
    EXPECT_GT(seen.count(kind), 0u) << kind << " missing from\n" << log;
  bridge_env::remove("shapes.txt");
}

TEST_F(Overlay, AttachLogsWhetherASlideViewIsBoundAndTheHelpersFirstLine) {
  bridge_env::put("no-start", "");
  for (const bool view : {true, false}) {
    SCOPED_TRACE(view);
    fake().view = view;
    scripted_peer::ScriptedPeer peer(by_name({{"hello", "H\tv1\tpid\n"}}));
    const std::size_t from = bridge_env::slurp("events.jsonl").size();
    EXPECT_EQ(plvmac_attach(960), 1);
    const std::string log = bridge_env::slurp("events.jsonl").substr(from);
    const std::string want = std::string("\"ev\":\"attach\",\"bound\":") + (view ? "1" : "0") +
                             ",\"helper\":\"H v1 pid\"}";
    EXPECT_NE(log.find(want), std::string::npos) << log;
    std::vector<std::string> problems;
    EXPECT_GT(event_formats::check_log(log, problems).count("attach"), 0u) << log;
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    EXPECT_EQ(plvmac_detach(), 1);
  }
  bridge_env::remove("no-start");
}

TEST_F(Overlay, ASelectionChangeGivesMinusOneWhenTheHostThrows) {
  scripted_peer::ScriptedPeer peer(by_name({{"ov", std::string(kRect) + kSelected}}));
  bridge_env::put("shapes.txt", "1\t256\n1\t\nP\t0\n");
  EXPECT_EQ(plvmac_selected(1), 1);
  fake().window_throws = true;
  EXPECT_EQ(plvmac_selected(1), -1);
  // The failure leaves nothing broken: the next call works again.
  fake().window_throws = false;
  EXPECT_EQ(plvmac_selected(1), 1);
  bridge_env::remove("shapes.txt");
}

// The Excel link's marker: laid out with "xlmark" as the overlay is placed,
// its click box from the "T" line, a press and release on it asking the VBA
// for operation 14, everything else left to the overlay.
class XlMarker : public Overlay {
 protected:
  // The pill under c1's frame: overlay pixels (220, 540) to (420, 561), that
  // is window x 220 to 420 and y 239 to 260.
  static constexpr const char* kMark =
      "o\tpill\t220.0\t540.0\t1.000\tUpdate\t0.000,0.388,1.000,1.000\n"
      "T\tmarker\t220.0\t540.0\t420.0\t561.0\n";
  void TearDown() override {
    plvmac::xl_stop();
    Overlay::TearDown();
  }
  static std::string selected(const std::string& id) {
    return std::string(kRect) + "s\t1\t" + id +
           "\t4\t1\t100.000\t50.000\t400.000\t300.000\tframe\n";
  }
};

TEST(XlMarkerAnswer, TheAnswersPaintLinesAndClickBox) {
  struct Case {
    const char* what;
    std::string answer;
    std::size_t ops;
    plvmac::platform::Rect box;
  };
  const std::string pill = "o\tpill\t220.0\t540.0\t1.000\tUpdate\t0,0,1,1\n";
  const Case cases[] = {
      {"a pill and its box",
       pill + "T\tmarker\t220.0\t540.0\t420.0\t561.0\nE\t0.1\n",
       1,
       {220, 540, 200, 21}},
      {"no marker", "N\n", 0, {}},
      {"a box before any paint line", "T\tmarker\t1\t2\t3\t4\n" + pill, 0, {}},
      {"a box cut short", pill + "T\tmarker\t220\t540\t420\n", 1, {}},
      {"numbers past the double range", pill + "T\tmarker\t-1e308\t0\t1e308\t1\n", 1, {}},
      {"no numbers", pill + "T\tmarker\tinf\t0\tnan\t1\n", 1, {}},
      {"the later box counts",
       pill + "T\tmarker\t0\t0\t1\t1\n" + pill + "T\tmarker\t2\t2\t5\t6\n",
       2,
       {2, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    const plvmac::XlMarkerAnswer m = plvmac::xl_marker_of(c.answer);
    EXPECT_EQ(m.ops.size(), c.ops) << c.what;
    EXPECT_EQ(m.box, c.box) << c.what;
  }
}

TEST_F(XlMarker, APressAndReleaseOnThePillAskTheVbaForOperationFourteen) {
  scripted_peer::ScriptedPeer peer(
      by_name({{"xlmark", kMark}, {"ov", selected("c1")}, {"ou", selected("c1")}}));
  EXPECT_EQ(plvmac_xl_watch(1), 1);
  select_c1();
  // The chart's frame, the slide's corner in the overlay (120, 130), one
  // pixel a point, backing 1 and the overlay's 800 pixels.
  EXPECT_EQ(named(peer.lines(), "xlmark"),
            std::vector<std::string>{"xlmark\tc1\t100.000\t50.000\t400.000\t300.000\t120.000\t"
                                     "130.000\t1.000\t1.000\t800.000"});
  ASSERT_EQ(plvmac::xl_ops().size(), 1u);
  EXPECT_TRUE(plvmac::xl_on(320, 250));
  EXPECT_FALSE(plvmac::xl_on(320, 270));
  // The target map names the pill in window points for interface tests.
  plvmac::write_targets();
  EXPECT_NE(bridge_env::slurp("targets.txt").find("xl-marker 220.00 239.00 200.00 21.00\n"),
            std::string::npos)
      << bridge_env::slurp("targets.txt");
  const std::size_t from = bridge_env::slurp("events.jsonl").size();
  struct Step {
    const char* what;
    int type;
    double x, y;
    bool passes;
  };
  const Step steps[] = {
      // A release on the pill without a press on it is the overlay's.
      {"release without a press", PLVMAC_LEFT_UP, 320, 250, true},
      {"press on the pill", PLVMAC_LEFT_DOWN, 320, 250, false},
      {"release on the pill", PLVMAC_LEFT_UP, 330, 245, false},
      // A press that began on the pill is its own, even released elsewhere.
      {"press on the pill again", PLVMAC_LEFT_DOWN, 230, 241, false},
      {"release off the pill", PLVMAC_LEFT_UP, 600, 400, false},
  };
  for (const Step& st : steps) {
    fake().left_down = st.type == PLVMAC_LEFT_DOWN;
    EXPECT_EQ(plvmac::on_event(at(st.type, st.x, st.y)), st.passes) << st.what;
  }
  // Only the first release went to the helper; no press did.
  EXPECT_EQ(named(peer.lines(), "ou"), std::vector<std::string>{"ou\t320\t550\t0"});
  EXPECT_TRUE(named(peer.lines(), "od").empty());
  EXPECT_EQ(bridge_env::events_since(from, "xl_click").size(), 1u);
  // Operation 14 waits for the main queue, so the monitor returns first.
  EXPECT_TRUE(std::find(calls().begin(), calls().end(), std::pair<long long, long long>{14, 0}) ==
              calls().end());
  plvmac_run_main_queue();
  EXPECT_EQ(std::count(calls().begin(), calls().end(), std::pair<long long, long long>{14, 0}), 1);
}

TEST_F(XlMarker, TheMarkerFollowsTheSelectionWithoutAGeometryChange) {
  scripted_peer::ScriptedPeer peer(by_name({{"xlmark", kMark}}));
  EXPECT_EQ(plvmac_xl_watch(1), 1);
  select_c1();
  // The same answer again changes nothing: no second layout.
  select_c1();
  EXPECT_EQ(named(peer.lines(), "xlmark").size(), 1u);
  // Another chart with the very same frame gets its own marker.
  plvmac::state().id = "c2";
  plvmac::ov_answer(selected("c2"), "shared", 0);
  const auto marks = named(peer.lines(), "xlmark");
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[1].rfind("xlmark\tc2\t", 0), 0u) << marks[1];
  // While the user drags nothing is laid out; once the button is up the
  // chart that lost its selection loses its marker without asking.
  fake().left_down = true;
  plvmac::ov_answer(std::string(kRect) + "s\t0\tc2\t4\t1\t100\t50\t400\t300\t-\n", "shared", 0);
  EXPECT_EQ(plvmac::xl_ops().size(), 1u);
  fake().left_down = false;
  plvmac::redraw();
  EXPECT_TRUE(plvmac::xl_ops().empty());
  EXPECT_FALSE(plvmac::xl_on(320, 250));
  EXPECT_EQ(named(peer.lines(), "xlmark").size(), 2u);
}

TEST_F(XlMarker, AMovedSlideLaysTheMarkerOutAgainAndAWatchSwitchedOffDropsIt) {
  scripted_peer::ScriptedPeer peer(by_name({{"xlmark", kMark}}));
  EXPECT_EQ(plvmac_xl_watch(1), 1);
  select_c1();
  fake().backing = 2;
  plvmac::redraw();
  const auto marks = named(peer.lines(), "xlmark");
  ASSERT_EQ(marks.size(), 2u);
  // Backing 2: the slide's corner and its scale in device pixels.
  EXPECT_EQ(marks[1],
            "xlmark\tc1\t100.000\t50.000\t400.000\t300.000\t240.000\t260.000\t2.000\t2.000\t"
            "1600.000");
  EXPECT_EQ(plvmac_xl_watch(0), 1);
  EXPECT_TRUE(plvmac::xl_ops().empty());
  EXPECT_TRUE(plvmac::on_event(at(PLVMAC_LEFT_DOWN, 160, 125)));
}

// The watch tick reads nothing while the user drags or works in Excel, and
// goes on as soon as PowerPoint is in front again with the button up.
TEST_F(XlMarker, TheWatchSkipsItsTickWhileExcelIsInFrontOrTheButtonIsDown) {
  scripted_peer::ScriptedPeer peer(by_name({}));
  select_c1();
  plvmac::state().id = "c1";
  bridge_env::remove("xl-watch.txt");
  EXPECT_EQ(plvmac_xl_watch(1), 1);
  auto refreshes = [] {
    return std::count(calls().begin(), calls().end(), std::pair<long long, long long>{13, 0});
  };
  const std::size_t from = bridge_env::slurp("events.jsonl").size();
  struct Tick {
    const char* front;
    bool left_down;
    long refreshes;
  };
  const Tick ticks[] = {
      {"com.microsoft.Excel", false, 0},
      {"com.microsoft.Powerpoint", true, 0},
      {"com.microsoft.Powerpoint", false, 1},
      {"com.microsoft.Excel", false, 1},
      {"", false, 2},  // a host that cannot tell does not stop the watch
  };
  for (const Tick& t : ticks) {
    fake().front = t.front;
    fake().left_down = t.left_down;
    bridge_env::advance_ms(3100);
    EXPECT_EQ(refreshes(), t.refreshes) << t.front << " " << t.left_down;
  }
  EXPECT_EQ(bridge_env::events_since(from, "xl_tick").size(), 2u);
}

}  // namespace overlay_test

extern "C" const plvmac_host* plvmac_host_table(void) { return overlay_test::table(); }

// The frontmost application as the system's screen names it.
extern "C" long plvmac_host_front_app(char* out, unsigned long cap) {
  const std::string& f = overlay_test::fake().front;
  if (f.empty() || f.size() >= cap) return 0;
  f.copy(out, f.size());
  out[f.size()] = '\0';
  return static_cast<long>(f.size());
}
