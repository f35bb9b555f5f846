// The chart-write commit: what reaches write.txt and the VBA, and what ends
// in a reload instead.
#include <gtest/gtest.h>

#include <vector>

#include "bridge_env.h"
#include "plvmac/bridge.h"
#include "plvmac/plvmac.h"

namespace commit_test {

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
