/*
 * Pins the function table itself: the order of the rows, their categories, shared function
 * pointers, argument counts and the masks that say which positions are applied element by element.
 * The later tests check that the registry puts these rows first and obeys the counts and masks,
 * and that the shared argument routines truncate, clamp and refuse as the functions expect. Adding
 * or moving a row means updating the order list and the wrapper count together.
 */
#include <set>
#include <string>

#include "cellwright_functions/modules.h"
#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace math_table_test {

using CE = CellError;

// The 86 names in table order. The registry test reads rows by index, so an insertion here also
// shifts the positions it expects after this block.
const std::vector<std::string> kOrder = {
    "SUM", "PERCENTOF", "SUMSQ", "SUMPRODUCT", "SUMX2MY2", "SUMX2PY2", "SUMXMY2", "PRODUCT", "ROUND", "ROUNDUP",
    "ROUNDDOWN", "MROUND", "CEILING", "CEILING.MATH", "CEILING.PRECISE", "ISO.CEILING", "FLOOR", "FLOOR.MATH",
    "FLOOR.PRECISE", "INT", "TRUNC", "MOD", "QUOTIENT", "ABS", "SIGN", "SQRT", "SQRTPI", "POWER", "EXP", "LN", "LOG",
    "LOG10", "PI", "RAND", "RANDBETWEEN", "FACT", "FACTDOUBLE", "COMBIN", "COMBINA", "PERMUT", "PERMUTATIONA", "GCD",
    "LCM", "EVEN", "ODD", "SIN", "COS", "TAN", "ASIN", "ACOS", "ATAN", "ATAN2", "SINH", "COSH", "TANH", "ASINH",
    "ACOSH", "ATANH", "COT", "COTH", "CSC", "CSCH", "SEC", "SECH", "ACOT", "ACOTH", "DEGREES", "RADIANS", "ROMAN",
    "ARABIC", "BASE", "DECIMAL", "MMULT", "MDETERM", "MINVERSE", "MUNIT", "SERIESSUM", "MULTINOMIAL", "SUMIF",
    "SUMIFS", "COUNTIF", "COUNTIFS", "AVERAGEIF", "AVERAGEIFS", "MAXIFS", "MINIFS"};

TEST(MathTable, RowsInOrderWithCategoriesAndSharedWrappers) {
  const auto rows = math::specs();
  // Sizes must agree before the loop uses one index for both lists.
  ASSERT_EQ(rows.size(), kOrder.size());
  std::set<Func> wrappers;
  const std::set<std::string> compat{"CEILING", "FLOOR"};
  const std::set<std::string> stat{"PERMUT", "PERMUTATIONA", "COUNTIF", "COUNTIFS",
                                   "AVERAGEIF", "AVERAGEIFS", "MAXIFS", "MINIFS"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    EXPECT_EQ(r.name, kOrder[i]);
    // A name in neither set falls through to MathTrig, so a new row of another category has to be
    // added to compat or stat.
    const Category want = compat.count(r.name) ? Category::Compatibility
                          : stat.count(r.name) ? Category::Statistical
                                               : Category::MathTrig;
    EXPECT_EQ(r.category, want) << r.name;
    EXPECT_EQ(r.is_volatile, r.name == "RAND" || r.name == "RANDBETWEEN") << r.name;
    // rfind with start position 0 can only match at the front, which makes this a starts-with
    // test: the signature must open with the name and a parenthesis.
    EXPECT_EQ(r.signature.rfind(r.name + "(", 0), 0u) << r.name << ": " << r.signature;
    EXPECT_FALSE(r.description.empty()) << r.name;
    ASSERT_NE(r.func, nullptr) << r.name;
    wrappers.insert(r.func);
  }
  // 86 rows less two shared pairs, the ones compared by name below. A further shared or split
  // wrapper changes this number.
  EXPECT_EQ(wrappers.size(), 84u);
  auto by = [&](const char* name) {
    for (const auto& r : rows) {
      if (r.name == name) return r.func;
    }
    return Func{nullptr};
  };
  EXPECT_EQ(by("CEILING.PRECISE"), by("ISO.CEILING"));
  EXPECT_EQ(by("ROUNDDOWN"), by("TRUNC"));
}

// A mask entry is true where a function wants one value, so that an array there is applied element
// by element, and false where it takes the whole array or range.
TEST(MathTable, ArgumentCountsAndMasks) {
  struct C {
    const char* name;
    std::size_t min, max;
  };
  for (const auto& c : {C{"SUM", 1, kUnbounded}, C{"PI", 0, 0}, C{"TRUNC", 1, 2}, C{"CEILING.MATH", 1, 3},
                        C{"BASE", 2, 3}, C{"SERIESSUM", 4, 4}, C{"SUMIF", 2, 3}, C{"COUNTIFS", 2, kUnbounded},
                        C{"MAXIFS", 3, kUnbounded}, C{"ROMAN", 1, 2}, C{"LOG", 1, 2}, C{"MUNIT", 1, 1}}) {
    const FunctionSpec* s = lookup(c.name);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->min_args, c.min) << c.name;
    EXPECT_EQ(s->max_args, c.max) << c.name;
  }
  // For the criteria functions only the criterion is lifted. COUNTIFS starts its range and
  // criterion pairs at position 0, so odd positions lift; SUMIFS and MINIFS have a leading value
  // range, which moves the criteria to even positions from 2 on.
  struct M {
    const char* name;
    std::vector<bool> lifted;  // positions 0..n-1
  };
  for (const auto& m : {M{"SUM", {false, false, false}}, M{"GCD", {false, false}}, M{"MUNIT", {true}},
                        M{"ROUND", {true, true}}, M{"SERIESSUM", {true, true, true, false, false}},
                        M{"SUMIF", {false, true, false, false}}, M{"COUNTIF", {false, true, true}},
                        M{"COUNTIFS", {false, true, false, true, false, true}},
                        M{"SUMIFS", {false, false, true, false, true, false, true}},
                        M{"MINIFS", {false, false, true, false}}}) {
    const FunctionSpec* s = lookup(m.name);
    ASSERT_NE(s, nullptr);
    for (std::size_t k = 0; k < m.lifted.size(); ++k) EXPECT_EQ(s->lifts(k), m.lifted[k]) << m.name << " " << k;
  }
  // The loop above has already asserted that both rows exist, so the lookups can be dereferenced
  // here. The alternating masks are 256 long, more than the 255 arguments a call may carry.
  EXPECT_EQ(lookup("COUNTIFS")->scalar.size(), 256u);
  EXPECT_EQ(lookup("SUMIFS")->scalar.size(), 256u);
  // 254 is the last position a call can reach, and it is even, hence a criterion.
  EXPECT_TRUE(lookup("SUMIFS")->lifts(254));
  EXPECT_FALSE(lookup("SUMIFS")->lifts(255));
}

TEST(MathTable, RegistryPutsTheMathematicalRowsFirst) {
  const auto& rows = registry::rows();
  // Only a lower bound, since rows of other modules follow.
  ASSERT_GE(rows.size(), kOrder.size());
  for (std::size_t i = 0; i < kOrder.size(); ++i) EXPECT_EQ(rows[i].name, kOrder[i]);
}

TEST(MathTable, RegistryRefusesWrongCountsAndLiftsMaskedPositions) {
  // One more than the 255 arguments allowed. SUM has no maximum of its own, so the refusal has to
  // come from the shared limit.
  std::vector<Arg> many(256, N(1));
  expect_exact({
      {"ROUND", {N(1)}, err(CE::Value), "below the minimum"},
      {"PI", {N(1)}, err(CE::Value), "above the maximum"},
      {"SUM", many, err(CE::Value), "256 arguments"},
      {"ROUND", {A(1, 2, {num(1.25), num(2.5)}), N(1)}, nums(1, 2, {1.3, 2.5})},
      {"SUM", {A(1, 2, {num(1), num(2)})}, num(3)},
      {"_xlfn.CEILING.MATH", {N(2.5)}, num(3)},
  });
}

// digits_arg reads position 1: absent or empty gives 0, fractions are cut toward zero and the
// result is held within -400 to 400.
TEST(MathTable, SharedArgumentRoutines) {
  struct D {
    std::vector<Arg> args;
    int want;
  };
  for (const auto& d : {D{{N(1)}, 0}, D{{N(1), N(2.9)}, 2}, D{{N(1), N(-2.9)}, -2}, D{{N(1), N(1e9)}, 400},
                        D{{N(1), N(-1e9)}, -400}, D{{N(1), RefEmpty()}, 0}}) {
    auto r = math::digits_arg(d.args);
    ASSERT_FALSE(util::failed(r));
    EXPECT_EQ(std::get<0>(r), d.want);
  }
  auto bad = math::digits_arg(std::vector<Arg>{N(1), T("x")});
  ASSERT_TRUE(util::failed(bad));
  EXPECT_EQ(std::get<1>(bad), CE::Value);

  // Arguments and array elements are flattened in reading order, and numeric text is accepted in
  // both places.
  auto ints = math::integer_args(std::vector<Arg>{N(4.9), A(1, 2, {num(0), txt("7")}), T("6")});
  ASSERT_FALSE(util::failed(ints));
  EXPECT_EQ(std::get<0>(ints), (std::vector<std::uint64_t>{4, 0, 7, 6}));
  auto neg = math::integer_args(std::vector<Arg>{N(1), N(-0.5)});
  ASSERT_TRUE(util::failed(neg)) << "-0.5 is below 0 before it truncates";
  EXPECT_EQ(std::get<1>(neg), CE::Num);
  auto tooneg = math::integer_args(std::vector<Arg>{N(1), N(-1)});
  ASSERT_TRUE(util::failed(tooneg));
  EXPECT_EQ(std::get<1>(tooneg), CE::Num);

  // A non-finite number becomes an error in its own element and the array is still made.
  auto made = math::to_value_array(1, 2, {1.0, std::numeric_limits<double>::infinity()});
  ASSERT_FALSE(util::failed(made));
  EXPECT_TRUE(std::get<0>(made) == arr(1, 2, {num(1), err(CE::Num)}));
  // One number cannot fill 2x2, so the whole call fails.
  auto mismatch = math::to_value_array(2, 2, {1.0});
  ASSERT_TRUE(util::failed(mismatch));
  EXPECT_EQ(std::get<1>(mismatch), CE::Calc);
}

}  // namespace
}  // namespace cellwright_functions::testing
