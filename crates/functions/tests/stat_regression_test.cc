// LINEST, LOGEST, TREND and GROWTH, and the fit beneath them.
#include <variant>

#include "cellwright_functions/stat.h"
#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace stat_regression_test {

using CE = CellError;
// A number, an error, or any number (where rounding decides the value).
struct AnyNumber {};
using Cell = std::variant<double, CE, AnyNumber>;

Arg Row(std::vector<double> xs) {
  const std::size_t n = xs.size();
  return typed(nums(1, n, std::move(xs)));
}
Arg Col(std::vector<double> xs) {
  const std::size_t n = xs.size();
  return typed(nums(n, 1, std::move(xs)));
}

// An array result compared cell by cell: errors exactly, numbers to a
// relative (or, near zero, absolute) tolerance.
void expect_block(const char* fn, const std::vector<Arg>& args, std::size_t rows, std::size_t cols,
                  const std::vector<Cell>& want, double tol = 1e-13) {
  Value got = call_named(fn, args);
  ASSERT_TRUE(got.is_array()) << fn << ": got " << show(got);
  const auto& a = got.as_array();
  ASSERT_EQ(a.rows, rows) << fn;
  ASSERT_EQ(a.cols, cols) << fn;
  ASSERT_EQ(a.data.size(), want.size()) << fn;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i].index() == 2) {
      EXPECT_TRUE(a.data[i].is_number()) << fn << " cell " << i << ": got " << show(a.data[i]);
    } else if (want[i].index() == 1) {
      EXPECT_TRUE(a.data[i] == Value(std::get<1>(want[i]))) << fn << " cell " << i << ": got " << show(a.data[i]);
    } else {
      ASSERT_TRUE(a.data[i].is_number()) << fn << " cell " << i << ": got " << show(a.data[i]);
      const double w = std::get<0>(want[i]);
      EXPECT_NEAR(a.data[i].as_number(), w, std::max(std::fabs(w), 1.0) * tol) << fn << " cell " << i;
      EXPECT_FALSE(a.data[i].as_number() == 0 && std::signbit(a.data[i].as_number())) << fn << " -0 in cell " << i;
    }
  }
}

TEST(StatLinest, CoefficientsAndStatistics) {
  expect_exact({
      {"LINEST", {Row({2, 4, 6}), Row({1, 2, 3})}, nums(1, 2, {2, 0})},
      {"LINEST", {Row({2, 4, 6})}, nums(1, 2, {2, 0}), "known_xs default to 1, 2, 3"},
      {"LINEST", {Row({2, 4, 6}), Omitted(), B(true)}, nums(1, 2, {2, 0})},
      {"LINEST", {Row({5, 5, 5}), Row({1, 1, 1})}, nums(1, 2, {0, 5}), "a constant predictor is dropped"},
      {"LINEST", {Row({5}), Row({2})}, nums(1, 2, {0, 5})},
  });
  const CE na = CE::NA, nm = CE::Num;
  expect_block("LINEST", {Row({2, 4, 6}), Row({1, 2, 3}), B(true), B(true)}, 5, 2,
               {2.0, 0.0, 0.0, 0.0, 1.0, 0.0, nm, 1.0, 8.0, 0.0});
  expect_block("LINEST", {Row({2, 4, 6}), Row({1, 2, 3}), B(false), B(true)}, 5, 2,
               {2.0, 0.0, 0.0, na, 1.0, 0.0, nm, 2.0, 56.0, 0.0});
  expect_block("LINEST", {Row({5, 5, 5}), Row({1, 1, 1}), B(true), B(true)}, 5, 2,
               {0.0, 5.0, 0.0, 0.0, nm, 0.0, nm, 2.0, 0.0, 0.0});
  expect_block("LINEST", {Row({5}), Row({2}), B(true), B(true)}, 5, 2,
               {0.0, 5.0, 0.0, nm, nm, nm, nm, 0.0, 0.0, 0.0});
  // y = 1, 3, 2, 5 over x = 1..4: slope 1.1, intercept 0, SS_resid 2.7,
  // SS_total 8.75, df 2, sigma^2 1.35; by hand.
  expect_block("LINEST", {Col({1, 3, 2, 5}), Col({1, 2, 3, 4}), B(true), B(true)}, 5, 2,
               {1.1, 0.0, std::sqrt(0.27), std::sqrt(2.025), 6.05 / 8.75, std::sqrt(1.35), 6.05 / 1.35, 2.0, 6.05,
                2.7});
}

TEST(StatLinest, SeveralPredictorsAndCollinearity) {
  // y = 0.5 + 0.5 x1 + 0 x2 exactly; coefficients come last predictor first.
  const Arg x2 = typed(nums(4, 2, {1, 2, 3, 4, 5, 6, 7, 9}));
  expect_block("LINEST", {Col({1, 2, 3, 4}), x2}, 1, 3, {0.0, 0.5, 0.5});
  expect_exact({
      {"LINEST", {Row({1, 2, 3, 4}), x2}, err(CE::Ref), "a y row needs predictors along rows"},
      {"LINEST", {Row({1, 2, 3}), Row({1, 2})}, err(CE::Ref)},
      {"LINEST", {Col({1, 2, 3}), typed(nums(3, 65, std::vector<double>(195, 1)))}, err(CE::Num),
       "too many predictors"},
      {"LINEST", {A(1, 3, {num(1), txt("a"), num(3)}), Row({1, 2, 3})}, err(CE::Value)},
      {"LINEST", {Row({1, 2, 3}), A(1, 3, {num(1), err(CE::NA), num(3)})}, err(CE::NA)},
      {"LINEST", {A(1, 3, {num(1), err(CE::Div0), num(3)}), A(1, 3, {num(1), err(CE::NA), num(3)})},
       err(CE::Div0), "y first"},
      {"LINEST", {RA(3, 1, {num(1), blank(), num(3)})}, err(CE::Value), "blanks are not skipped"},
      {"LINEST", {Row({1, 2, 3}), Row({1, 2, 3}), T("x")}, err(CE::Value)},
      {"LINEST", {Row({1, 2, 3}), Row({1, 2, 3}), E(CE::Ref), E(CE::NA)}, err(CE::Ref)},
  });
  // The second predictor is twice the first: it is dropped (coefficient and
  // standard error 0) and the degrees of freedom count one predictor only.
  // y = 1, 2, 3, 5 over x = 1..4: slope 1.3, intercept -0.5, SS_resid 0.3.
  const Arg dup = typed(nums(4, 2, {1, 2, 2, 4, 3, 6, 4, 8}));
  const CE na = CE::NA;
  expect_block("LINEST", {Col({1, 2, 3, 5}), dup, B(true), B(true)}, 5, 3,
               {0.0, 1.3, -0.5, 0.0, std::sqrt(0.15 / 5), std::sqrt(0.15 * (6.25 / 5 + 0.25)), 8.45 / 8.75,
                std::sqrt(0.15), na, 8.45 / 0.15, 2.0, na, 8.45, 0.3, na});
}

TEST(StatLinest, LogestFitsTheLogarithm) {
  expect_block("LOGEST", {Row({2, 4, 8}), Row({1, 2, 3}), B(false)}, 1, 2, {2.0, 1.0});
  expect_block("LOGEST", {Row({3, 6, 12})}, 1, 2, {2.0, 1.5});
  expect_exact({
      {"LOGEST", {Row({2, 0, 8})}, err(CE::Num)},
      {"LOGEST", {Row({2, -1, 8}), Row({1, 2})}, err(CE::Ref), "the y check follows reading the data"},
  });
  // Statistics stay on the logarithmic scale: R squared 1, ss_reg = 2 ln(2)^2.
  // The logarithms of 2, 4 and 8 are not exactly collinear in binary, so
  // the F statistic of this near-perfect fit is some huge number.
  const double l2 = std::log(2.0);
  expect_block("LOGEST", {Row({2, 4, 8}), Row({1, 2, 3}), B(true), B(true)}, 5, 2,
               {2.0, 1.0, 0.0, 0.0, 1.0, 0.0, AnyNumber{}, 1.0, 2 * l2 * l2, 0.0});
}

TEST(StatTrend, PredictionsAndShapes) {
  const Arg y3 = Row({2, 4, 6}), x3 = Row({1, 2, 3});
  expect_exact({
      {"TREND", {y3, x3, Row({4, 5})}, nums(1, 2, {8, 10})},
      {"TREND", {y3, x3}, nums(1, 3, {2, 4, 6}), "shaped like known_ys"},
      {"TREND", {Col({2, 4, 6})}, nums(3, 1, {2, 4, 6})},
      {"TREND", {y3, x3, Col({4, 5})}, nums(2, 1, {8, 10}), "new_xs keeps its shape"},
      {"TREND", {y3, x3, N(0), B(false)}, nums(1, 1, {0}), "a scalar new_xs gives a 1 x 1 array"},
      {"TREND", {y3, x3, A(1, 2, {num(1), txt("a")})}, err(CE::Value)},
      {"TREND", {y3, x3, A(1, 2, {num(1), err(CE::Ref)})}, err(CE::Ref)},
      {"TREND", {y3, x3, RefEmpty()}, err(CE::Value), "an empty new_xs cell is given and not a number"},
      {"TREND", {RA(3, 1, {num(2), num(4), num(6)}), RA(3, 1, {num(1), blank(), num(3)})}, err(CE::Value)},
      {"TREND", {y3, x3, Row({4}), T("maybe")}, err(CE::Value)},
      {"GROWTH", {Row({1, -1})}, err(CE::Num)},
      {"GROWTH", {Row({2, 4, 8}), Row({1, 2, 3}), Row({4}), B(false)}, nums(1, 1, {15.999999999999998})},
  });
  // Two predictors along the rows of a y row: y = 1 + x1 + 2 x2.
  const Arg yr = Row({4, 3, 8, 7});
  const Arg xr = typed(nums(2, 4, {1, 2, 3, 4, 1, 0, 2, 1}));
  expect_block("TREND", {yr, xr, typed(nums(2, 3, {5, 0, 1, 1, 0, 2}))}, 1, 3, {8.0, 1.0, 6.0});
  expect_exact({{"TREND", {yr, xr, typed(nums(3, 1, {1, 2, 3}))}, err(CE::Ref)}});
  // The same data down the columns needs new_xs with two columns.
  const Arg yc = Col({4, 3, 8, 7});
  const Arg xc = typed(nums(4, 2, {1, 1, 2, 0, 3, 2, 4, 1}));
  expect_block("TREND", {yc, xc, typed(nums(2, 2, {5, 1, 0, 0}))}, 2, 1, {8.0, 1.0});
  expect_exact({{"TREND", {yc, xc, Row({1, 2, 3})}, err(CE::Ref)}});
  expect_block("GROWTH", {Row({3, 6, 12}), Omitted(), Row({4, 0})}, 1, 2, {24.0, 1.5});
}

TEST(StatRegress, DropsCollinearPredictorsAndReportsMissingStatistics) {
  // Predictors x and 3x + 0 over four observations, no constant.
  auto fr = stat::regress({2, 4, 6, 8}, {1, 3, 2, 6, 3, 9, 4, 12}, 2, false);
  ASSERT_EQ(fr.index(), 0u);
  const stat::Fit& f = std::get<0>(fr);
  EXPECT_NEAR(f.coefficients[0], 2, 1e-14);
  EXPECT_EQ(f.coefficients[1], 0);
  EXPECT_EQ(f.se_coefficients[1], 0);
  EXPECT_EQ(f.df, 3);
  EXPECT_FALSE(f.se_intercept.has_value());
  EXPECT_EQ(f.intercept, 0);
  EXPECT_EQ(std::get<1>(f.f_stat), CE::Num) << "a perfect fit has no F";
  EXPECT_EQ(std::get<1>(stat::regress({}, {}, 1, true)), CE::Value);
  EXPECT_EQ(std::get<1>(stat::regress({1, 2}, {1}, 1, true)), CE::Value);
}

}  // namespace
}  // namespace cellwright_functions::testing
