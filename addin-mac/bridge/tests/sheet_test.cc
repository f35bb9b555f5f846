// The data sheet from the library's side: the window's place in "gsopen",
// the poll timer and its answers, the pushed cue, and the session whose
// writes become one undo step.
#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "bridge_env.h"
#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/plvmac.h"
#include "plvmac/sheet.h"
#include "scripted_peer.h"
#include "undo_host.h"

namespace overlay_test {
void show_view(bool on);
}

namespace sheet_test {

using scripted_peer::framed;
using scripted_peer::ScriptedPeer;

std::vector<long long>& ops() {
  static std::vector<long long> o;
  return o;
}

// The VBA: operation 1 applies the write, so the slide description that
// the session reads afterwards states the chart's new document.
int applied = 0;
long long vba(long long op, long long) {
  ops().push_back(op);
  if (op == 1) {
    ++applied;
    bridge_env::put("shapes.txt",
                    "s\nt\nC\tc1\t400\t300\t{\"doc\":" + std::to_string(applied) + "}\n");
  }
  return 1;
}

// A helper whose answers to "gsopen" and to each "gspoll" a test scripts.
struct Sheet {
  std::mutex mu;
  std::string open_answer = "G\n";
  std::deque<std::string> polls;  // then "N" for ever
  std::string answer(const std::string& line) {
    std::lock_guard<std::mutex> g(mu);
    if (line.rfind("gsopen\t", 0) == 0) return framed(open_answer);
    if (line.rfind("gspoll\t", 0) == 0) {
      if (polls.empty()) return framed("N\n");
      std::string a = polls.front();
      polls.pop_front();
      return a.empty() ? std::string() : framed(a);
    }
    return framed("ok\n");
  }
};

std::vector<std::string> starting(const std::vector<std::string>& lines, const std::string& head) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(head, 0) == 0) out.push_back(l);
  return out;
}

class DataSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_env::home();
    bridge_env::remove("no-event-cues");
    bridge_env::put("shapes.txt", "s\nt\nC\tc1\t400\t300\t{\"doc\":0}\n");
    ops().clear();
    applied = 0;
    undo_host::host() = undo_host::Host{};
    plvmac_set_cb(vba);
    overlay_test::show_view(true);
    plvmac::ov().sel = true;
    plvmac::state().id = "c1";
    plvmac::state().version = "3";
  }
  void TearDown() override {
    plvmac::sheet_stop();
    plvmac::session_end("test over");
    plvmac_set_cb(nullptr);
  }
  Sheet sheet;
};

const std::string kWrite = "D\tx\nI\tc1\nV\t4\nM\tm\n";

TEST_F(DataSheet, OpensOverTheWindowAndCommitsEachEditAsOneSession) {
  sheet.polls = {"N\n", kWrite, kWrite, "X\n"};
  ScriptedPeer peer([this](const std::string& l) { return sheet.answer(l); });
  ASSERT_EQ(plvmac_open_sheet(), 1);
  // 94 % of the visible 1440 x 877 frame, capped at 1280 x 820, centred on
  // the document window (100, 100, 1200, 800) and kept on the screen; the
  // top in top-left coordinates.
  EXPECT_EQ(starting(peer.lines(), "gsopen"),
            std::vector<std::string>{"gsopen\tc1\t3\t60\t0\t1280\t820"});
  EXPECT_TRUE(plvmac::sheet_polling());
  // The push channel is closed: the timer polls every 100 ms.
  for (int i = 0; i < 6; ++i) bridge_env::advance_ms(100);
  EXPECT_EQ(starting(peer.lines(), "gspoll").size(), 4u);
  // A poll after a write carries the version that write answered.
  EXPECT_EQ(starting(peer.lines(), "gspoll")[0], "gspoll\tc1\t3");
  EXPECT_EQ(starting(peer.lines(), "gspoll")[2], "gspoll\tc1\t4");
  EXPECT_EQ(applied, 2);
  // "X": the sheet closed; polling stops and the session's two writes owe
  // PowerPoint exactly one undo step.
  EXPECT_FALSE(plvmac::sheet_polling());
  EXPECT_FALSE(plvmac::session_open());
  EXPECT_EQ(undo_host::host().macros, std::vector<std::string>{"UndoStep wait"});
  bridge_env::advance_ms(1000);
  EXPECT_EQ(starting(peer.lines(), "gspoll").size(), 4u);
}

TEST_F(DataSheet, TheSessionRecordsEachNewDocumentAndEndsOnAnotherSource) {
  sheet.polls = {kWrite, kWrite};
  ScriptedPeer peer([this](const std::string& l) { return sheet.answer(l); });
  ASSERT_EQ(plvmac_open_sheet(), 1);
  bridge_env::advance_ms(100);
  bridge_env::advance_ms(100);
  ASSERT_EQ(applied, 2);
  EXPECT_TRUE(plvmac::session_open());
  // The document before the first write, then one after each write.
  EXPECT_EQ(plvmac::session_entries(), 3u);
  EXPECT_TRUE(undo_host::host().macros.empty());
  // A change from the overlay ends the session: its step is recorded first.
  plvmac::commit(std::string("N\n"), "press", 0);
  EXPECT_FALSE(plvmac::session_open());
  EXPECT_EQ(undo_host::host().macros, std::vector<std::string>{"UndoStep wait"});
}

TEST_F(DataSheet, ASheetClosingBeforeItsLastWriteIsAppliedStillOwesTheStep) {
  // The sheet's last edit and its end arrive together: the write is queued
  // for the VBA when the closing is seen.
  plvmac::commit(kWrite, "sheet", 0);
  plvmac::session_end("sheet closed");
  EXPECT_TRUE(undo_host::host().macros.empty());
  plvmac_run_main_queue();
  EXPECT_EQ(applied, 1);
  EXPECT_FALSE(plvmac::session_open());
  EXPECT_EQ(undo_host::host().macros, std::vector<std::string>{"UndoStep wait"});
  const std::string log = bridge_env::slurp("events.jsonl");
  EXPECT_NE(log.find(R"("ev":"sheet_session_end","why":"sheet closed","writes":1)"),
            std::string::npos)
      << log;
}

TEST_F(DataSheet, AnswersToOpeningAndPolling) {
  struct Case {
    const char* name;
    std::string open_answer;
    std::vector<std::string> polls;
    long long result;
    bool polling_after;          // after the open and one tick
    std::vector<long long> ops;  // callback operations asked for
  } cases[] = {
      {"a linked chart opens its source", "L\n", {}, 1, false, {18}},
      {"a refusal", "E\tno chart\n", {}, -2, false, {}},
      {"no answer", "", {}, -2, false, {}},
      {"the sheet asks for the linked source", "G\n", {"L\n"}, 1, true, {18}},
      {"an error ends polling and reloads", "G\n", {"E\tgone\n"}, 1, false, {2}},
      {"a helper that stops answering ends polling", "G\n", {""}, 1, false, {}},
  };
  for (const auto& c : cases) {
    {
      std::lock_guard<std::mutex> g(sheet.mu);
      sheet.open_answer = c.open_answer;
      sheet.polls.assign(c.polls.begin(), c.polls.end());
    }
    ops().clear();
    ScriptedPeer peer([this, &c](const std::string& l) {
      if (c.open_answer.empty() && l.rfind("gsopen", 0) == 0) return std::string();
      return sheet.answer(l);
    });
    EXPECT_EQ(plvmac_open_sheet(), c.result) << c.name;
    bridge_env::advance_ms(100);
    EXPECT_EQ(plvmac::sheet_polling(), c.polling_after) << c.name;
    EXPECT_EQ(ops(), c.ops) << c.name;
    plvmac::sheet_stop();
  }
}

TEST_F(DataSheet, WithoutASelectedChartNothingIsAsked) {
  ScriptedPeer peer([this](const std::string& l) { return sheet.answer(l); });
  plvmac::ov().sel = false;
  EXPECT_EQ(plvmac_open_sheet(), -1);
  plvmac::ov().sel = true;
  plvmac::state().id.clear();
  EXPECT_EQ(plvmac_open_sheet(), -1);
  plvmac::state().id = "c1";
  overlay_test::show_view(false);
  EXPECT_EQ(plvmac_open_sheet(), -1);
  EXPECT_TRUE(starting(peer.lines(), "gsopen").empty());
}

TEST_F(DataSheet, APushedCuePollsAtOnceUnlessCuesAreOff) {
  ScriptedPeer peer([this](const std::string& l) { return sheet.answer(l); });
  ASSERT_EQ(plvmac_open_sheet(), 1);
  plvmac::push_handle("GS");
  EXPECT_EQ(starting(peer.lines(), "gspoll").size(), 1u);
  EXPECT_TRUE(plvmac::sheet_polling());
  bridge_env::put("no-event-cues", "");
  plvmac::push_handle("GS");
  EXPECT_EQ(starting(peer.lines(), "gspoll").size(), 1u);
  plvmac::sheet_stop();
  bridge_env::remove("no-event-cues");
  // With the sheet closed a cue does nothing either.
  plvmac::push_handle("GS");
  EXPECT_EQ(starting(peer.lines(), "gspoll").size(), 1u);
}

}  // namespace sheet_test

namespace sheet_test {

using bridge_env::events_since;

// PowerPoint's Undo and Redo take one of the session's writes back (or make it again)
// each: the VBA then describes the slide with the chart's document of that moment.
struct Stepping : DataSheet {
  std::vector<std::string> docs;  // what the chart showed after each write, in order
  std::size_t shown = 0;
  void show(std::size_t at) {
    shown = at;
    bridge_env::put("shapes.txt", "s\nt\nC\tc1\t400\t300\t" + docs[at] + "\n");
  }
  void SetUp() override {
    DataSheet::SetUp();
    undo_host::host().menu = "Edit\t\t0\nUndo\tz\t1048576\nRedo\tz\t1179648\n";
    undo_host::host().on_perform = [this](int index) {
      if (index == 1 && shown > 0) show(shown - 1);
      if (index == 2 && shown + 1 < docs.size()) show(shown + 1);
    };
  }
  void TearDown() override {
    undo_host::host().on_perform = nullptr;
    DataSheet::TearDown();
  }
  // The user's own Undo or Redo, and the checks after it.
  void user_step(bool redo) {
    undo_host::host().on_perform(redo ? 2 : 1);
    plvmac::after_undo(redo, "key");
    for (int i = 0; i < 10; ++i) bridge_env::advance_ms(60);
  }
};

TEST_F(Stepping, OneUndoWalksBackOverTheSessionsWritesAndOneRedoForward) {
  sheet.polls = {kWrite, kWrite, kWrite};
  ScriptedPeer peer([this](const std::string& l) { return sheet.answer(l); });
  plvmac::state().attached = true;
  ASSERT_EQ(plvmac_open_sheet(), 1);
  for (int i = 0; i < 3; ++i) bridge_env::advance_ms(100);
  ASSERT_EQ(applied, 3);
  ASSERT_EQ(plvmac::session_entries(), 4u);
  for (int i = 0; i <= 3; ++i) docs.push_back("{\"doc\":" + std::to_string(i) + "}");
  shown = 3;
  plvmac::sheet_stop();
  const std::size_t from = bridge_env::slurp("events.jsonl").size();
  undo_host::host().performed.clear();

  // The user's Undo took the third write back; the library takes the other two.
  user_step(false);
  EXPECT_EQ(shown, 0u);
  EXPECT_EQ(undo_host::host().performed, (std::vector<int>{1, 1}));
  EXPECT_EQ(events_since(from, "sheet_session_step"),
            (std::vector<std::string>{R"("ev":"sheet_session_step","redo":0,"at":1)",
                                      R"("ev":"sheet_session_step","redo":0,"at":0)"}));
  EXPECT_TRUE(plvmac::session_open());
  EXPECT_FALSE(plvmac::state().half_stepping);

  // One Redo makes all three again.
  user_step(true);
  EXPECT_EQ(shown, 3u);
  EXPECT_EQ(events_since(from, "sheet_session_step").size(), 4u);
  EXPECT_EQ(events_since(from, "sheet_session_step").back(),
            R"("ev":"sheet_session_step","redo":1,"at":3)");
  EXPECT_FALSE(plvmac::state().half_stepping);
}

TEST_F(Stepping, AStepThatLandsElsewhereEndsTheSessionWithItsOwedStep) {
  sheet.polls = {kWrite, kWrite};
  ScriptedPeer peer([this](const std::string& l) { return sheet.answer(l); });
  plvmac::state().attached = true;
  ASSERT_EQ(plvmac_open_sheet(), 1);
  for (int i = 0; i < 2; ++i) bridge_env::advance_ms(100);
  ASSERT_EQ(applied, 2);
  plvmac::sheet_stop();
  // PowerPoint's entry before the session's last write is not the document the
  // session started from (someone else changed the chart in between).
  docs = {"{\"other\":0}", "{\"doc\":1}", "{\"doc\":2}"};
  shown = 2;
  const std::size_t from = bridge_env::slurp("events.jsonl").size();
  undo_host::host().macros.clear();
  user_step(false);
  EXPECT_TRUE(events_since(from, "sheet_session_step").empty());
  EXPECT_EQ(events_since(from, "sheet_session_end"),
            (std::vector<std::string>{
                R"("ev":"sheet_session_end","why":"a step reached another document","writes":2)"}));
  EXPECT_FALSE(plvmac::session_open());
  EXPECT_EQ(undo_host::host().macros, std::vector<std::string>{"UndoStep wait"});
  EXPECT_FALSE(plvmac::state().half_stepping);
  EXPECT_EQ(undo_host::host().performed, std::vector<int>{1});
  // An undo outside a session steps nothing further.
  undo_host::host().performed.clear();
  user_step(false);
  EXPECT_TRUE(undo_host::host().performed.empty());
}

}  // namespace sheet_test
