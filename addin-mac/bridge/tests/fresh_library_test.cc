// The suites of this program each expect a freshly loaded library, as ctest
// gives them by running each in a process of its own. Run whole (by hand, or
// under a debugger), the program returns the library to that state before each
// suite, so that no suite sees the timers, sockets or flags another left.
#include <gtest/gtest.h>

#include "plvmac/bridge.h"
#include "plvmac/platform.h"
#include "plvmac/plvmac.h"

namespace fresh_library_test {

class FreshLibrary : public ::testing::EmptyTestEventListener {
  void OnTestSuiteStart(const ::testing::TestSuite&) override { plvmac::reset_library(); }
};

const bool kInstalled = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshLibrary);
  return true;
}();

// What a suite leaves behind is gone for the next: a pending timer, a queued
// block, the host's callback and the attached state.
TEST(FreshLibrary, ResetDropsTimersQueuedBlocksAndTheAttachedState) {
  bool ran = false;
  plvmac::platform::timer_after(10, [&ran] { ran = true; });
  plvmac::platform::queue_main([&ran] { ran = true; });
  plvmac::state().attached = true;
  plvmac::state().id = "c1";
  plvmac_set_cb([](long long, long long) -> long long { return 1; });
  ASSERT_GT(plvmac::platform::timers_pending(), 0);
  plvmac::reset_library();
  EXPECT_EQ(plvmac::platform::timers_pending(), 0);
  EXPECT_EQ(plvmac_run_main_queue(), 0);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(plvmac::state().attached);
  EXPECT_TRUE(plvmac::state().id.empty());
  EXPECT_FALSE(plvmac::has_callback());
}

}  // namespace fresh_library_test
