#include <string>

#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace {

using CE = CellError;

Arg col(std::vector<Value> v) {
  const std::size_t n = v.size();
  return RA(n, 1, std::move(v));
}

TEST(MathConditional, CountIfTestsEveryKindAndNeverFails) {
  const Arg cells = col({num(1), txt("a"), bl(true), err(CE::NA), blank(), num(7), txt("")});
  expect_exact({
      {"COUNTIF", {cells, T(">0")}, num(2)},
      {"COUNTIF", {cells, T("#N/A")}, num(1), "an error cell is only tested"},
      {"COUNTIF", {cells, T("")}, num(2), "blank and empty text"},
      {"COUNTIF", {cells, T("<>")}, num(6)},
      {"COUNTIF", {cells, T("*")}, num(2), "texts only"},
      {"COUNTIF", {RA(3, 1, {num(1)}), T("=")}, num(2), "absent elements are blanks"},
      {"COUNTIF", {N(5), N(5)}, num(1), "a single value is a 1 x 1 range"},
      {"COUNTIF", {cells, typed(txt(std::string(300, 'a').c_str()))}, err(CE::Value)},
      {"COUNTIF", {cells, A(1, 2, {txt(">1"), txt(">5")})}, nums(1, 2, {1, 1}), "criteria lifted"},
  });
}

TEST(MathConditional, SumIfAndAverageIf) {
  const Arg a4 = col({num(1), num(2), num(3), num(4)});
  expect_exact({
      {"SUMIF", {a4, T(">0"), col({num(10), num(20)})}, num(30), "sum range not extended"},
      {"SUMIF", {col({num(1), num(2)}), T(">0"), col({num(10), num(20), num(30), num(40)})}, num(30)},
      {"SUMIF", {col({txt("y"), txt("x"), txt("y")}), T("x"), col({num(1), err(CE::Div0), num(3)})}, err(CE::Div0)},
      {"SUMIF", {col({txt("x"), txt("y"), txt("x")}), T("x"), col({num(1), err(CE::Div0), num(3)})}, num(4)},
      {"SUMIF", {col({num(1), num(1)}), N(1), col({txt("5"), bl(true)})}, num(0), "only Number cells count"},
      {"SUMIF", {a4, T(">2")}, num(7), "no sum range sums the criteria range"},
      {"SUMIF", {a4, T(">2"), Omitted()}, num(7), "an omitted sum range is not given"},
      {"SUMIF", {a4, T(">2"), RefEmpty()}, num(0), "a referenced empty cell is given"},
      {"SUMIF", {col({num(1), err(CE::NA)}), T("#N/A")}, err(CE::NA), "the matching error is aggregated"},
      {"SUMIF", {col({num(1), err(CE::NA)}), T(">0")}, num(1)},
      {"SUMIF", {a4, A(1, 2, {txt(">1"), txt(">3")})}, nums(1, 2, {9, 4})},
      {"SUMIF", {a4, T("x")}, num(0)},
      {"AVERAGEIF", {a4, T(">1")}, num(3)},
      {"AVERAGEIF", {a4, T(">9")}, err(CE::Div0)},
      {"AVERAGEIF", {col({txt("a"), txt("b"), txt("a")}), T("a"), col({num(2), num(100), num(5)})}, num(3.5)},
  });
}

TEST(MathConditional, MultiCriteria) {
  const Arg c4 = col({num(10), num(20), num(30), num(40)});
  const Arg a4 = col({num(1), num(-1), num(3), num(4)});
  const Arg b4 = col({txt("y"), txt("y"), txt("n"), txt("Y")});
  expect_exact({
      {"SUMIFS", {c4, a4, T(">0"), b4, T("y")}, num(50)},
      {"SUMIFS", {c4, a4, T(">0"), col({txt("y"), txt("y"), txt("n")}), T("y")}, err(CE::Value)},
      {"SUMIFS", {c4, RA(1, 4, {num(1), num(2), num(3), num(4)}), T(">0")}, err(CE::Value)},
      {"SUMIFS", {c4, a4, T(">100")}, num(0)},
      {"SUMIFS", {col({num(1), err(CE::Ref), num(3), num(4)}), a4, T(">0")}, num(8), "unselected error ignored"},
      {"SUMIFS", {col({num(1), num(2), err(CE::Ref), num(4)}), a4, T(">0")}, err(CE::Ref)},
      {"COUNTIFS", {a4, T(">0"), b4}, err(CE::Value), "odd number of criteria arguments"},
      {"COUNTIFS", {a4, T(">0"), b4, T("y")}, num(2)},
      {"COUNTIFS", {a4, T(">0")}, num(3)},
      {"AVERAGEIFS", {c4, b4, T("y")}, num(70.0 / 3)},
      {"AVERAGEIFS", {c4, b4, T("q")}, err(CE::Div0)},
      {"MAXIFS", {c4, b4, T("y")}, num(40)},
      {"MINIFS", {c4, b4, T("y")}, num(10)},
      {"MAXIFS", {c4, b4, T("q")}, num(0)},
      {"MINIFS", {c4, b4, T("q")}, num(0)},
      {"MAXIFS", {c4, b4, A(2, 1, {txt("y"), txt("n")})}, nums(2, 1, {40, 30}), "criteria lifted into rows"},
      {"SUMIFS", {c4, a4, A(1, 2, {txt(">0"), txt(">3")}), b4, T("y")}, nums(1, 2, {50, 40})},
  });
}

TEST(MathConditional, LongCriteriaInMultiCriteriaCalls) {
  std::vector<Value> nine(9, txt("a"));
  const std::string long300(300, 'a');
  expect_exact({
      {"COUNTIFS", {RA(9, 1, nine), typed(txt(long300.c_str()))}, err(CE::Value), "one pair: strict"},
      {"COUNTIFS", {RA(9, 1, nine), typed(txt(long300.c_str())), RA(9, 1, nine), T("*")}, num(0),
       "two pairs: cut to 255 units"},
      {"COUNTIFS",
       {RA(1, 1, {txt(std::string(255, 'a').c_str())}), typed(txt(long300.c_str())), RA(1, 1, {num(1)}), N(1)},
       num(1)},
  });
}

TEST(MathConditional, EarlierFaultyPairWins) {
  const Arg a2 = col({num(1), num(2)});
  // The first pair's shape fault is met before the second pair's long criterion.
  expect_exact({{"SUMIFS",
                 {a2, col({num(1)}), T(">0"), a2, typed(txt(std::string(300, 'a').c_str()))},
                 err(CE::Value)},
                {"AVERAGEIFS", {a2, a2, E(CE::NA)}, err(CE::Div0), "an error criterion matches no number"}});
}

TEST(MathConditional, SharedRoutines) {
  std::vector<Arg> args{col({num(1), num(5), num(9)}), T(">2"), col({txt("x"), txt("y"), txt("x")}), T("x")};
  auto mask = math::criteria_mask(args, 0, 3, 1);
  ASSERT_FALSE(util::failed(mask));
  EXPECT_EQ(std::get<0>(mask), (std::vector<std::uint8_t>{0, 0, 1}));
  auto bad = math::criteria_mask(args, 1, 3, 1);  // three criteria arguments
  ASSERT_TRUE(util::failed(bad));
  EXPECT_EQ(std::get<1>(bad), CellError::Value);
}

}  // namespace
}  // namespace cellwright_functions::testing
