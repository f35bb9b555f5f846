/*
 * Guards the table that registers the text functions and the per-argument mask that decides
 * whether an array is applied element by element or passed whole. It checks the rows themselves
 * first, then the effect of argument counts and masks on real calls.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "cellwright_functions/text.h"
#include "text_cases.h"

namespace cellwright_functions::testing {
namespace text_table_test {

TEST(TextTable, RowsMasksAndCategories) {
  const auto rows = text::specs();
  ASSERT_EQ(rows.size(), 48u);
  std::set<std::string> names;
  for (const auto& r : rows) {
    // The insert reports false for a name already seen, which exposes duplicate rows.
    EXPECT_TRUE(names.insert(r.name).second) << r.name;
    EXPECT_FALSE(r.is_volatile) << r.name;
    EXPECT_EQ(r.category, r.name == "USDOLLAR" ? Category::Compatibility : Category::Text) << r.name;
    EXPECT_NE(lookup(r.name), nullptr) << r.name;
  }
  EXPECT_EQ(rows.front().name, "CONCATENATE");
  EXPECT_EQ(rows.back().name, "PHONETIC");
  // The lookup must accept lower case and the _xlfn. prefix.
  const FunctionSpec* join = lookup("_xlfn.textjoin");
  ASSERT_NE(join, nullptr);
  EXPECT_FALSE(join->lifts(0));
  EXPECT_TRUE(join->lifts(1));
  EXPECT_FALSE(join->lifts(5));
  const FunctionSpec* split = lookup("TEXTSPLIT");
  ASSERT_NE(split, nullptr);
  // A 1 marks an argument that lifts; both delimiters and the pad are taken whole.
  EXPECT_EQ(split->scalar, (std::vector<std::uint8_t>{1, 0, 0, 1, 1, 0}));
  EXPECT_EQ(lookup("CONCAT")->max_args, kUnbounded);
  EXPECT_EQ(lookup("MID")->signature, "MID(text, start_num, num_chars)");
}

TEST(TextTable, ArgumentCountsChecked) {
  EXPECT_TRUE(call_named("MID", {typed(txt("abc")), typed(num(1))}) == Value(CellError::Value));
  EXPECT_TRUE(call_named("LEN", {typed(txt("a")), typed(txt("b"))}) == Value(CellError::Value));
  std::vector<Arg> many(255, typed(txt("x")));
  Value got = call_named("CONCATENATE", many);
  EXPECT_TRUE(got == Value::text(std::string(255, 'x'))) << describe(got);
}

TEST(TextTable, MaskDecidesWhatLifts) {
  // TEXTBEFORE lifts its text but takes the delimiter list whole.
  Value got = call_named("TEXTBEFORE", {typed(arr(2, 1, {txt("a-b"), txt("c+d")})),
                                        typed(arr(1, 2, {txt("-"), txt("+")}))});
  // Two texts by two delimiters give a 2x1 result; lifting the delimiters as well would have
  // spread it to 2x2.
  EXPECT_TRUE(got == arr(2, 1, {txt("a"), txt("c")})) << describe(got);
  // CONCAT takes ranges whole; CONCATENATE lifts them.
  got = call_named("CONCAT", {ref(arr(1, 2, {txt("a"), txt("b")}))});
  EXPECT_TRUE(got == txt("ab")) << describe(got);
  got = call_named("CONCATENATE", {ref(arr(1, 2, {txt("a"), txt("b")})), typed(txt("!"))});
  EXPECT_TRUE(got == arr(1, 2, {txt("a!"), txt("b!")})) << describe(got);
}

}  // namespace
}  // namespace cellwright_functions::testing
