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
