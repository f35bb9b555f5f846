/*
 * Checks GROUPBY and PIVOTBY by comparing their printed result tables, and the aggregate function
 * beneath them on small lists of values. The cases pass arguments by position, with none() holding
 * the place of a skipped one so that later arguments keep their index. Small data sets with
 * repeated keys, ties, errors and header rows make the grouping, sorting and total rules visible
 * in one string.
 */
#include <gtest/gtest.h>

#include "cellwright_functions/dynamic.h"
#include "lookup_test_util.h"

namespace dynamic_group_test {

using namespace cellwright_functions;
using namespace cellwright_functions::testing;

// Holds no function name, because a table of cases tests a single function, which is given to run.
struct Case {
  const char* name;
  std::vector<Arg> args;
  const char* expected;
};

void run(const char* fn, const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(show_value(call_named(fn, c.args)), c.expected) << c.name;
}

// Unsorted keys with one repeat: with values 1, 2, 3 the groups are "a" = 2 and "b" = 1 + 3 = 4,
// so grouping and sorting both show.
Value bab() { return col({txt("b"), txt("a"), txt("b")}); }
Arg sum() { return typed(txt("SUM")); }
// An empty argument slot.
Arg none() {
  // Left default-constructed, so the argument counts as omitted and the function applies its
  // default.
  Arg a;
  return a;
}

// After the function come the header mode, the total depth, the sort order and the filter. The
// sort order names an output column, with its sign giving the direction, so 2 sorts by the sums
// and -1 by the keys downwards. A column past the output leaves the key order. Total depth 0 drops
// the total row, a negative one puts it on top, and 2 acts as 1 with a single key column.
TEST(Groupby, KeysTotalsAndSorting) {
  Value keys = col({txt("a"), txt("b"), txt("c"), txt("d")});
  // "a" and "c" tie at 5 and must stay in key order in both directions, so a descending sort is
  // not simply the ascending one reversed.
  Value vals = colv({5, 1, 5, 3});
  // Errors sort after numbers going up and before them going down. The two errors keep their key
  // order either way.
  Value errs = col({num(1), kNA, num(3), kDiv0});
  Value ekeys = col({txt("a"), txt("b"), txt("c"), txt("d")});
  run("GROUPBY", {
      {"sum per key", {ref(bab()), ref(colv({1, 2, 3})), sum()}, "{\"a\",2;\"b\",4;\"Total\",6}"},
      {"keys descending", {ref(bab()), ref(colv({1, 2, 3})), sum(), none(), none(), typed(num(-1))},
       "{\"b\",4;\"a\",2;\"Total\",6}"},
      {"by sums ascending, ties in key order", {ref(keys), ref(vals), sum(), none(), typed(num(0)), typed(num(2))},
       "{\"b\",1;\"d\",3;\"a\",5;\"c\",5}"},
      {"by sums descending", {ref(keys), ref(vals), sum(), none(), typed(num(0)), typed(num(-2))},
       "{\"a\",5;\"c\",5;\"d\",3;\"b\",1}"},
      {"column past output keeps keys", {ref(keys), ref(vals), sum(), none(), typed(num(0)), typed(num(5))},
       "{\"a\",5;\"b\",1;\"c\",5;\"d\",3}"},
      {"errors after numbers", {ref(ekeys), ref(errs), sum(), none(), typed(num(0)), typed(num(2))},
       "{\"a\",1;\"c\",3;\"b\",#N/A;\"d\",#DIV/0!}"},
      {"errors first descending", {ref(ekeys), ref(errs), sum(), none(), typed(num(0)), typed(num(-2))},
       "{\"b\",#N/A;\"d\",#DIV/0!;\"c\",3;\"a\",1}"},
      {"no total", {ref(bab()), ref(colv({1, 2, 3})), sum(), none(), typed(num(0))}, "{\"a\",2;\"b\",4}"},
      {"total on top", {ref(bab()), ref(colv({1, 2, 3})), sum(), none(), typed(num(-1))},
       "{\"Total\",6;\"a\",2;\"b\",4}"},
      {"depth 2 is 1", {ref(bab()), ref(colv({1, 2, 3})), sum(), none(), typed(num(2))},
       "{\"a\",2;\"b\",4;\"Total\",6}"},
      {"case-blind keys", {ref(col({txt("x"), txt("X")})), ref(colv({1, 2})), sum(), none(), typed(num(0))}, "{\"x\",3}"},
      {"1 and TRUE apart", {ref(col({num(1), kT})), ref(colv({1, 2})), sum(), none(), typed(num(0))},
       "{1,1;TRUE,2}"},
      {"two key columns", {ref(arr(3, 2, {txt("a"), num(2), txt("a"), num(1), txt("a"), num(2)})), ref(colv({1, 2, 3})),
                           sum()},
       "{\"a\",1,2;\"a\",2,4;\"Total\",_,6}"},
  });
}

TEST(Groupby, FunctionArgument) {
  // Varies just the function, with the total row off. The groups are "a" = {2} and "b" = {1, 4},
  // so a sum gives 2 and 5, while a sample variance gives 4.5 for "b" and #DIV/0! for the single
  // value of "a".
  auto with = [](Value f) {
    return std::vector<Arg>{ref(bab()), ref(colv({1, 2, 4})), typed(std::move(f)), none(), typed(num(0))};
  };
  // Names are matched without regard to case, outer spaces or the prefix. Numbers outside the
  // known codes, a logical and an empty slot are all #VALUE!, but an error passed as the function
  // is returned as it is.
  run("GROUPBY", {
      {"109 is SUM", with(num(109)), "{\"a\",2;\"b\",5}"},
      {"padded lower name", with(txt(" sum ")), "{\"a\",2;\"b\",5}"},
      {"prefixed VAR.S", with(txt("_xlfn.var.s")), "{\"a\",#DIV/0!;\"b\",4.5}"},
      {"other function", with(txt("COUNTIF")), "#VALUE!"},
      {"112", with(num(112)), "#VALUE!"},
      {"0", with(num(0)), "#VALUE!"},
      {"TRUE", with(kT), "#VALUE!"},
      {"empty slot", with(Value()), "#VALUE!"},
      {"error", with(kRef), "#REF!"},
  });
}

TEST(Groupby, HeadersAndFilter) {
  // The first row is a header. With the header mode left out it is recognised and kept out of the
  // groups, but it appears in the output only when mode 3 asks for it.
  Value keys = col({txt("K"), txt("b"), txt("a")});
  Value vals = col({txt("V"), num(1), num(2)});
  // Mode 2 writes generated headings such as "Field 1". A filter shorter than the data drops the
  // rows it does not reach: two flags for three rows leave "b" with 1. If no row passes, the total
  // row still prints a sum of 0, but with totals off nothing is left and the result is #CALC!.
  run("GROUPBY", {
      {"detected header row, not shown", {ref(keys), ref(vals), sum()}, "{\"a\",2;\"b\",1;\"Total\",3}"},
      {"detected header row shown when asked", {ref(keys), ref(vals), sum(), typed(num(3))},
       "{\"K\",\"V\";\"a\",2;\"b\",1;\"Total\",3}"},
      {"header skipped, not shown", {ref(keys), ref(vals), sum(), typed(num(1))}, "{\"a\",2;\"b\",1;\"Total\",3}"},
      {"generated headers", {ref(bab()), ref(colv({1, 2, 3})), sum(), typed(num(2)), typed(num(0))},
       "{\"Field 1\",\"Value 1\";\"a\",2;\"b\",4}"},
      {"field_headers 4", {ref(bab()), ref(colv({1, 2, 3})), sum(), typed(num(4))}, "#VALUE!"},
      {"field_headers -1", {ref(bab()), ref(colv({1, 2, 3})), sum(), typed(num(-1))}, "#VALUE!"},
      {"filter text", {ref(bab()), ref(colv({1, 2, 3})), sum(), none(), none(), none(), ref(col({kT, txt("x"), kT}))},
       "#VALUE!"},
      {"short filter drops last", {ref(bab()), ref(colv({1, 2, 3})), sum(), none(), none(), none(), ref(col({kT, kT}))},
       "{\"a\",2;\"b\",1;\"Total\",3}"},
      {"row count mismatch", {ref(col({txt("a"), txt("b")})), ref(colv({1, 2, 3})), sum()}, "#VALUE!"},
      {"nothing kept", {ref(bab()), ref(colv({1, 2, 3})), sum(), none(), typed(num(0)), none(), ref(col({kF, kF, kF}))},
       "#CALC!"},
      {"total over nothing", {ref(bab()), ref(colv({1, 2, 3})), sum(), none(), none(), none(), ref(col({kF, kF, kF}))},
       "{\"Total\",0}"},
  });
}

TEST(Groupby, Aggregations) {
  using dynamic::Agg;
  // The aggregate takes pointers, so the values live in the lambda's own vector, which must not
  // grow once the pointers are taken.
  auto agg = [](Agg a, std::vector<Value> v) {
    std::vector<const Value*> p;
    for (auto& x : v) p.push_back(&x);
    return show_value(dynamic::aggregate(a, p));
  };
  EXPECT_EQ(agg(Agg::Average, {txt("x"), Value()}), "#DIV/0!");
  // An even count averages the two middle values, here 2 and 3, after sorting.
  EXPECT_EQ(agg(Agg::Median, nums({1, 3, 2, 4})), "2.5");
  EXPECT_EQ(agg(Agg::Median, nums({5, 1, 3})), "3");
  // Text is not converted even if it looks like a number, so the median has nothing to work on.
  EXPECT_EQ(agg(Agg::Median, {txt("1")}), "#NUM!");
  EXPECT_EQ(agg(Agg::StdevS, nums({4})), "#DIV/0!");
  // The mean is 5 and the squared deviations add up to 32. The sample form takes the root of 32 /
  // 7, the population form on the next line that of 32 / 8, which is exactly 2.
  EXPECT_EQ(agg(Agg::StdevS, nums({2, 4, 4, 4, 5, 5, 7, 9})), "2.1380899352994");
  EXPECT_EQ(agg(Agg::StdevP, nums({2, 4, 4, 4, 5, 5, 7, 9})), "2");
  EXPECT_EQ(agg(Agg::VarP, nums({3, 3})), "0");
  // Without any number the product is 0, not the neutral 1, and the maximum is 0 as well.
  EXPECT_EQ(agg(Agg::Product, {txt("a"), txt("b")}), "0");
  EXPECT_EQ(agg(Agg::Max, {txt("a"), txt("b")}), "0");
  EXPECT_EQ(agg(Agg::Min, nums({-3, 2})), "-3");
  EXPECT_EQ(agg(Agg::Product, nums({-3, 2})), "-6");
  // CountA counts errors and text and skips just the empty value. Count below takes numbers alone
  // and lets an error pass without returning it, whereas Sum returns the error.
  EXPECT_EQ(agg(Agg::CountA, {txt("a"), kNA, Value(), num(1)}), "3");
  EXPECT_EQ(agg(Agg::Count, {num(1), kNA, txt("2"), num(3)}), "2");
  EXPECT_EQ(agg(Agg::Sum, {num(1), kNA, num(3)}), "#N/A");
  EXPECT_EQ(agg(Agg::Sum, {txt("5"), kT}), "0");
  // The sum overflows to infinity, which is reported as #NUM! and not stored as a number.
  EXPECT_EQ(agg(Agg::Sum, nums({1e308, 1e308})), "#NUM!");
}

TEST(Pivotby, CrossTable) {
  // Paired with the column keys and values below, this gives r1/c2 = 1, r2/c1 = 2 and r1/c1 = 3.
  // There is no r2/c2 row, so that cell of the cross table stays empty instead of showing 0.
  Value rk = col({txt("r1"), txt("r2"), txt("r1")});
  Value ck = col({txt("c2"), txt("c1"), txt("c1")});
  // The second value column is ten times the first, so a swapped column shows up at once. With two
  // value columns the output gains a second heading row; with one it does not.
  Value v2 = arr(3, 2, nums({1, 10, 2, 20, 3, 30}));
  Value v1 = colv({1, 2, 3});
  // The corner above the row keys holds empty texts, as Excel's does.
  run("PIVOTBY",
      {
          {"two value columns",
           {ref(rk), ref(ck), ref(v2), sum()},
           "{\"\",\"c1\",\"c1\",\"c2\",\"c2\",\"Total\",\"Total\";"
           "\"\",\"Value 1\",\"Value 2\",\"Value 1\",\"Value 2\",\"Value 1\",\"Value 2\";"
           "\"r1\",3,30,1,10,4,40;"
           "\"r2\",2,20,_,_,2,20;"
           "\"Total\",5,50,1,10,6,60}"},
          {"total slot left",
           {ref(rk), ref(ck), ref(v1), sum(), none(), none(), none(), typed(num(-1))},
           "{\"\",\"Total\",\"c1\",\"c2\";\"r1\",4,3,1;\"r2\",2,2,_;\"Total\",6,5,1}"},
          {"no total slot, no total row",
           {ref(rk), ref(ck), ref(v1), sum(), none(), typed(num(0)), none(), typed(num(0))},
           "{\"\",\"c1\",\"c2\";\"r1\",3,1;\"r2\",2,_}"},
          {"column keys descending",
           {ref(rk), ref(ck), ref(v1), sum(), none(), typed(num(0)), none(), typed(num(0)),
            typed(num(-1))},
           "{\"\",\"c2\",\"c1\";\"r1\",1,3;\"r2\",_,2}"},
          {"detected headers, not shown",
           {ref(col({txt("R"), txt("r1")})), ref(col({txt("C"), txt("c1")})),
            ref(col({txt("V"), num(7)})), sum(), none(), typed(num(0)), none(), typed(num(0))},
           "{\"\",\"c1\";\"r1\",7}"},
          {"detected headers shown when asked",
           {ref(col({txt("R"), txt("r1")})), ref(col({txt("C"), txt("c1")})),
            ref(col({txt("V"), num(7)})), sum(), typed(num(3)), typed(num(0)), none(), typed(num(0))},
           "{\"\",\"c1\";\"R\",\"V\";\"r1\",7}"},
          {"row count mismatch", {ref(rk), ref(col({txt("a")})), ref(v1), sum()}, "#VALUE!"},
          {"bad function", {ref(rk), ref(ck), ref(v1), typed(num(13))}, "#VALUE!"},
      });
}

TEST(Pivotby, SizeLimit) {
  // 3,200 distinct row keys against 3,200 distinct column keys: over 10,000,000 cells.
  const std::size_t n = 3200;
  // Repeated keys would merge into one group, so distinct numbers are used to reach the full grid.
  std::vector<Value> keys, vals;
  for (std::size_t i = 0; i < n; ++i) {
    keys.push_back(num(static_cast<double>(i)));
    vals.push_back(num(1));
  }
  // One column serves as both row and column keys, so 3,200 input rows ask for 3,200 x 3,200 =
  // 10,240,000 cells. The limit thus applies to the size of the output, not to the amount of data.
  Value k = col(keys);
  EXPECT_EQ(show_value(call_named("PIVOTBY", {ref(k), ref(k), ref(col(vals)), sum()})), "#NUM!");
}

}  // namespace
