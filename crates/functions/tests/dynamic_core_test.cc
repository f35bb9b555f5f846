/*
 * Checks FILTER, SORT, SORTBY and UNIQUE by calling them by name and comparing the printed result,
 * then tests the row keys, key comparison and argument readers beneath them directly. In the
 * printed form a semicolon ends a row, a comma separates columns, an underscore is an empty cell
 * and text is quoted, so one string checks shape, kinds and order together. The last test pins the
 * function table itself.
 */
#include <gtest/gtest.h>

#include "cellwright_functions/dynamic.h"
#include "lookup_test_util.h"

namespace dynamic_core_test {

using namespace cellwright_functions;
using namespace cellwright_functions::testing;

// The name labels a failure, since many cases call the same function.
struct Case {
  const char* name;
  const char* fn;
  std::vector<Arg> args;
  const char* expected;
};

void run(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(show_value(call_named(c.fn, c.args)), c.expected) << c.name;
}

Value abc() { return col({txt("a"), txt("b"), txt("c")}); }

// The shape of the flags decides what is filtered: three in a column pick rows of the 3 by 2 data,
// two in a row pick columns, and another length is #VALUE!. A non-zero number or TRUE keeps a
// line, an empty cell drops it, text is refused even when it reads TRUE, and an error among the
// flags becomes the result.
TEST(DynamicCore, Filter) {
  Value data = arr(3, 2, nums({1, 10, 2, 20, 3, 30}));
  run({
      {"keeps flagged rows in order", "FILTER", {ref(data), typed(col({kT, kF, num(2)}))}, "{1,10;3,30}"},
      {"all false", "FILTER", {ref(data), typed(col({kF, kF, kF}))}, "#CALC!"},
      {"all false, text if_empty", "FILTER", {ref(data), typed(col({kF, kF, kF})), typed(txt("none"))}, "\"none\""},
      {"all false, range if_empty", "FILTER", {ref(data), typed(col({kF, kF, kF})), ref(rowv({7, 8}))}, "{7,8}"},
      {"column mode", "FILTER", {ref(data), typed(row({kF, kT}))}, "{10;20;30}"},
      {"wrong include length", "FILTER", {ref(data), typed(rowv({1, 0, 1}))}, "#VALUE!"},
      {"text TRUE flag", "FILTER", {ref(data), typed(col({kT, txt("TRUE"), kT}))}, "#VALUE!"},
      {"error flag wins", "FILTER", {ref(data), typed(col({kT, kNA, kT}))}, "#N/A"},
      {"1x1 include on one row", "FILTER", {ref(rowv({1, 2, 3})), typed(kT)}, "{1,2,3}"},
      {"error array", "FILTER", {typed(kRef), typed(kT)}, "#REF!"},
      {"empty flag is false", "FILTER", {ref(abc()), ref(col({Value(), kT, Value()}))}, "{\"b\"}"},
  });
}

TEST(DynamicCore, Sort) {
  // One value of each kind, already in ascending order: number, text, logical, error, empty.
  // Descending reverses the first four, but the empty cell stays last.
  Value mixed = col({num(2), txt("b"), kT, kNA, Value()});
  // The first column repeats its keys, so ties show whether the sort is stable. "a" and "A"
  // compare equal, so they keep their input order even when both keys sort descending.
  Value two = arr(4, 2, {num(1), txt("x"), num(2), txt("a"), num(1), txt("b"), num(2), txt("A")});
  // An order is truncated before it is checked, so -1.5 passes as -1 while 2 fails. An error in
  // the array outranks a bad index: #DIV/0! comes back although index 0 alone would be #VALUE!.
  run({
      {"ascending", "SORT", {ref(colv({3, 1, 2}))}, "{1;2;3}"},
      {"kinds ascending", "SORT", {ref(mixed)}, "{2;\"b\";TRUE;#N/A;_}"},
      {"kinds descending", "SORT", {ref(mixed), typed(Value()), typed(num(-1))}, "{#N/A;TRUE;\"b\";2;_}"},
      {"index 0", "SORT", {ref(two), typed(num(0))}, "#VALUE!"},
      {"index past width", "SORT", {ref(two), typed(num(3))}, "#VALUE!"},
      {"order 2", "SORT", {ref(two), typed(num(1)), typed(num(2))}, "#VALUE!"},
      {"order -1.5 is -1", "SORT", {ref(colv({1, 3, 2})), typed(num(1)), typed(num(-1.5))}, "{3;2;1}"},
      {"stable, case-blind keys", "SORT", {ref(two), typed(num(1))}, "{1,\"x\";1,\"b\";2,\"a\";2,\"A\"}"},
      {"two keys, one order", "SORT", {ref(two), typed(rowv({1, 2})), typed(rowv({1}))},
       "{1,\"b\";1,\"x\";2,\"a\";2,\"A\"}"},
      {"two keys, mixed orders", "SORT", {ref(two), typed(rowv({1, 2})), typed(rowv({-1, -1}))},
       "{2,\"a\";2,\"A\";1,\"x\";1,\"b\"}"},
      {"order list too long", "SORT", {ref(two), typed(rowv({1, 2})), typed(rowv({1, -1, 1}))}, "#VALUE!"},
      {"by column", "SORT", {ref(arr(2, 3, nums({3, 1, 2, 30, 10, 20}))), typed(Value()), typed(Value()), typed(kT)},
       "{1,2,3;10,20,30}"},
      {"array error first", "SORT", {typed(kDiv0), typed(num(0))}, "#DIV/0!"},
      {"tolerant number order", "SORT", {ref(colv({0.30000000000000004, 0.3, 0.1}))}, "{0.1;0.3;0.3}"},
  });
}

// A key array has to match the data in length, and a row of keys sorts columns. Later keys settle
// ties in earlier ones: with 1,2,1 and then 9,0,5, "c" (1,5) comes before "a" (1,9), and "b" is
// last. A further key array must have the same shape as the first.
TEST(DynamicCore, Sortby) {
  Value data = col({txt("a"), txt("b"), txt("c")});
  run({
      {"by column", "SORTBY", {ref(data), ref(colv({3, 1, 2}))}, "{\"b\";\"c\";\"a\"}"},
      {"descending", "SORTBY", {ref(data), ref(colv({3, 1, 2})), typed(num(-1))}, "{\"a\";\"c\";\"b\"}"},
      {"length mismatch", "SORTBY", {ref(data), ref(colv({3, 1}))}, "#VALUE!"},
      {"row by-array sorts columns", "SORTBY", {ref(rowv({1, 2, 3})), ref(rowv({2, 3, 1}))}, "{3,1,2}"},
      {"second key ascending", "SORTBY", {ref(data), ref(colv({1, 2, 1})), typed(num(1)), ref(colv({9, 0, 5}))},
       "{\"c\";\"a\";\"b\"}"},
      {"order 0", "SORTBY", {ref(data), ref(colv({3, 1, 2})), typed(num(0))}, "#VALUE!"},
      {"second by-array other shape", "SORTBY", {ref(data), ref(colv({3, 1, 2})), typed(num(1)), ref(rowv({1, 2, 3}))},
       "#VALUE!"},
  });
}

// Lines are compared whole and the first spelling is kept. Equality is strict about kind, so 1 and
// TRUE, or an empty cell and an empty text, stay apart. 0.1 + 0.2 and 0.3 print alike but differ
// in their last bits, so both remain. When nothing occurs exactly once the result is #CALC!, not
// an empty array.
TEST(DynamicCore, Unique) {
  run({
      {"first of each", "UNIQUE", {ref(colv({1, 1, 2}))}, "{1;2}"},
      {"exactly once", "UNIQUE", {ref(colv({1, 1, 2})), typed(kF), typed(kT)}, "{2}"},
      {"none exactly once", "UNIQUE", {ref(colv({1, 1})), typed(kF), typed(kT)}, "#CALC!"},
      {"case-blind, first spelling", "UNIQUE", {ref(col({txt("Apple"), txt("APPLE"), txt("b")}))}, "{\"Apple\";\"b\"}"},
      {"1 and TRUE differ", "UNIQUE", {ref(col({num(1), kT}))}, "{1;TRUE}"},
      {"blank and empty text differ", "UNIQUE", {ref(col({Value(), txt(""), Value()}))}, "{_;\"\"}"},
      {"bitwise numbers", "UNIQUE", {ref(colv({0.1 + 0.2, 0.3}))}, "{0.3;0.3}"},
      {"by column", "UNIQUE", {ref(arr(2, 3, nums({1, 2, 1, 5, 6, 5}))), typed(kT)}, "{1,2;5,6}"},
      {"whole rows", "UNIQUE", {ref(arr(3, 2, nums({1, 2, 1, 3, 1, 2})))}, "{1,2;1,3}"},
  });
}

TEST(DynamicCore, KeysAndOrder) {
  using dynamic::row_key;
  Value zero[] = {num(0)}, negzero[] = {num(-0.0)}, f[] = {kF}, e[] = {Value()}, s[] = {txt("")};
  // Negative zero has different bits from zero but must yield the same key, or equal numbers would
  // be grouped apart.
  EXPECT_EQ(row_key(zero), row_key(negzero));
  EXPECT_NE(row_key(zero), row_key(f));
  EXPECT_NE(row_key(e), row_key(s));
  Value ab[] = {txt("a"), txt("b")}, a_b[] = {txt("a\x01" "tb")};
  // Two cells must not share a key with one cell whose text holds a control byte between the same
  // letters, so cell boundaries have to survive in the key.
  EXPECT_NE(row_key(ab), row_key(a_b));
  Value ss[] = {txt("STRASSE")}, lower[] = {txt("strasse")};
  EXPECT_EQ(row_key(ss), row_key(lower));

  // With a descending order the empty cell still sorts after 1, in whichever order the two are
  // passed, whereas 1 now sorts after 2.
  int desc[] = {-1};
  Value one[] = {num(1)}, blank[] = {Value()};
  EXPECT_EQ(dynamic::cmp_keys(one, blank, desc), std::weak_ordering::less);
  EXPECT_EQ(dynamic::cmp_keys(blank, one, desc), std::weak_ordering::greater);
  Value two[] = {num(2)};
  EXPECT_EQ(dynamic::cmp_keys(one, two, desc), std::weak_ordering::greater);
}

// These helpers return either a value, at index 0, or a CellError, at index 1.
TEST(DynamicCore, HelperReaders) {
  using dynamic::int_list;
  // Numbers lose their fraction toward zero, so -1.5 becomes -1, and text that holds a number is
  // accepted.
  auto l = int_list(row({num(2.9), txt("3"), num(-1.5)}));
  ASSERT_FALSE(util::failed(l));
  EXPECT_EQ(std::get<0>(l), (std::vector<std::int64_t>{2, 3, -1}));
  EXPECT_EQ(std::get<1>(int_list(num(2e15))), CellError::Value);
  EXPECT_EQ(std::get<1>(int_list(txt("x"))), CellError::Value);
  // The same oversized number gives #NUM! when read as a count but #VALUE! in an integer list, so
  // the two readers are not interchangeable.
  std::vector<Arg> big{typed(num(2e15))};
  EXPECT_EQ(std::get<1>(dynamic::opt_count(big, 0)), CellError::Num);
  EXPECT_EQ(std::get<1>(dynamic::truthy(txt("TRUE"))), CellError::Value);
  EXPECT_TRUE(std::get<0>(dynamic::truthy(num(-2))));
  // No rows at all is #CALC!, since an empty array cannot be a result. Rows of uneven length are
  // filled to the widest with the pad value.
  std::vector<std::vector<Value>> none;
  EXPECT_EQ(std::get<1>(dynamic::from_rows(none, Value())), CellError::Calc);
  std::vector<std::vector<Value>> ragged{{num(1), num(2)}, {num(3)}};
  EXPECT_EQ(show_value(std::get<0>(dynamic::from_rows(ragged, kNA))), "{1,2;3,#N/A}");
}

TEST(DynamicCore, TableRows) {
  auto rows = dynamic::specs();
  // Stops the test here if the size is wrong, before the fixed positions below are indexed. Adding
  // or moving a table entry means updating the count and those positions.
  ASSERT_EQ(rows.size(), 19u);
  EXPECT_EQ(rows.front().name, "FILTER");
  EXPECT_EQ(rows[5].name, "RANDARRAY");
  EXPECT_TRUE(rows[5].is_volatile);
  EXPECT_EQ(rows[4].category, Category::MathTrig);
  EXPECT_EQ(rows.back().name, "PIVOTBY");
  // Holds for the whole table: no entry lifts its first argument, and RANDARRAY alone is volatile.
  for (const auto& r : rows) {
    EXPECT_FALSE(r.lifts(0)) << r.name;
    EXPECT_EQ(r.is_volatile, r.name == "RANDARRAY") << r.name;
  }
}

}  // namespace
