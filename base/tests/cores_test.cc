#include "plv_base/cores.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace {

// The count follows the calling thread's affinity, not the machine's: one
// allowed core counts one, and the whole set counts again once restored.
TEST(UsableCores, FollowTheAffinity) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(plv_base::usable_cores(), static_cast<std::size_t>(CPU_COUNT(&all)));
  int cpu = 0;
  while (!CPU_ISSET(cpu, &all)) ++cpu;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(plv_base::usable_cores(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(plv_base::usable_cores(), static_cast<std::size_t>(CPU_COUNT(&all)));
}

}  // namespace
