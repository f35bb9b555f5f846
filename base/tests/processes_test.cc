// The process table read from /proc: a child started after us is the newest of the
// processes a caller picks, and a process that is gone reads as nothing.
#include "plv_base/processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

TEST(Processes, TheChildStartedLastIsTheNewestOfThosePicked) {
  const std::string self = std::to_string(::getpid());
  // Start ticks count in hundredths of a second: wait one out so the child starts later.
  const unsigned long long mine = plv_base::processes::start_ticks(self);
  ASSERT_GT(mine, 0u);
  ::usleep(30000);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  const std::string kid = std::to_string(child);
  EXPECT_GT(plv_base::processes::start_ticks(kid), mine);
  EXPECT_EQ(plv_base::processes::newest_own(
                [&](const std::string& pid) { return pid == self || pid == kid; }),
            child);
  EXPECT_EQ(plv_base::processes::newest_own([&](const std::string& pid) { return pid == self; }),
            ::getpid());
  EXPECT_EQ(plv_base::processes::newest_own([](const std::string&) { return false; }), 0);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // Gone: no start time and no text.
  EXPECT_EQ(plv_base::processes::start_ticks(kid), 0u);
  EXPECT_EQ(plv_base::processes::read_text("/proc/" + kid + "/cmdline"), "");
  // A limit bounds what is read.
  EXPECT_EQ(plv_base::processes::read_text("/proc/self/status", 5).size(), 5u);
}

}  // namespace
