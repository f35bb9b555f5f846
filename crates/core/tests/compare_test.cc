/*
 * Checks two related orderings of cell values: compare, which treats a blank as the neutral value
 * of the other side, and sort_compare, which puts blanks last and ties all errors. Number and text
 * comparison are tested on their own first, then mixed kinds, then a real sort. Expected results
 * are weak orderings, since values that differ, such as texts in different case, may still be
 * equivalent.
 */
#include "cellwright_core/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace compare_test {

using cellwright_core::value::Array;
using cellwright_core::value::CellError;
using cellwright_core::value::compare;
using cellwright_core::value::compare_numbers;
using cellwright_core::value::compare_text;
using cellwright_core::value::sort_compare;
using cellwright_core::value::Value;

constexpr auto kLess = std::weak_ordering::less;
constexpr auto kEqual = std::weak_ordering::equivalent;
constexpr auto kGreater = std::weak_ordering::greater;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Turns an ordering into a word, so a failed EXPECT_STREQ shows "less" or "greater" in readable
// form.
const char* name(std::weak_ordering o) {
  return o == kLess ? "less" : o == kGreater ? "greater" : "equal";
}

TEST(CompareTest, Numbers) {
  struct Row {
    double a, b;
    std::weak_ordering want;
  };
  // The tolerance is narrow: 1 + 1e-15 equals 1, but 1 + 1e-12 is already greater. NaN ties with a
  // number on either side, and infinity still ranks above 1e308.
  const Row rows[] = {
      {0.1 + 0.2, 0.3, kEqual},
      {0.3, 0.1 + 0.2, kEqual},
      {1, 1.0000000001, kLess},
      {1, 1 + 1e-12, kLess},
      {1 + 1e-15, 1, kEqual},
      {0.0, -0.0, kEqual},
      {2, 1, kGreater},
      {-1, 1, kLess},
      {kNaN, 1, kEqual},
      {1, kNaN, kEqual},
      {kInf, 1e308, kGreater},
      {-kInf, kInf, kLess},
      {123456789012345.6, 123456789012345.7, kEqual},  // both round to ...346
      {1.0000000000000002, 1, kEqual},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.a << " vs " << r.b);
    EXPECT_STREQ(name(compare_numbers(r.a, r.b)), name(r.want));
  }
}

TEST(CompareTest, Text) {
  struct Row {
    const char* a;
    const char* b;
    std::weak_ordering want;
  };
  // The first differing character decides before length does, so "b" is greater than "AB", while
  // "ab" is less than "abc" as its prefix. The underscore case fixes the direction of folding: "_"
  // lies between the upper-case and lower-case letters, so it is less than "a" only when letters
  // are lowered.
  const Row rows[] = {
      {"abc", "ABC", kEqual},
      {"abc", "abd", kLess},
      {"ab", "abc", kLess},
      {"b", "AB", kGreater},
      {"", "", kEqual},
      {"", "a", kLess},
      {"ÄPFEL", "äpfel", kEqual},
      {"ΣΟΦΙΑ", "σοφια", kEqual},
      // Full lower-case mapping: capital I with dot above becomes i + U+0307.
      {"\xC4\xB0", "i\xCC\x87", kEqual},
      {"\xC4\xB0", "i", kGreater},
      {"Z", "a", kGreater},  // by code point after lower-casing, not by byte
      {"_", "a", kLess},
      {"\xFF", "\xEF\xBF\xBD", kEqual},  // an ill-formed byte reads as U+FFFD
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.a << " vs " << r.b);
    EXPECT_STREQ(name(compare_text(r.a, r.b)), name(r.want));
  }
}

TEST(CompareTest, MixedKinds) {
  const Value blank;
  const Value arr(Array::scalar(Value::number(1)));
  struct Row {
    const char* name;
    Value a, b;
    std::weak_ordering want;
  };
  // A blank acts as 0, empty text or FALSE to suit the other side, so it is greater than -1 and
  // less than TRUE. Zero gets no tolerance: 1e-20 still exceeds a blank. Otherwise the kind
  // decides, and text is not parsed, so 5 is less than the text "1". Errors rank below a blank
  // though above TRUE, and two arrays tie whatever they hold.
  const Row rows[] = {
      {"blank vs blank", blank, blank, kEqual},
      {"blank vs 0", blank, Value::number(0), kEqual},
      {"blank vs -1", blank, Value::number(-1), kGreater},
      {"blank vs 1e-20", blank, Value::number(1e-20), kLess},
      {"5 vs blank", Value::number(5), blank, kGreater},
      {"blank vs empty text", blank, Value::text(""), kEqual},
      {"blank vs text", blank, Value::text("a"), kLess},
      {"text vs blank", Value::text("a"), blank, kGreater},
      {"empty text vs blank", Value::text(""), blank, kEqual},
      {"blank vs FALSE", blank, Value::boolean(false), kEqual},
      {"blank vs TRUE", blank, Value::boolean(true), kLess},
      {"TRUE vs blank", Value::boolean(true), blank, kGreater},
      {"FALSE vs TRUE", Value::boolean(false), Value::boolean(true), kLess},
      {"5 vs text 1", Value::number(5), Value::text("1"), kLess},
      {"text vs TRUE", Value::text("zzz"), Value::boolean(false), kLess},
      {"TRUE vs error", Value::boolean(true), Value(CellError::Null), kLess},
      {"#CALC! vs #N/A", Value(CellError::Calc), Value(CellError::NA), kGreater},
      {"#NULL! vs #DIV/0!", Value(CellError::Null), Value(CellError::Div0), kLess},
      {"blank vs error", blank, Value(CellError::NA), kGreater},
      {"error vs blank", Value(CellError::NA), blank, kLess},
      {"array vs array", arr, Value(Array::scalar(Value::text("x"))), kEqual},
      {"array vs blank", arr, blank, kGreater},
      {"blank vs array", blank, arr, kLess},
      {"number vs array", Value::number(1e300), arr, kLess},
      {"texts ignore case", Value::text("Apple"), Value::text("apple"), kEqual},
      {"numbers tolerate", Value::number(0.1 + 0.2), Value::number(0.3), kEqual},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_STREQ(name(compare(r.a, r.b)), name(r.want));
  }
}

TEST(CompareTest, SortOrderPutsBlanksLastAndKeepsErrorsTogether) {
  std::vector<Value> values = {
      Value(),           Value::text("b"),      Value(CellError::NA),   Value::boolean(true),
      Value(),           Value::number(3),      Value(CellError::Div0), Value::text("A"),
      Value::number(-1), Value::boolean(false),
  };
  // The sort must be stable because errors tie with each other; an unstable one could swap #N/A
  // and #DIV/0! and break the expected list.
  std::stable_sort(values.begin(), values.end(),
                   [](const Value& a, const Value& b) { return sort_compare(a, b) < 0; });
  std::vector<std::string> got;
  // A blank displays as an empty string, so it gets a visible marker that also sets it apart from
  // empty text.
  for (const Value& v : values) got.push_back(v.is_empty() ? "<blank>" : v.display());
  // Errors compare equal in a sort, so #N/A stays before #DIV/0!.
  const std::vector<std::string> want = {"-1",   "3",    "A",       "b",       "FALSE",
                                         "TRUE", "#N/A", "#DIV/0!", "<blank>", "<blank>"};
  EXPECT_EQ(got, want);

  EXPECT_EQ(sort_compare(Value(), Value(CellError::Null)), kGreater);
  EXPECT_EQ(sort_compare(Value(CellError::Null), Value()), kLess);
  EXPECT_EQ(sort_compare(Value(), Value()), kEqual);
  // All errors tie here, whereas compare ranks them among themselves.
  EXPECT_EQ(sort_compare(Value(CellError::Circ), Value(CellError::Null)), kEqual);
  // Also unlike compare, where a blank equals empty text: in a sort the blank comes after it.
  EXPECT_EQ(sort_compare(Value(), Value::text("")), kGreater);
}

}  // namespace
