// In-place text editing and the text prompt from the library's side: the
// state file's reading, the start, the tick's requests and files, the end
// cues, the text bar's presses and the prompt panel, over the test host and
// a scripted helper.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "bridge_env.h"
#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/plvmac.h"
#include "plvmac/text_edit.h"
#include "scripted_peer.h"
#include "text_host.h"

namespace overlay_test {
void show_view(bool on);
void hold_left(bool down);
}  // namespace overlay_test

namespace text_edit_test {

using plvmac::TextState;
using scripted_peer::framed;
using scripted_peer::ScriptedPeer;

TEST(TextStateFile, EachFirstLineSaysWhatTheEditDoes) {
  struct Case {
    std::string file;
    TextState::Kind kind;
    std::vector<std::string> lines;
    std::string final_text;
  } cases[] = {
      {"1\n1\t2\nSales\n", TextState::Kind::Editing, {"1\t2", "Sales", ""}, ""},
      // Carriage returns are no part of a line.
      {"1\r\nn\r\nt", TextState::Kind::Editing, {"n", "t"}, ""},
      {"1", TextState::Kind::Editing, {""}, ""},
      {"G\n", TextState::Kind::Gone, {}, ""},
      {"Gone", TextState::Kind::Gone, {}, ""},
      // The final text is one escaped line; the VBA's line end goes.
      {"0\nNew\\ntitle\r\n", TextState::Kind::Ended, {}, "New\\ntitle"},
      {"0", TextState::Kind::Ended, {}, ""},
      {"", TextState::Kind::Ended, {}, ""},
      {"10\nx", TextState::Kind::Ended, {}, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto s = plvmac::read_text_state(c.file);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, c.kind);
    EXPECT_EQ(s->lines, c.lines);
    EXPECT_EQ(s->final_text, c.final_text);
  }
  EXPECT_FALSE(plvmac::read_text_state(std::string(plvmac::kMaxTextState + 1, '1')));
}

TEST(TextForms, EscapedTextAndThePromptsStartingText) {
  EXPECT_EQ(plvmac::escape_text("a\\b\tc\nd\r"), "a\\\\b c\\nd");
  struct Case {
    const char* json;
    const char* start;
  } cases[] = {
      {R"("<b>Sales</b><br>2024")", "Sales\n2024"},
      {R"( "x \u00e9 \ud83d\ude00 \"q\" \/")", "x \xc3\xa9 \xf0\x9f\x98\x80 \"q\" /"},
      // A lone surrogate becomes the replacement character.
      {R"("\ud800")", "\xef\xbf\xbd"},
      {R"("a<b")", "a<b"},
      {R"("<p>")", ""},
      {"42", ""},
      {"null", ""},
      {R"("open)", ""},
      {R"("bad \q")", ""},
      {"\"ctl\x01\"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(plvmac::prompt_start_text(c.json), c.start) << c.json;
}

TEST(PromptPanel, LaidOutOverTheMiddleOfTheWindow) {
  const plvmac::platform::Rect window{100, 60, 1200, 800};
  const auto with = plvmac::prompt_layout(window, 200, true);
  EXPECT_EQ(with.frame, (plvmac::platform::Rect{584, 460, 232, 104}));
  ASSERT_TRUE(with.label);
  EXPECT_EQ(*with.label, (plvmac::platform::Rect{16, 68, 200, 18}));
  EXPECT_EQ(with.field, (plvmac::platform::Rect{16, 42, 200, 24}));
  EXPECT_EQ(with.ok, (plvmac::platform::Rect{136, 10, 80, 28}));
  EXPECT_EQ(with.cancel, (plvmac::platform::Rect{48, 10, 84, 28}));
  const auto without = plvmac::prompt_layout(window, 200, false);
  EXPECT_EQ(without.frame.h, 84);
  EXPECT_FALSE(without.label);
  EXPECT_EQ(without.field.y, 44);
}

class Prompt : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_env::home();
    text_host::host() = text_host::Host{};
  }
};

TEST_F(Prompt, OneAtATimeAndOnlyOkCallsTheCompletion) {
  std::vector<std::string> got;
  plvmac::ask_text(
      "Label text", "Leave empty for the value.", std::nullopt,
      [&](std::string t) { got.push_back("first " + t); }, 260);
  auto& h = text_host::host();
  ASSERT_EQ(h.shown.size(), 1u);
  EXPECT_EQ(h.shown[0].text, "");
  EXPECT_EQ(h.shown[0].frame[2], 292);
  EXPECT_EQ(bridge_env::slurp("popup-open.txt"), "Label text");
  // A second prompt cancels the first, whose completion never runs.
  plvmac::ask_text(
      "Title", "", std::string("Sales"), [&](std::string t) { got.push_back(t); }, 300);
  ASSERT_EQ(h.shown.size(), 2u);
  EXPECT_EQ(h.closed, std::vector<long>{h.shown[0].id});
  EXPECT_EQ(h.shown[1].label, (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(bridge_env::slurp("popup-open.txt"), "Title");
  // An answer to the cancelled one is stale.
  h.answer(h.shown[0].id, 1, "late");
  EXPECT_TRUE(got.empty());
  h.answer(h.shown[1].id, 1, "Revenue");
  EXPECT_EQ(got, std::vector<std::string>{"Revenue"});
  EXPECT_FALSE(plvmac::prompt_open());
  EXPECT_FALSE(plvmac::exists("popup-open.txt"));

  // The close box is a cancel: the file goes, the completion does not run.
  plvmac::ask_text(
      "Axis title", "", std::nullopt, [&](std::string t) { got.push_back(t); }, 300);
  EXPECT_TRUE(plvmac::exists("popup-open.txt"));
  h.answer(h.shown[2].id, 0, nullptr);
  EXPECT_EQ(got.size(), 1u);
  EXPECT_FALSE(plvmac::exists("popup-open.txt"));
  EXPECT_FALSE(plvmac::prompt_open());

  // A host without prompts asks nothing and leaves no file behind.
  h.has_prompts = false;
  plvmac::ask_text(
      "Title", "", std::nullopt, [&](std::string t) { got.push_back(t); }, 300);
  EXPECT_FALSE(plvmac::prompt_open());
  EXPECT_FALSE(plvmac::exists("popup-open.txt"));
}

// The VBA: records each call; step 0 of operation 9 answers as a test says.
std::vector<std::pair<long long, long long>>& calls() {
  static std::vector<std::pair<long long, long long>> c;
  return c;
}
long long may_start = 1;
long long vba(long long op, long long arg) {
  calls().emplace_back(op, arg);
  return op == 9 && arg == 0 ? may_start : 1;
}
bool called(long long op, long long arg) {
  for (const auto& c : calls())
    if (c == std::pair{op, arg}) return true;
  return false;
}

// A helper that starts an edit of the title and answers its ticks as a
// test scripts.
struct Helper {
  std::mutex mu;
  std::string begin =
      "T\ttitle\nX\tSales \\\\ 2024\nw\t0,1,2\no\trect\t1\t1\t2\t2\t0,0,0,1\t1\t-\n"
      "U\tBold\t10\t20\nU\tItalic\t36\t20\n";
  std::string tick = "N\n", press = "N\n";
  std::string answer(const std::string& line) {
    std::lock_guard<std::mutex> g(mu);
    if (line.rfind("tb\t", 0) == 0) return framed(begin);
    if (line.rfind("tt\t", 0) == 0) return framed(tick);
    if (line.rfind("tp\t", 0) == 0) return framed(press);
    if (line.rfind("te\t", 0) == 0) return framed("D\tx\nI\tc1\nV\t6\nM\tfull\n");
    return framed("X\n");
  }
};

const std::string kNumbers = "100\t80\t594\t18\t100\t13\t0\t0\t0\t0\t1\t0\t1\t1\t1";

class TextEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_env::home();
    bridge_env::remove("no-event-cues");
    bridge_env::remove("tedit-state.txt");
    calls().clear();
    may_start = 1;
    plvmac_set_cb(vba);
    overlay_test::show_view(true);
    overlay_test::hold_left(false);
    plvmac::reset_overlay();
    plvmac::ov().slide_width = 960;
    plvmac::ov().sel = true;
    plvmac::ov().frame = plvmac::platform::Rect{100, 50, 400, 300};
    plvmac::state().id = "c1";
    plvmac::state().version = "4";
    plvmac::state().enabled = 1;
    plvmac::state().stale = false;
  }
  void TearDown() override {
    plvmac::reset_text_edit();
    plvmac_set_cb(nullptr);
    plvmac_run_main_queue();
    plvmac::reset_overlay();
    plvmac::state().id.clear();
    overlay_test::show_view(false);
  }
  static plvmac_event at(int type, double wx, double wy, int clicks = 1) {
    plvmac_event e{};
    e.type = type;
    e.window = 1;
    e.x = wx;
    e.y = wy;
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
  Helper helper;
};

// The window point of slide point (sx, sy): the test host's slide lies at
// (120, 130) in the window, 960 points wide, origin bottom-left.
std::pair<double, double> window_at(double sx, double sy) { return {120 + sx, 670 - sy}; }

TEST_F(TextEdit, ADoubleClickStartsTheEditAndTheTicksFollowTheVba) {
  helper.tick = "F\t-\t-\t120.00\t-\t-\nD\tx\nI\tc1\nV\t5\nM\tlive\n";
  ScriptedPeer peer([this](const std::string& l) { return helper.answer(l); });
  const auto [wx, wy] = window_at(150, 60);
  // The router swallows the double click inside the selected chart's frame
  // and the release that follows it.
  EXPECT_FALSE(plvmac::on_event(at(PLVMAC_LEFT_DOWN, wx, wy, 2)));
  EXPECT_FALSE(plvmac::on_event(at(PLVMAC_LEFT_UP, wx, wy, 2)));
  EXPECT_TRUE(plvmac::text_editing());
  EXPECT_EQ(plvmac::text_key(), "title");
  EXPECT_TRUE(called(9, 0) && called(9, 1));
  // tb: the overlay pixels of the point (the view is 800 high).
  const auto tb = bridge_env::starting(peer.lines(), "tb\t");
  ASSERT_EQ(tb.size(), 1u);
  EXPECT_EQ(tb[0], "tb\t270\t190");
  EXPECT_EQ(bridge_env::slurp("tedit.txt"), "c1\ntitle\n150.00 60.00\nSales \\\\ 2024\n0,1,2\n");

  // The VBA's state is not current yet: nothing is sent.
  bridge_env::advance_ms(260);
  EXPECT_TRUE(bridge_env::starting(peer.lines(), "tt\t").empty());
  bridge_env::put("tedit-state.txt", "1\n" + kNumbers + "\nSales\\n2024\n");
  bridge_env::advance_ms(260);
  EXPECT_EQ(bridge_env::starting(peer.lines(), "tt\t"),
            std::vector<std::string>{"tt\t1\ttitle\t" + kNumbers + "\tSales\\n2024"});
  // The fit went to the VBA (step 6), the relayout to PowerPoint (op 1).
  EXPECT_EQ(bridge_env::slurp("tfit.txt"), "-\t-\t120.00\t-\t-");
  EXPECT_TRUE(called(9, 6));
  EXPECT_TRUE(called(1, 0));
  EXPECT_NE(bridge_env::slurp("write.txt").find("M\tlive\n"), std::string::npos);

  // Escape is PowerPoint's but ends the edit soon; the tick reads the end.
  bridge_env::put("tedit-state.txt", "0\nSales \\\\ 2025\n");
  helper.tick = "N\n";
  calls().clear();
  EXPECT_TRUE(plvmac::on_event(key(53)));
  plvmac_run_main_queue();
  EXPECT_FALSE(plvmac::text_editing());
  EXPECT_EQ(bridge_env::starting(peer.lines(), "te\t"),
            std::vector<std::string>{"te\ttitle\tSales \\\\ 2025"});
  EXPECT_TRUE(called(1, 0));
  const std::string log = bridge_env::slurp("events.jsonl");
  EXPECT_NE(log.find("\"ev\":\"text_end_cue\",\"why\":\"escape\""), std::string::npos);
  EXPECT_NE(log.find("\"ev\":\"text_edit_end\",\"key\":\"title\",\"changed\":1"),
            std::string::npos);
  // No more ticks once the edit ended.
  const auto ticks = bridge_env::starting(peer.lines(), "tt\t").size();
  bridge_env::advance_ms(600);
  EXPECT_EQ(bridge_env::starting(peer.lines(), "tt\t").size(), ticks);
}

TEST_F(TextEdit, TheTextBarTakesItsPressesAndAPressElsewhereCuesOnceHeld) {
  helper.press = "S\tBold\t-1\n";
  ScriptedPeer peer([this](const std::string& l) { return helper.answer(l); });
  const auto [wx, wy] = window_at(150, 60);
  ASSERT_EQ(plvmac::edit_in_place(wx, wy), 1);
  bridge_env::put("tedit-state.txt", "1\n" + kNumbers + "\nSales\n");
  // A press on the bar: its style goes to the VBA (step 3), and the press
  // and its release are the overlay's.
  EXPECT_FALSE(plvmac::on_event(at(PLVMAC_LEFT_DOWN, 130, 780)));
  EXPECT_FALSE(plvmac::on_event(at(PLVMAC_LEFT_UP, 130, 780)));
  EXPECT_EQ(bridge_env::starting(peer.lines(), "tp\t"), std::vector<std::string>{"tp\t130\t20"});
  EXPECT_EQ(bridge_env::slurp("tstyle.txt"), "Bold\t-1");
  EXPECT_TRUE(called(9, 3));
  // Mouse moves and right presses are PowerPoint's while the text is edited.
  EXPECT_TRUE(plvmac::on_event(at(PLVMAC_MOUSE_MOVED, 300, 300)));
  EXPECT_TRUE(plvmac::on_event(at(PLVMAC_RIGHT_DOWN, wx, wy)));
  EXPECT_TRUE(bridge_env::starting(peer.lines(), "om\t").empty());

  // A press in PowerPoint's text, held: after 40 polls of 15 ms the tick is
  // cued without waiting for the release.
  helper.press = "N\n";
  overlay_test::hold_left(true);
  EXPECT_TRUE(plvmac::on_event(at(PLVMAC_LEFT_DOWN, 400, 300)));
  for (int i = 0; i < 39; ++i) bridge_env::advance_ms(15);
  EXPECT_EQ(bridge_env::slurp("events.jsonl").find("press held"), std::string::npos);
  bridge_env::advance_ms(15);
  EXPECT_NE(bridge_env::slurp("events.jsonl").find("\"why\":\"press held\""), std::string::npos);
  overlay_test::hold_left(false);
  EXPECT_TRUE(plvmac::on_event(at(PLVMAC_LEFT_UP, 400, 300)));

  // Command+S while the VBA's state says the edit is over: nothing to keep.
  bridge_env::put("tedit-state.txt", "0\nSales\n");
  EXPECT_TRUE(plvmac::on_event(key(1, PLVMAC_COMMAND)));
  EXPECT_TRUE(called(9, 4));
  EXPECT_TRUE(bridge_env::starting(peer.lines(), "tk\t").empty());
  EXPECT_NE(bridge_env::slurp("events.jsonl")
                .find("\"ev\":\"text_checkpoint\",\"why\":\"save key\",\"answer\":\"not editing\""),
            std::string::npos);
  bridge_env::put("tedit-state.txt", "1\n" + kNumbers + "\nSales\n");

  // With "no-event-cues" a release cues nothing; the regular tick decides.
  bridge_env::put("no-event-cues", "");
  const std::string before = bridge_env::slurp("events.jsonl");
  EXPECT_TRUE(plvmac::on_event(at(PLVMAC_LEFT_DOWN, 400, 300)));
  for (int i = 0; i < 3; ++i) bridge_env::advance_ms(15);
  EXPECT_EQ(bridge_env::slurp("events.jsonl").find("text_end_cue", before.size()),
            std::string::npos);
  EXPECT_TRUE(plvmac::text_editing());
}

TEST_F(TextEdit, ARefusalOrAHandleLeavesTheDoubleClickToTheRest) {
  ScriptedPeer peer([this](const std::string& l) { return helper.answer(l); });
  const auto [wx, wy] = window_at(150, 60);
  may_start = 0;
  EXPECT_EQ(plvmac::edit_in_place(wx, wy), 0);
  EXPECT_TRUE(bridge_env::starting(peer.lines(), "tb\t").empty());
  EXPECT_NE(bridge_env::slurp("events.jsonl").find("\"ev\":\"text_edit_refused\""),
            std::string::npos);
  may_start = 1;
  helper.begin = "H\n";
  EXPECT_EQ(plvmac::edit_in_place(wx, wy), 2);
  helper.begin = "N\n";
  EXPECT_EQ(plvmac::edit_in_place(wx, wy), 0);
  EXPECT_FALSE(plvmac::text_editing());
  plvmac_set_cb(nullptr);
  EXPECT_EQ(plvmac::edit_in_place(wx, wy), 0);
}

}  // namespace text_edit_test
