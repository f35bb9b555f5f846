#include "cellwright_functions/shared_work.h"

#include <gtest/gtest.h>

#include <string>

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
        ASSERT_EQ(work.text_result(x, code, d1904), nullptr);
        work.keep_text_result(x, code, d1904, Value::text(day_text(day, code, d1904)));
      }
    }
  }
  work.keep_text_result(40000, "yyyy-mm-dd", false, Value::text("replaced"));
  for (int day = 0; day < 5000; ++day) {
    for (std::string_view code : codes) {
      for (bool d1904 : {false, true}) {
        const double x = 40000 + day + (code == "0.00" ? 0.5 : 0.0);
        const Value* got = work.text_result(x, code, d1904);
        ASSERT_NE(got, nullptr) << day << " " << code;
        EXPECT_EQ(got->as_text(), day_text(day, code, d1904));
      }
    }
  }
  // Close numbers and codes that share a prefix are their own keys.
  EXPECT_EQ(work.text_result(40000.25, "yyyy-mm-dd", false), nullptr);
  EXPECT_EQ(work.text_result(40001, "yyyy-mm-d", false), nullptr);
  EXPECT_EQ(work.text_result(-40001, "yyyy-mm-dd", false), nullptr);
}

// Codes are compared in turn, so only so many are kept: a pass formatting by
// more codes than that formats the others each time, and the kept ones stay.
TEST(SharedWorkText, CodesPastTheLimitAreNotKept) {
  SharedWork work;
  int kept = 0;
  for (int c = 0; c < 100; ++c) {
    const std::string code = "0." + std::string(static_cast<std::size_t>(c + 1), '0');
    work.keep_text_result(1.5, code, false, Value::text(code));
    if (const Value* got = work.text_result(1.5, code, false)) {
      EXPECT_EQ(got->as_text(), code);
      ++kept;
    }
  }
  EXPECT_GE(kept, 16);
  EXPECT_LT(kept, 100);
  EXPECT_NE(work.text_result(1.5, "0.0", false), nullptr);
}

// A thread's SharedWork finds what another thread kept in the one they
// share, in a copy of its own: the threads' cells then count on strings of
// their own thread only.
TEST(SharedWorkText, ThreadsFindEachOthersResultsInCopiesOfTheirOwn) {
  SharedWork shared{SharedWork::ForThreads{}};
  SharedWork first(&shared), second(&shared);
  for (int day = 0; day < 2000; ++day)
    first.keep_text_result(40000 + day, "yyyy-mm-dd", false, Value::text(std::to_string(day)));
  for (int day = 0; day < 2000; ++day) {
    const Value* mine = first.text_result(40000 + day, "yyyy-mm-dd", false);
    const Value* theirs = second.text_result(40000 + day, "yyyy-mm-dd", false);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->as_text(), std::to_string(day));
    EXPECT_NE(theirs->text_ptr().get(), mine->text_ptr().get());
  }
  EXPECT_EQ(second.text_result(40000, "yyyy-mm-dd", true), nullptr);
}

}  // namespace
}  // namespace cellwright_functions
