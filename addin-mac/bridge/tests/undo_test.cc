// The undo integration in process: which callback operations close a
// PowerPoint undo step and of which kind, how the step is asked for, and how
// one undo or redo seen several times is followed once, over the test host's
// macro runner and main menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bridge_env.h"
#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/plvmac.h"
#include "undo_host.h"

namespace undo_test {

std::vector<std::pair<long long, long long>>& calls() {
  static std::vector<std::pair<long long, long long>> c;
  return c;
}
// What the VBA answers operation 16 (2: a half step follows).
long long& half_answer() {
  static long long a = 1;
  return a;
}
long long vba(long long op, long long arg) {
  calls().emplace_back(op, arg);
  return op == 16 ? half_answer() : 1;
}

// Where the current test's records begin: the cases share one log.
std::size_t& log_from() {
  static std::size_t from = 0;
  return from;
}

// The log's records of one kind written by the current test.
std::vector<std::string> records(const std::string& ev) {
  return bridge_env::events_since(log_from(), ev);
}

constexpr unsigned long kCmd = 0x100000, kCmdShift = 0x120000;

class Undo : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_env::home();
    // No helper: the reload after an undo only asks the VBA.
    bridge_env::put("no-start", "");
    bridge_env::remove("undostep.txt");
    undo_host::host() = undo_host::Host{};
    plvmac::state() = plvmac::State{};
    plvmac::state().attached = true;
    plvmac::state().enabled = 1;
    half_answer() = 1;
    plvmac_set_cb(vba);
    calls().clear();
    log_from() = bridge_env::slurp("events.jsonl").size();
  }
  void TearDown() override {
    plvmac_set_cb(nullptr);
    ::unsetenv("PLVMAC_CLOCK_OFFSET_MS");
  }
  // Runs the main queue with the clock moved past the undo check's delay.
  static void after_delay() {
    static double offset = 0;
    offset += 1000;
    ::setenv("PLVMAC_CLOCK_OFFSET_MS", std::to_string(offset).c_str(), 1);
    plvmac_run_main_queue();
  }
};

TEST(UndoKind, MenuItemsAreUndoRedoOrNeither) {
  struct Case {
    const char* title;
    const char* key;
    unsigned long mods;
    int kind;
  };
  const Case cases[] = {
      {"Undo Typing", "", 0, 1},
      {"Redo Move", "", 0, 2},
      {"Edit", "z", kCmd, 1},
      {"Edit", "z", kCmd | 0x1234, 1},  // device-dependent bits below the flags
      {"Edit", "y", kCmd, 2},
      {"Edit", "z", kCmdShift, 2},
      {"Edit", "Z", kCmdShift, 2},
      {"Edit", "Z", kCmd, 0},            // upper case needs Shift
      {"Edit", "z", kCmd | 0x80000, 0},  // Option too
      {"Edit", "z", kCmd | 0x40000, 0},  // Control too
      {"Edit", "y", kCmdShift, 0},       // redo by Y takes Command alone
      {"Edit", "z", 0, 0},
      {"Paste", "v", kCmd, 0},
      {"undo", "", 0, 0},  // the title's word is case-sensitive
  };
  for (const auto& c : cases)
    EXPECT_EQ(plvmac::undo_kind(c.title, c.key, c.mods), c.kind)
        << c.title << " " << c.key << " " << c.mods;
}

TEST_F(Undo, EditingOperationsCloseAStepOfTheirKindAndOthersOnlyADueOne) {
  for (long long op = 1; op <= 21; ++op) (void)plvmac::call_vba(op, 0);
  std::vector<std::string> kinds;
  for (const auto& r : records("undo_step"))
    kinds.push_back(r.substr(r.find("\"kind\":") + 7,
                             r.find(',', r.find("\"kind\":")) - r.find("\"kind\":") - 7));
  EXPECT_EQ(kinds, (std::vector<std::string>{"1", "3", "5", "7", "8", "12", "14", "17"}));
  // Each asked PowerPoint once, waiting, and it answered at once.
  EXPECT_EQ(undo_host::host().macros, std::vector<std::string>(8, "UndoStep wait"));
  EXPECT_NE(records("undo_step").front().find("\"sync\":1,\"sync_err\":0,\"err\":0"),
            std::string::npos);
}

TEST_F(Undo, AStepTheVbaAskedForIsRecordedOnceByWhicheverComesFirst) {
  // The next callback takes it, as a step of kind 0; the queued block then
  // finds nothing due.
  EXPECT_EQ(plvmac_undo_step(), 1);
  (void)plvmac::call_vba(2, 0);
  plvmac_run_main_queue();
  auto steps = records("undo_step");
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_NE(steps[0].find("\"kind\":0,"), std::string::npos) << steps[0];
  // Without a callback in between, the queued block records it.
  EXPECT_EQ(plvmac_undo_step(), 1);
  plvmac_run_main_queue();
  steps = records("undo_step");
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_NE(steps[1].find("\"kind\":0,"), std::string::npos) << steps[1];
  // A due step before an editing operation becomes that operation's step.
  EXPECT_EQ(plvmac_undo_step(), 1);
  (void)plvmac::call_vba(5, 0);
  plvmac_run_main_queue();
  steps = records("undo_step");
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_NE(steps[2].find("\"kind\":5,"), std::string::npos) << steps[2];
}

TEST_F(Undo, ADataSheetWriteOwesItsStepUnlessOneWasDue) {
  plvmac::state().sheet_writing = true;
  (void)plvmac::call_vba(1, 0);
  EXPECT_TRUE(records("undo_step").empty());
  EXPECT_TRUE(plvmac::state().sess_owed);
  plvmac::state().sess_owed = false;
  EXPECT_EQ(plvmac_undo_step(), 1);
  (void)plvmac::call_vba(1, 0);
  EXPECT_EQ(records("undo_step").size(), 1u);
  EXPECT_FALSE(plvmac::state().sess_owed);
}

TEST_F(Undo, TheStepIsSentWithoutWaitingWhenQueuedOrWhenTheWaitFails) {
  bridge_env::put("undostep.txt", "queue\n");
  plvmac::record_undo_step(0);
  bridge_env::remove("undostep.txt");
  undo_host::host().wait_result = -1712;  // PowerPoint did not answer in time
  plvmac::record_undo_step(1);
  undo_host::host().send_result = -609;
  plvmac::record_undo_step(1);
  EXPECT_EQ(undo_host::host().macros,
            (std::vector<std::string>{"UndoStep send", "UndoStep wait", "UndoStep send",
                                      "UndoStep wait", "UndoStep send"}));
  const auto steps = records("undo_step");
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0], "\"ev\":\"undo_step\",\"kind\":0,\"sync\":0,\"sync_err\":0,\"err\":0");
  EXPECT_EQ(steps[1], "\"ev\":\"undo_step\",\"kind\":1,\"sync\":0,\"sync_err\":-1712,\"err\":0");
  EXPECT_EQ(steps[2], "\"ev\":\"undo_step\",\"kind\":1,\"sync\":0,\"sync_err\":-1712,\"err\":-609");
}

TEST_F(Undo, OneUndoSeenByMenuAndUndoManagerIsFollowedOnce) {
  plvmac::on_notification("NSMenuDidSendActionNotification\tUndo Move\tz\t1048576");
  plvmac::on_notification("NSUndoManagerDidUndoChangeNotification");
  // Before the delay, only the sighting.
  EXPECT_TRUE(calls().empty());
  after_delay();
  ASSERT_EQ(records("undo_seen").size(), 1u);
  EXPECT_EQ(records("undo_seen")[0], "\"ev\":\"undo_seen\",\"redo\":0,\"via\":\"menu\"");
  // The VBA says whether a half step follows, then describes the slide.
  EXPECT_EQ(calls(), (std::vector<std::pair<long long, long long>>{{16, 1}, {2, 0}}));
  EXPECT_TRUE(undo_host::host().performed.empty());
  EXPECT_TRUE(records("half_step").empty());
  // Once the check ran, the next undo is seen again; other menu items and
  // a detached library are not followed.
  plvmac::on_notification("NSMenuDidSendActionNotification\tCopy\tc\t1048576");
  plvmac::state().attached = false;
  plvmac::on_notification("NSUndoManagerDidRedoChangeNotification");
  plvmac::state().attached = true;
  plvmac::on_notification("NSUndoManagerDidRedoChangeNotification");
  after_delay();
  ASSERT_EQ(records("undo_seen").size(), 2u);
  EXPECT_EQ(records("undo_seen")[1], "\"ev\":\"undo_seen\",\"redo\":1,\"via\":\"undo_manager\"");
  EXPECT_EQ(calls().size(), 4u);
  EXPECT_EQ(calls()[2], (std::pair<long long, long long>{16, 2}));
}

TEST_F(Undo, AnUndoInAnotherKeyWindowIsNotFollowed) {
  // A panel of PowerPoint is key (no document window is bound here).
  undo_host::host().key_window = 7;
  plvmac::on_notification("NSUndoManagerDidUndoChangeNotification");
  plvmac::on_notification("NSMenuDidSendActionNotification\tUndo Typing\tz\t1048576");
  after_delay();
  EXPECT_TRUE(records("undo_seen").empty());
  EXPECT_TRUE(calls().empty());
  // Back in the document (no window key while PowerPoint switches).
  undo_host::host().key_window = 0;
  plvmac::on_notification("NSUndoManagerDidUndoChangeNotification");
  after_delay();
  EXPECT_EQ(records("undo_seen").size(), 1u);
}

TEST_F(Undo, AHalfStepRunsPowerPointsOwnItemOnceMore) {
  // A menu bar whose Undo item sits in a submenu, after a decoy with the
  // key but other modifiers; Redo answers Command-Shift-Z.
  undo_host::host().menu =
      "PowerPoint\t\t0\nAbout\t\t0\nEdit\t\t0\nUndo All\tz\t1572864\nUndo Move\tz\t1048576\n"
      "Redo Move\tZ\t1179648\n";
  half_answer() = 2;
  const plvmac_event key_z = [] {
    plvmac_event e{};
    e.type = PLVMAC_KEY_DOWN;
    e.window = 1;
    e.key = 6;
    e.mods = PLVMAC_COMMAND;
    return e;
  }();
  plvmac_event e = key_z;
  EXPECT_TRUE(plvmac::on_event(e));  // PowerPoint still gets the key
  after_delay();
  EXPECT_EQ(undo_host::host().performed, std::vector<int>{4});
  e.mods = PLVMAC_COMMAND | PLVMAC_SHIFT;
  EXPECT_TRUE(plvmac::on_event(e));
  after_delay();
  EXPECT_EQ(undo_host::host().performed, (std::vector<int>{4, 5}));
  const auto halves = records("half_step");
  ASSERT_EQ(halves.size(), 2u);
  EXPECT_EQ(halves[0], "\"ev\":\"half_step\",\"redo\":0,\"ran\":1,\"via\":\"key\"");
  EXPECT_EQ(halves[1], "\"ev\":\"half_step\",\"redo\":1,\"ran\":1,\"via\":\"key\"");
  // A menu without the item: nothing runs.
  undo_host::host().menu = "Edit\t\t0\n";
  e = key_z;
  (void)plvmac::on_event(e);
  after_delay();
  EXPECT_EQ(undo_host::host().performed.size(), 2u);
  EXPECT_EQ(records("half_step").back(),
            "\"ev\":\"half_step\",\"redo\":0,\"ran\":0,\"via\":\"key\"");
}

TEST_F(Undo, AHostFailureDuringTheCheckLeavesTheNextUndoToBeFollowed) {
  half_answer() = 2;
  undo_host::host().menu_throws = true;
  plvmac::on_notification("NSUndoManagerDidUndoChangeNotification");
  after_delay();
  EXPECT_FALSE(plvmac::state().half_stepping);
  EXPECT_FALSE(plvmac::state().half_due);
  undo_host::host().menu_throws = false;
  plvmac::on_notification("NSUndoManagerDidUndoChangeNotification");
  after_delay();
  EXPECT_EQ(records("undo_seen").size(), 2u);
  EXPECT_EQ(records("half_step").size(), 1u);
}

TEST_F(Undo, PowerPointsUndoButtonIsFoundByItsOwnOrItsParentsLabel) {
  struct Case {
    const char* labels;
    int kind;
  };
  const Case cases[] = {
      {"Undo\nToolbar\n", 1},
      {"Icon\nRedo Typing\nToolbar\n", 2},
      {"Icon\nGroup\nUndo\n", 1},
      {"Icon\nGroup\nToolbar\nUndo\n", 0},  // three levels at most
      {"Zoom\n", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    undo_host::host().labels = c.labels;
    EXPECT_EQ(plvmac::undo_button_at(10, 10), c.kind) << c.labels;
  }
}

}  // namespace undo_test
