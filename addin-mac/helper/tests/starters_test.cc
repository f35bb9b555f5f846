// The starter-template list: computed once however many threads read it
// first, empty with one diagnostic line when the script fails.
#include <gtest/gtest.h>

#include <atomic>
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
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return std::vector<plv_json::Value>{plv_json::Value("a"), plv_json::Value("b")};
      },
      err);
  std::vector<std::thread> readers;
  std::atomic<int> full{0};
  for (int i = 0; i < 8; ++i)
    readers.emplace_back([&] {
      if (list.get().size() == 2) full.fetch_add(1);
    });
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
  EXPECT_TRUE(list.get().empty());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(err.str(),
            "starter templates: the chart op engine failed: x; nothing changed (chart_engine)\n");
}

TEST(Starters, TheProcessListHoldsEveryRecipe) {
  plv_pptx_mac_helper::boot::starters::start_thread(std::cerr);
  const auto& list = plv_pptx_mac_helper::boot::starters::STARTERS.get();
  ASSERT_EQ(list.size(), 44u);
  EXPECT_EQ(plv_json::dump(list.front()["id"]), "\"recipe:pl-bridge\"");
}

}  // namespace starters_test
