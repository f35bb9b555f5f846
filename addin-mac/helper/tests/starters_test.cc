// The starter-template list: computed once however many threads read it
// first, empty with one diagnostic line when the script fails.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "plv_pptx_mac_helper/boot/starters.h"

namespace starters_test {

using plv_pptx_mac_helper::boot::starters::Starters;

TEST(Starters, ConcurrentFirstReadsRunTheSourceOnce) {
  std::atomic<int> runs{0};
  std::ostringstream err;
  Starters list(
      [&]() -> std::variant<std::vector<plv_json::Value>, plv_pptx_chartops::Error> {
        runs.fetch_add(1);
        // The pause keeps the first run open while the other readers arrive. Without it the list
        // could be finished before a second thread asks, and the race would go untested.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::vector<plv_json::Value>{plv_json::Value("a"), plv_json::Value("b")};
      },
      err);
  std::vector<std::thread> readers;
  std::atomic<int> full{0};
  for (int i = 0; i < 8; ++i)
    readers.emplace_back([&] {
      // A reader that comes during the run must block until both items are there; an early return
      // with an empty list would leave `full` below 8.
      if (list.get().size() == 2) full.fetch_add(1);
    });
  // The threads use `list` and the counters by reference, so they are joined before the results
  // are read.
  for (auto& t : readers) t.join();
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(full.load(), 8);
  EXPECT_EQ(err.str(), "");
}

TEST(Starters, AFailureLeavesTheListEmptyForGood) {
  int runs = 0;
  std::ostringstream err;
  Starters list(
      [&]() -> std::variant<std::vector<plv_json::Value>, plv_pptx_chartops::Error> {
        ++runs;
        return plv_pptx_chartops::Error{"the chart op engine failed: x; nothing changed",
                                        plv_pptx_chartops::kChartEngine};
      },
      err);
  EXPECT_TRUE(list.get().empty());
  // The second read must give the remembered empty list without running the source again.
  EXPECT_TRUE(list.get().empty());
  EXPECT_EQ(runs, 1);
  // The whole log is compared, so a second diagnostic line from the second read would fail here.
  EXPECT_EQ(err.str(),
            "starter templates: the chart op engine failed: x; nothing changed (chart_engine)\n");
}

TEST(Starters, TheProcessListHoldsEveryRecipe) {
  plv_pptx_mac_helper::boot::starters::start_thread(std::cerr);
  const auto& list = plv_pptx_mac_helper::boot::starters::STARTERS.get();
  // The count is exact: adding or removing a recipe means changing this number too.
  ASSERT_EQ(list.size(), 44u);
  EXPECT_EQ(plv_json::dump(list.front()["id"]), "\"recipe:pl-bridge\"");
}

// The names of the threads a process runs now.
std::vector<std::string> thread_names(pid_t pid) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a process that has already gone gives an empty list instead of an
  // exception.
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    // If a thread ends between the listing and this read, its name stays empty and matches
    // nothing.
    std::getline(comm, name);
    names.push_back(name);
  }
  return names;
}

TEST(Starters, ServerModeStartsTheEngineThreadAfterListening) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("plv-starters-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string err = (dir / "err.txt").string();
  const pid_t helper = ::fork();
  if (helper == 0) {
    // The helper inherits this redirected stream through exec, so its log can be read from the
    // file after it is killed.
    std::freopen(err.c_str(), "w", stderr);
    const std::string sock = (dir / "helper.sock").string();
    ::execl(PLV_HELPER_EXE, PLV_HELPER_EXE, "--no-fonts", sock.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  bool engine = false;
  // At most 400 rounds of 25 ms, about 10 s, are spent waiting for the thread to appear.
  for (int i = 0; i < 400 && !engine; ++i) {
    for (const auto& name : thread_names(helper)) engine = engine || name == "chartops";
    if (!engine) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ::kill(helper, SIGKILL);
  int status = 0;
  ::waitpid(helper, &status, 0);
  std::ifstream in(err);
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_TRUE(engine) << log.str();
  EXPECT_NE(log.str().find("listening on"), std::string::npos) << log.str();
  // A failed script would log a line with this prefix, as the test above shows.
  EXPECT_EQ(log.str().find("starter templates:"), std::string::npos) << log.str();
  std::filesystem::remove_all(dir);
}

}  // namespace starters_test
