// The chart-write commit: what reaches write.txt and the VBA, and what ends
// in a reload instead.
#include <gtest/gtest.h>

#include <vector>

#include "bridge_env.h"
#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/plvmac.h"
#include "scripted_peer.h"

namespace commit_test {

using scripted_peer::framed;
using scripted_peer::ScriptedPeer;

std::vector<std::pair<long long, long long>>& calls() {
  static std::vector<std::pair<long long, long long>> c;
  return c;
}

long long record(long long op, long long arg) {
  calls().emplace_back(op, arg);
  return 7;
}

class Commit : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge_env::home();
    bridge_env::remove("write.txt");
    calls().clear();
    plvmac_set_cb(record);
    plvmac_run_main_queue();
    calls().clear();
  }
  void TearDown() override { plvmac_set_cb(nullptr); }
};

TEST_F(Commit, NothingChangedCommitsNothing) {
  plvmac::commit(std::string("N\n"), "press", 0);
  EXPECT_EQ(plvmac_run_main_queue(), 0);
  EXPECT_TRUE(calls().empty());
  EXPECT_FALSE(std::filesystem::exists(plvmac::path_of("write.txt")));
}

TEST_F(Commit, IncompleteWritesAndErrorsReloadInstead) {
  for (const char* a : {"D\tx\nI\tc1\nV\t3\n", "E\tbroken chart"}) {
    calls().clear();
    plvmac::commit(std::string(a), "press", 0);
    plvmac_run_main_queue();
    ASSERT_EQ(calls().size(), 1u) << a;
    EXPECT_EQ(calls()[0].first, 2) << a;
    EXPECT_FALSE(std::filesystem::exists(plvmac::path_of("write.txt"))) << a;
  }
  calls().clear();
  plvmac::commit(std::nullopt, "press", 0);
  plvmac_run_main_queue();
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].first, 2);
}

TEST_F(Commit, WholeWriteWithTailGoesToWriteTxtAndOperationOne) {
  const std::string a = "D\tx\nI\tc1\nV\t3\nM\tm\n&\nI\tc9\nV\t12\n";
  plvmac::commit(a, "press", 0);
  EXPECT_EQ(plvmac::state().id, "c9");
  EXPECT_EQ(plvmac::state().version, "12");
  EXPECT_TRUE(calls().empty());  // the VBA is asked from the main queue, not inside the caller
  EXPECT_EQ(plvmac_run_main_queue(), 1);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].first, 1);
  EXPECT_EQ(bridge_env::slurp("write.txt"), a);
}

// Two edits in the data sheet answered before PowerPoint applied the first:
// PowerPoint gets each write in turn, the second building on the shapes
// the first makes, not the second one twice.
std::vector<std::string>& applied() {
  static std::vector<std::string> a;
  return a;
}

long long apply_write(long long op, long long arg) {
  calls().emplace_back(op, arg);
  if (op == 1) applied().push_back(bridge_env::slurp("write.txt"));
  return 1;
}

TEST_F(Commit, EachQueuedApplyHandsPowerPointItsOwnWrite) {
  applied().clear();
  plvmac_set_cb(apply_write);
  const std::string first = "D\tx\nI\tc1\nV\t3\nM\tfull\nS\tsegments-0-0#a\n";
  const std::string second = "D\ty\nI\tc1\nV\t4\nM\tdiff\nO\tsegments-0-0#a\n";
  plvmac::commit(first, "sheet", 0);
  plvmac::commit(second, "sheet", 0);
  plvmac_run_main_queue();
  EXPECT_EQ(applied(), (std::vector<std::string>{first, second}));
  EXPECT_EQ(bridge_env::slurp("write.txt"), second);
}

TEST_F(Commit, TheElementTableKeepsTheFirst1024ElementsAndShortNames) {
  std::string a = "N\n";
  // 70 bytes: the 63-byte cut falls inside the two-byte "é" at bytes 62-63.
  a += "G\t" + std::string(62, 'n') + "\xC3\xA9" + std::string(6, 'x') + "\tk\t0\t0\t1\t2\t3\t4\n";
  a += "G\tframe\tk\t0\t0\t10\t20\t300\t200\n";
  a += "G\tshort\tk\t1\t2\t3\n";  // under nine fields: not an element
  for (int i = 0; i < 1100; ++i) a += "G\te" + std::to_string(i) + "\tk\t1\t2\t0\t0\t1\t1\n";
  ASSERT_TRUE(plvmac::parse(a));
  const auto& table = plvmac::elements();
  ASSERT_EQ(table.size(), 1024u);
  EXPECT_EQ(table[0].name, std::string(62, 'n'));
  EXPECT_EQ(table[1].name, "frame");
  EXPECT_EQ(table[2].name, "e0");
  EXPECT_EQ(table.back().name, "e1021");
  EXPECT_EQ(table[2].a, 1);
  EXPECT_EQ(table[2].b, 2);
  EXPECT_EQ(plvmac::ov().frame, (plvmac::platform::Rect{10, 20, 300, 200}));
  // An answer without "G" lines keeps the table; one with them replaces it.
  ASSERT_TRUE(plvmac::parse(std::string("N\nV\t4\n")));
  EXPECT_EQ(plvmac::elements().size(), 1024u);
  ASSERT_TRUE(plvmac::parse(std::string("G\tlegend\tk\t0\t0\t1\t1\t5\t5\n")));
  ASSERT_EQ(plvmac::elements().size(), 1u);
  EXPECT_EQ(plvmac::elements()[0].name, "legend");
}

TEST_F(Commit, AFailedDataSheetWriteIsReportedWithItsReason) {
  struct Case {
    std::optional<std::string> refused;
    std::string sent;
  };
  const Case cases[] = {
      {std::nullopt, "gsfail\tthe chart could not be changed"},
      {std::string("a value\tis\nnot a number"), "gsfail\ta value is not a number"},
  };
  for (const auto& c : cases) {
    ScriptedPeer peer([](const std::string&) { return framed("ok\n"); });
    if (c.refused)
      bridge_env::put("refused.txt", *c.refused);
    else
      bridge_env::remove("refused.txt");
    plvmac::state().sheet_writing = true;
    EXPECT_EQ(plvmac_wrote(0), 1);
    plvmac::state().sheet_writing = false;
    std::vector<std::string> sent;
    for (const auto& l : peer.lines())
      if (l.rfind("wrote", 0) == 0 || l.rfind("gsfail", 0) == 0) sent.push_back(l);
    EXPECT_EQ(sent, (std::vector<std::string>{"wrote\t0", c.sent}));
    // The slide is reloaded: every chart is loaded into the helper again.
    calls().clear();
    plvmac_run_main_queue();
    EXPECT_EQ(calls(), (std::vector<std::pair<long long, long long>>{{2, 0}}));
  }
  bridge_env::remove("refused.txt");
}

TEST_F(Commit, WithoutCallbackTheRequestIsSkipped) {
  plvmac_set_cb(nullptr);
  EXPECT_EQ(plvmac::call_vba(1, 0), -999);
}

}  // namespace commit_test

namespace commit_test {

TEST_F(Commit, PushedOperationGoesToOpTxtAndOperationSeven) {
  plvmac::push_handle("Q\tGetSelection\nslide_id\t256\n");
  EXPECT_EQ(bridge_env::slurp("op.txt"), "Q\tGetSelection\nslide_id\t256\n");
  EXPECT_TRUE(calls().empty());
  plvmac_run_main_queue();
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].first, 7);
  calls().clear();
  // A chart write without its "M" line is refused, nothing reaches the VBA.
  plvmac::push_handle("D\tx\nI\tc1\nV\t1\n");
  plvmac_run_main_queue();
  EXPECT_TRUE(calls().empty());
}

}  // namespace commit_test
