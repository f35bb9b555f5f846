#include "cellwright_functions/shared_work.h"

#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace cellwright_functions {
namespace {

using cellwright_core::value::Value;

std::string day_text(int day, std::string_view code, bool date1904) {
  return std::string(code) + ":" + std::to_string(day) + (date1904 ? "/1904" : "");
}

// A pass keeps thousands of TEXT results: every one must be found again
// with its own text after the table has grown many times over, by number,
// code and date system alike, and a result kept once stays.
TEST(SharedWorkText, KeptResultsAreFoundByNumberCodeAndDateSystem) {
  SharedWork work;
  const std::string_view codes[] = {"yyyy-mm-dd", "d mmm", "0.00"};
  for (int day = 0; day < 5000; ++day) {
    for (std::string_view code : codes) {
      for (bool d1904 : {false, true}) {
        const double x = 40000 + day + (code == "0.00" ? 0.5 : 0.0);
        ASSERT_FALSE(work.text_result(x, code, d1904));
        work.keep_text_result(x, code, d1904, Value::text(day_text(day, code, d1904)));
      }
    }
  }
  work.keep_text_result(40000, "yyyy-mm-dd", false, Value::text("replaced"));
  for (int day = 0; day < 5000; ++day) {
    for (std::string_view code : codes) {
      for (bool d1904 : {false, true}) {
        const double x = 40000 + day + (code == "0.00" ? 0.5 : 0.0);
        const auto got = work.text_result(x, code, d1904);
        ASSERT_TRUE(got) << day << " " << code;
        EXPECT_EQ(got->as_text(), day_text(day, code, d1904));
      }
    }
  }
  // Close numbers and codes that share a prefix are their own keys.
  EXPECT_FALSE(work.text_result(40000.25, "yyyy-mm-dd", false));
  EXPECT_FALSE(work.text_result(40001, "yyyy-mm-d", false));
  EXPECT_FALSE(work.text_result(-40001, "yyyy-mm-dd", false));
}

// Codes are compared in turn, so only so many are kept: a pass formatting by
// more codes than that formats the others each time, and the kept ones stay.
TEST(SharedWorkText, CodesPastTheLimitAreNotKept) {
  SharedWork work;
  int kept = 0;
  for (int c = 0; c < 100; ++c) {
    const std::string code = "0." + std::string(static_cast<std::size_t>(c + 1), '0');
    work.keep_text_result(1.5, code, false, Value::text(code));
    if (const auto got = work.text_result(1.5, code, false)) {
      EXPECT_EQ(got->as_text(), code);
      ++kept;
    }
  }
  EXPECT_GE(kept, 16);
  EXPECT_LT(kept, 100);
  EXPECT_TRUE(work.text_result(1.5, "0.0", false));
}

// Threads of a pass find what the others kept in the work they share, each
// in a copy of its own, so that the threads' cells count only on strings of
// their own thread. The threads keep their results side by side, some asking
// while others still keep.
TEST(SharedWorkText, ThreadsFindEachOthersResultsInCopiesOfTheirOwn) {
  SharedWork shared{SharedWork::ForThreads{}};
  constexpr int kThreads = 4, kDays = 3000;
  std::vector<std::vector<std::shared_ptr<const std::string>>> seen(kThreads);
  std::vector<int> wrong(kThreads, 0);
  std::barrier kept(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      SharedWork mine(&shared);
      // Each thread keeps its own share of the days, asking for every day
      // now and then meanwhile.
      for (int day = t; day < kDays; day += kThreads) {
        mine.keep_text_result(40000 + day, "yyyy-mm-dd", false, Value::text(std::to_string(day)));
        const int other = (day * 7) % kDays;
        if (const auto got = mine.text_result(40000 + other, "yyyy-mm-dd", false))
          wrong[t] += got->as_text() != std::to_string(other);
      }
      kept.arrive_and_wait();
      for (int day = 0; day < kDays; ++day) {
        const auto got = mine.text_result(40000 + day, "yyyy-mm-dd", false);
        if (!got) {
          ++wrong[t];
          continue;
        }
        wrong[t] += got->as_text() != std::to_string(day);
        seen[t].push_back(got->text_ptr());
      }
      wrong[t] += mine.text_result(40000, "yyyy-mm-dd", true).has_value();
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(wrong[t], 0) << "thread " << t;
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kDays));
  }
  for (int day = 0; day < kDays; ++day) {
    for (int a = 0; a < kThreads; ++a)
      for (int b = a + 1; b < kThreads; ++b)
        EXPECT_NE(seen[a][day].get(), seen[b][day].get()) << day;
  }
}

}  // namespace
}  // namespace cellwright_functions
