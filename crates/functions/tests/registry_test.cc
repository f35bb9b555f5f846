#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "cellwright_functions/function.h"
#include "cellwright_functions/util.h"
#include "test_ctx.h"

namespace registry_test {

using namespace cellwright_functions;
using namespace cellwright_functions::testing;

TEST(Registry, LookupIgnoresCaseBlanksAndFilePrefixes) {
  ASSERT_NE(lookup("ISNUMBER"), nullptr);
  EXPECT_EQ(lookup("  isnumber\t"), lookup("ISNUMBER"));
  EXPECT_EQ(lookup("_xlfn.isnumber"), lookup("ISNUMBER"));
  EXPECT_EQ(lookup("_xlfn._xlws.ISNUMBER"), lookup("ISNUMBER"));
  EXPECT_EQ(lookup("_XLFN."), nullptr);
  EXPECT_EQ(lookup(""), nullptr);
  EXPECT_EQ(lookup("\xC3\xADsnumber"), nullptr);  // a non-ASCII letter is not folded
  EXPECT_EQ(lookup("NOSUCHFUNCTION"), nullptr);
}

TEST(Registry, NamesAreUniqueAndRowsWellFormed) {
  std::set<std::string> seen;
  for (const auto& row : registry::rows()) {
    EXPECT_TRUE(seen.insert(row.name).second) << row.name;
    EXPECT_NE(row.func, nullptr) << row.name;
    EXPECT_LE(row.min_args, row.max_args) << row.name;
    EXPECT_FALSE(row.signature.empty()) << row.name;
    EXPECT_EQ(lookup(row.name), &row);
  }
}

// Every module's table is in, in module order, with the published count of
// rows per category.
TEST(Registry, HoldsEveryModulesRowsByCategory) {
  const auto& rows = registry::rows();
  EXPECT_EQ(rows.size(), 490u);
  const std::size_t expected[] = {55, 11, 47, 25, 29, 78, 110, 54, 16, 12, 42, 3, 7, 1};
  std::size_t counts[14] = {};
  for (const auto& row : rows) ++counts[static_cast<std::size_t>(row.category)];
  for (std::size_t c = 0; c < 14; ++c) EXPECT_EQ(counts[c], expected[c]) << "category " << c;
  // Module boundaries: the statistical table follows the 86 mathematical rows,
  // the smoothing rows follow it, and the database table closes the registry.
  ASSERT_GE(rows.size(), 490u);
  EXPECT_EQ(rows[86].name, "AVERAGE");
  EXPECT_EQ(rows[223].name, "FORECAST.ETS");
  EXPECT_EQ(rows.back().name, "DVARP");
}

TEST(Call, ChecksArgumentCounts) {
  EXPECT_EQ(call_named("NA", {typed(num(1))}), Value(CellError::Value));
  std::vector<Arg> many(255, typed(Value::boolean(true)));
  EXPECT_EQ(call_named("AND", many), Value::boolean(true));
  many.push_back(typed(Value::boolean(true)));
  EXPECT_EQ(call_named("AND", many), Value(CellError::Value));
}

TEST(Call, LiftsArraysWithBroadcasting) {
  // ISEVEN over a 2 by 3 array gives a 2 by 3 array.
  Value grid = arr(2, 3, {num(1), num(-2), num(3), num(-4), num(5), num(-6)});
  Value r = call_named("ISEVEN", {typed(grid)});
  ASSERT_TRUE(r.is_array());
  EXPECT_EQ(r.as_array().rows, 2u);
  EXPECT_EQ(r.as_array().cols, 3u);
  EXPECT_EQ(r.as_array().data[1], Value::boolean(true));
  EXPECT_EQ(r.as_array().data[2], Value::boolean(false));
  // A 1 by 1 lifted call is a scalar.
  EXPECT_EQ(call_named("ISEVEN", {typed(arr(1, 1, {num(4)}))}), Value::boolean(true));

  // A custom two-argument row: a 1x3 row and a 2x1 column broadcast to 2x3;
  // 2x2 with 3x3 gives #N/A outside the smaller one.
  FunctionSpec add;
  add.name = "ADD2";
  add.scalar = {1};
  add.min_args = 2;
  add.max_args = 2;
  add.func = [](Args a, Ctx&) -> Value {
    if (a[0].value.is_error()) return a[0].value;
    if (a[1].value.is_error()) return a[1].value;
    return Value::number(a[0].value.as_number() + a[1].value.as_number());
  };
  FixedCtx ctx;
  std::vector<Arg> args = {typed(arr(1, 3, {num(1), num(2), num(3)})), typed(arr(2, 1, {num(10), num(20)}))};
  Value b = call(add, args, ctx);
  ASSERT_TRUE(b.is_array());
  EXPECT_EQ(b.as_array().data, (std::vector<Value>{num(11), num(12), num(13), num(21), num(22), num(23)}));
  std::vector<Arg> mixed = {typed(arr(2, 2, {num(1), num(1), num(1), num(1)})),
                            typed(arr(3, 3, std::vector<Value>(9, num(1))))};
  Value m = call(add, mixed, ctx);
  ASSERT_EQ(m.as_array().data.size(), 9u);
  EXPECT_EQ(m.as_array().data[2], Value(CellError::NA));
  EXPECT_EQ(m.as_array().data[6], Value(CellError::NA));
  EXPECT_EQ(m.as_array().data[4], num(2));

  // Over ten million elements: #NUM! without calling.
  auto huge = std::make_shared<cellwright_core::value::Array>();
  huge->rows = 3163;
  huge->cols = 3163;
  add.func = [](Args, Ctx&) -> Value { ADD_FAILURE() << "called"; return Value(); };
  std::vector<Arg> big = {typed(Value(std::shared_ptr<const cellwright_core::value::Array>(huge))), typed(num(1))};
  EXPECT_EQ(call(add, big, ctx), Value(CellError::Num));
}

TEST(Call, AddInFunctionsRefuseLogicalCellsAndLaterOnesRanges) {
  const Value yes = Value::boolean(true);
  struct Case {
    const char* name;
    std::vector<Arg> args;
    Value want;
  } cases[] = {
      // A logical read from a cell, also a one-cell range, is #VALUE!.
      {"EOMONTH", {ref(yes), typed(num(1))}, Value(CellError::Value)},
      {"EDATE", {typed(num(45000)), ref(arr(1, 1, {yes}))}, Value(CellError::Value)},
      {"DELTA", {ref(yes), typed(num(1))}, Value(CellError::Value)},
      {"GESTEP", {ref(Value::boolean(false))}, Value(CellError::Value)},
      {"XNPV", {ref(yes), typed(arr(1, 2, {num(-100), num(110)})), typed(arr(1, 2, {num(1), num(366)}))},
       Value(CellError::Value)},
      // ACCRINT's arguments other than its logical calc_method still refuse
      // a logical cell.
      {"ACCRINT", {typed(num(39508)), typed(num(39691)), typed(num(39569)), typed(num(0.1)), typed(num(1000)),
                   typed(num(2)), ref(yes), typed(yes)},
       Value(CellError::Value)},
      // The refused logical takes its place among the arguments' errors: a
      // bad complex number before it is reported first.
      {"IMDIV", {ref(txt("yvj")), ref(yes)}, Value(CellError::Num)},
      {"IMSUB", {ref(txt("yvj")), ref(yes)}, Value(CellError::Num)},
      {"IMSUB", {ref(yes), ref(txt("yvj"))}, Value(CellError::Value)},
      // A typed logical is still read as a number, and a built-in function
      // keeps reading a logical cell as it did.
      {"DELTA", {typed(yes), typed(num(1))}, num(1)},
      {"ABS", {ref(yes)}, num(1)},
      // The later complex and error functions refuse a range of several cells.
      {"IMTAN", {ref(arr(1, 2, {txt("1+i"), txt("2+i")}))}, Value(CellError::Value)},
      {"IMSECH", {ref(arr(2, 1, {txt("1"), txt("2")}))}, Value(CellError::Value)},
      {"ERF.PRECISE", {ref(arr(1, 2, {num(0.5), num(1)}))}, Value(CellError::Value)},
      {"ERFC.PRECISE", {ref(arr(1, 2, {num(0.5), num(1)}))}, Value(CellError::Value)},
      {"XIRR", {typed(arr(1, 2, {num(-100), num(110)})), typed(arr(1, 2, {num(1), num(366)})),
                ref(arr(1, 2, {num(0.1), num(0.2)}))},
       Value(CellError::Value)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call_named(c.name, c.args), c.want) << c.name;
  }
  // A logical argument takes a logical cell as written: ACCRINT's
  // calc_method, after the first interest date too, where TRUE and FALSE
  // differ.
  for (const double issue : {39508.0, 39142.0}) {
    for (const bool method : {true, false}) {
      auto accrint = [&](Arg calc_method) {
        return call_named("ACCRINT", {typed(num(issue)), typed(num(39691)), typed(num(39569)), typed(num(0.1)),
                                      typed(num(1000)), typed(num(2)), typed(num(0)), std::move(calc_method)});
      };
      const Value from_cell = accrint(ref(Value::boolean(method)));
      ASSERT_TRUE(from_cell.is_number()) << issue << " " << method;
      EXPECT_EQ(from_cell, accrint(typed(Value::boolean(method)))) << issue << " " << method;
    }
  }
  // An array written in the formula is still applied element by element.
  Value lifted = call_named("ERF.PRECISE", {typed(arr(1, 2, {num(0), num(0)}))});
  ASSERT_TRUE(lifted.is_array());
  EXPECT_EQ(lifted.as_array().data, (std::vector<Value>{num(0), num(0)}));
}

TEST(Util, ArgumentReaders) {
  std::vector<Arg> a = {typed(Value()), typed(num(-3.7)), typed(num(9007199254740992.0)),
                        typed(num(9007199254740994.0)), typed(txt("12")),
                        ref(arr(2, 1, {num(5), num(6)}))};
  EXPECT_EQ(std::get<1>(util::num(a, 9)), CellError::Value);
  EXPECT_EQ(std::get<0>(util::num(a, 0)), 0.0);
  EXPECT_EQ(std::get<0>(util::num(a, 5)), 5.0);
  EXPECT_EQ(std::get<0>(util::integer(a, 1)), -3);
  EXPECT_EQ(std::get<0>(util::integer(a, 2)), 9007199254740992LL);
  EXPECT_EQ(std::get<1>(util::integer(a, 3)), CellError::Num);
  EXPECT_EQ(std::get<0>(util::integer(a, 4)), 12);
  EXPECT_EQ(std::get<0>(util::opt_num(a, 7, 2.5)), 2.5);
}

TEST(Util, NumberCollections) {
  std::vector<Arg> a = {typed(txt("3")), ref(txt("3")),
                        typed(arr(1, 3, {num(1), txt("2"), Value::boolean(true)})),
                        typed(Value::boolean(true))};
  EXPECT_EQ(std::get<0>(util::numbers(a)), (std::vector<double>{3, 1, 1}));
  std::vector<Arg> b = {ref(txt("abc")), ref(Value::boolean(true)), ref(Value())};
  EXPECT_EQ(std::get<0>(util::numbers_a(b)), (std::vector<double>{0, 1}));
  std::vector<Arg> typed_text = {typed(txt("abc"))};
  EXPECT_EQ(std::get<1>(util::numbers(typed_text)), CellError::Value);
  std::vector<Arg> with_error = {ref(arr(2, 1, {num(1), Value(CellError::Div0)}))};
  EXPECT_EQ(std::get<1>(util::numbers(with_error)), CellError::Div0);
}

TEST(Util, SizesAndResults) {
  using P = std::pair<std::size_t, std::size_t>;
  EXPECT_EQ(std::get<0>(util::check_size(1048576, 9)), P(1048576, 9));
  EXPECT_EQ(std::get<1>(util::check_size(1048576, 10)), CellError::Num);
  EXPECT_EQ(std::get<1>(util::check_size(0.9, 5)), CellError::Value);
  EXPECT_EQ(std::get<0>(util::check_size(2.9, 3.5)), P(2, 3));
  EXPECT_EQ(std::get<1>(util::array_val(2, 3, std::vector<Value>(5))), CellError::Calc);
  EXPECT_EQ(std::get<1>(util::array_val(0, 0, {})), CellError::Calc);

  EXPECT_FALSE(std::signbit(util::finish(num(-0.0)).as_number()));
  EXPECT_EQ(util::finish(num(INFINITY)), Value(CellError::Num));
  EXPECT_EQ(util::finish(Value::text(std::string(32768, 'x'))), Value(CellError::Value));
  EXPECT_TRUE(util::finish(Value::text(std::string(32767, 'x'))).is_text());
  std::string wide;
  for (int i = 0; i < 20000; ++i) wide += "\xC3\xA9";  // 40,000 bytes, 20,000 characters
  EXPECT_TRUE(util::finish(Value::text(wide)).is_text());
}

TEST(Util, Rounding) {
  struct Case {
    int decimals;
    double x;
    double expected;
  } cases[] = {
      {0, -2.5, -3}, {0, -0.4, 0}, {0, 0.5, 1}, {-2, 1250, 1300}, {1, 9.96, 10},
      {5, 1.5, 1.5}, {-500, 123, 0}, {2, 2.675, 2.68}, {2, 1.005, 1.01}, {0, 0.05, 0},
  };
  for (const auto& c : cases) {
    double r = util::round_half_away(c.decimals, c.x);
    EXPECT_EQ(r, c.expected) << c.decimals << " " << c.x;
    if (c.expected == 0) {
      EXPECT_FALSE(std::signbit(r));
    }
  }
  EXPECT_EQ(util::to_sig_digits(3, 123456), 123000);
  EXPECT_EQ(util::to_sig_digits(0, 987), 1000);
  EXPECT_EQ(util::to_sig_digits(50, 0.1), 0.1);
}

}  // namespace
