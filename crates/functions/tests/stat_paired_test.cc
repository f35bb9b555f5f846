// Covariance, correlation and the one-predictor regression functions.
#include "cellwright_functions/stat.h"
#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace stat_paired_test {

using CE = CellError;

Arg Row(std::vector<double> xs) {
  // The length is taken before the move because function arguments are evaluated in no fixed
  // order: with xs.size() written inside the nums call, the vector could already be emptied and
  // the shape would be 1 x 0.
  const std::size_t n = xs.size();
  return typed(nums(1, n, std::move(xs)));
}
Arg Col(std::vector<double> xs) {
  const std::size_t n = xs.size();
  return typed(nums(n, 1, std::move(xs)));
}

TEST(StatPaired, CorrelationAndCovariance) {
  const Arg x3 = Row({1, 2, 3});
  // The deviations of 1, 2, 3 are -1, 0, 1 with squares summing to 2, so COVARIANCE.P gives 2 / 3
  // and COVARIANCE.S gives 2 / 2 = 1. With one pair the first divides by 1 and gives 0, while the
  // second divides by 0. CORREL also fails when either side is constant. In the mixed ranges a
  // text or blank on one side drops the whole pair, which leaves (1, 2) and (4, 7), and two such
  // points lie on a rising line. Error cells are returned, not skipped.
  expect_exact({
      {"CORREL", {x3, Row({2, 4, 6})}, num(1)},
      {"PEARSON", {x3, Row({6, 4, 2})}, num(-1)},
      {"RSQ", {Row({2, 4, 6}), x3}, num(1)},
      {"CORREL", {x3, Row({5, 5, 5})}, err(CE::Div0)},
      {"RSQ", {Row({5, 5, 5}), x3}, err(CE::Div0)},
      {"CORREL", {Row({1}), Row({2})}, err(CE::Div0)},
      {"CORREL", {x3, Col({2, 4, 6})}, num(1), "a row pairs with a column"},
      {"CORREL", {RA(4, 1, {num(1), txt("t"), num(3), num(4)}), RA(4, 1, {num(2), num(9), blank(), num(7)})},
       num(1), "only rows 1 and 4 take part"},
      {"CORREL", {Row({1, 2, 3, 4}), Row({1, 2, 3})}, err(CE::NA)},
      {"CORREL", {Row({1, 2}), A(1, 2, {num(3), err(CE::NA)})}, err(CE::NA)},
      {"CORREL", {Row({1, 2}), A(1, 2, {err(CE::Div0), num(3)})}, err(CE::Div0)},
      {"COVARIANCE.P", {x3, x3}, num(2.0 / 3)},
      {"COVAR", {x3, x3}, num(2.0 / 3)},
      {"COVARIANCE.S", {x3, x3}, num(1)},
      {"COVARIANCE.S", {Row({1}), Row({2})}, err(CE::Div0)},
      {"COVARIANCE.P", {Row({1}), Row({2})}, num(0)},
      {"COVARIANCE.P", {RA(1, 1, {txt("a")}), RA(1, 1, {num(1)})}, err(CE::Div0)},
  });
  // Rows 1, 3 and 4 of two ranges where A2 is text: (1, 2), (3, 5), (4, 9).
  expect_approx({
      {"CORREL", {RA(4, 1, {num(1), txt("t"), num(3), num(4)}), RA(4, 1, {num(2), num(9), num(5), num(9)})},
       0.96312313730186017, 1e-14},
  });
}

TEST(StatPaired, WholeSheetRangesWithFewStoredCells) {
  // A whole-sheet range whose element list covers three cells: the
  // positions past the list are empty and pair with nothing.
  constexpr std::size_t kRows = 1048576, kCols = 16384;
  // The CORREL row takes its expected value from the same function on dense rows, so it checks
  // that both layouts agree. In COUNTBLANK the empty text counts as blank and the 1 does not,
  // which leaves 1048576 * 16384 - 1 = 17179869183, a value a double holds exactly. The full size
  // must therefore enter as a number, not as a walk over stored elements.
  expect_exact({
      {"CORREL", {RA(kRows, kCols, {num(1), num(2), num(3)}), RA(kRows, kCols, {num(2), num(4), num(7)})},
       call_named("CORREL", {Row({1, 2, 3}), Row({2, 4, 7})})},
      {"SLOPE", {RA(kRows, kCols, {num(2), num(4)}), RA(kRows, kCols, {num(1), num(2), err(CE::Ref)})},
       err(CE::Ref), "an error past the other list still counts"},
      {"COUNTBLANK", {RA(kRows, kCols, {num(1), txt("")})}, num(static_cast<double>(kRows * kCols - 1))},
      {"LINEST", {RA(kRows, 1, {num(1), num(2)})}, err(CE::Value), "regression input does not skip blanks"},
  });
}

TEST(StatPaired, SlopeInterceptSteyxAndForecast) {
  const Arg x3 = Row({1, 2, 3});
  const Arg y3 = Row({2, 4, 6});
  // SLOPE, INTERCEPT and STEYX take y before x. A constant y is a valid flat line (slope 0,
  // intercept 5), but a constant x has no slope and gives Div0. STEYX divides by n - 2, so two
  // pairs are not enough. FORECAST converts its x before it compares the range sizes: text x with
  // unequal ranges gives Value, and a numeric x with the same ranges gives NA.
  expect_exact({
      {"SLOPE", {y3, x3}, num(2)},
      {"INTERCEPT", {y3, x3}, num(0)},
      {"SLOPE", {Row({5, 5, 5}), x3}, num(0)},
      {"INTERCEPT", {Row({5, 5, 5}), x3}, num(5)},
      {"SLOPE", {Row({1}), Row({1})}, err(CE::Div0)},
      {"INTERCEPT", {Row({1, 2}), Row({3, 3})}, err(CE::Div0)},
      {"SLOPE", {Row({1, 2}), Row({1, 2, 3})}, err(CE::NA)},
      {"STEYX", {x3, x3}, num(0), "a perfect fit"},
      {"STEYX", {Row({1, 2}), Row({1, 2})}, err(CE::Div0), "two pairs"},
      {"STEYX", {Row({1, 2, 3}), Row({4, 4, 4})}, err(CE::Div0)},
      {"FORECAST", {N(4), y3, x3}, num(8)},
      {"FORECAST.LINEAR", {A(1, 2, {num(4), num(5)}), y3, x3}, nums(1, 2, {8, 10}), "x lifted"},
      {"FORECAST", {T("a"), y3, x3}, err(CE::Value)},
      {"FORECAST", {T("a"), y3, Row({1})}, err(CE::Value), "x is read first"},
      {"FORECAST", {N(1), y3, Row({1})}, err(CE::NA)},
      {"FORECAST", {N(1), RA(1, 1, {txt("a")}), RA(1, 1, {num(1)})}, err(CE::Div0)},
      {"FORECAST", {N(1), Row({1, 2}), Row({3, 3})}, err(CE::Div0)},
  });
  // y = 1, 3, 2, 5 over x = 1, 2, 3, 4: slope 1.1, intercept 0, residual
  // sum of squares 2.7, so STEYX = sqrt(2.7 / 2).
  const Arg y4 = Row({1, 3, 2, 5}), x4 = Row({1, 2, 3, 4});
  // The forecast at 10 is 0 + 1.1 * 10 = 11.
  expect_approx({
      {"SLOPE", {y4, x4}, 1.1, 1e-15},
      {"STEYX", {y4, x4}, std::sqrt(1.35), 1e-14},
      {"FORECAST", {N(10), y4, x4}, 11, 1e-14},
  });
  // The true intercept is 2.75 - 1.1 * 2.5 = 0, but 1.1 has no exact binary form, so the
  // subtraction may leave a tiny remainder. An absolute bound is used because a tolerance scaled
  // by an expected 0 would itself be 0.
  Value b = call_named("INTERCEPT", {y4, x4});
  // Stops the test here on an error result, so as_number is not called on something that is not a
  // number.
  ASSERT_TRUE(b.is_number());
  EXPECT_NEAR(b.as_number(), 0, 1e-15);
}

}  // namespace
}  // namespace cellwright_functions::testing
