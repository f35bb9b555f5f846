// Trend-line fits and their texts.

#include <gtest/gtest.h>

#include <cmath>

#include "cellwright_chart/trend.h"

namespace cellwright_chart::trend {
namespace {

using Type = Kind::Type;
using Points = std::vector<std::pair<double, double>>;

// Sets just the kind and the fixed intercept and leaves the other fields at their defaults.
// Without an intercept the constant term is fitted too, as the polynomial case below relies on.
TrendlineData line(Kind k, std::optional<double> intercept = std::nullopt) {
  TrendlineData t;
  t.kind = k;
  t.intercept = intercept;
  return t;
}

// 0.00012345 still prints with four decimals while 0.00005 takes an exponent, so small values
// change form between the two. NAN has to give an error text, not a number.
TEST(ChartTrendText, NumbersTermsAndNames) {
  struct Case {
    double v;
    const char* want;
  } nums[] = {{0.00012345, "0.0001"},
              {0.00005, "5E-05"},
              {-0.00001, "-1E-05"},
              {2.5e11, "2.5E+11"},
              {2.5, "2.5"},
              {0, "0"},
              {NAN, "#NUM!"},
              {1.5e12, "1.5E+12"},
              {0.000012346, "1.2346E-05"},
              {-3, "-3"}};
  for (const auto& c : nums) EXPECT_EQ(num_text(c.v), c.want) << c.v;
  EXPECT_EQ(trim_zeros("1.5000"), "1.5");
  EXPECT_EQ(trim_zeros("2.000"), "2");
  // Zeros are cut only after a decimal point, so "100" keeps both of its own.
  EXPECT_EQ(trim_zeros("100"), "100");
  // The sign of a later term becomes the joining operator: -2 with "x" gives " - 2x", not "+ -2x".
  EXPECT_EQ(terms({{0.5, "x²"}, {-2, "x"}, {1, ""}}), "y = 0.5x² - 2x + 1");
  // A coefficient of -1 shows as a bare sign, and a zero term is dropped.
  EXPECT_EQ(terms({{-1, "x"}, {0, ""}}), "y = -x");
  EXPECT_EQ(terms({{0, "x"}, {0.00001, ""}}), "y = 1E-05");
  // With each term dropped, a 0 must still fill the right-hand side.
  EXPECT_EQ(terms({{0, "x"}}), "y = 0");
  EXPECT_EQ(auto_name(Kind::moving_average(3), "Sales"), "3 per. Mov. Avg. (Sales)");
  EXPECT_EQ(auto_name(Kind::moving_average(900), "S"), "255 per. Mov. Avg. (S)");
  EXPECT_EQ(auto_name(Kind::of(Type::Exponential), "S"), "Expon. (S)");
  EXPECT_EQ(auto_name(Kind::polynomial(3), "S"), "Poly. (S)");
}

TEST(ChartTrendFit, WorkedExamples) {
  const auto lin = fit_trendline(line(Kind::of(Type::Linear)), {{1, 2}, {2, 4}, {3, 6}});
  ASSERT_TRUE(lin);
  EXPECT_EQ(lin->equation(), "y = 2x");
  EXPECT_EQ(lin->r_squared(), "R² = 1");
  EXPECT_NEAR(*lin->eval(10), 20, 1e-9);

  // With the intercept held at 1, the slope is the sum of x(y - 1) over the sum of x²: (1·2 + 2·4)
  // / (1 + 4) = 2.
  const auto fixed = fit_trendline(line(Kind::of(Type::Linear), 1), {{1, 3}, {2, 5}});
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->equation(), "y = 2x + 1");
  EXPECT_EQ(fixed->r_squared(), "R² = 1");

  const auto poly = fit_trendline(line(Kind::polynomial(2)), {{0, 1}, {1, -0.5}, {2, -1}, {4, 1}});
  ASSERT_TRUE(poly);
  EXPECT_EQ(poly->equation(), "y = 0.5x² - 2x + 1");

  // The points with y = 0 and y = -4 have no logarithm and must be left out; the other three lie
  // on the curve.
  const auto ex =
      fit_trendline(line(Kind::of(Type::Exponential)),
                    {{0, 2}, {1, 2 * std::exp(0.5)}, {2, 0}, {3, -4}, {4, 2 * std::exp(2.0)}});
  ASSERT_TRUE(ex);
  EXPECT_EQ(ex->equation(), "y = 2e^(0.5x)");
  const auto pw = fit_trendline(line(Kind::of(Type::Power)), {{-1, 5}, {1, 3}, {2, 12}, {3, 27}});
  ASSERT_TRUE(pw);
  EXPECT_EQ(pw->equation(), "y = 3x^2");
  // A power fit has no value at a negative x, so eval comes back empty.
  EXPECT_FALSE(pw->eval(-1));
  const auto lg = fit_trendline(line(Kind::of(Type::Logarithmic)), {{1, 1}, {std::exp(1.0), 3}});
  ASSERT_TRUE(lg);
  EXPECT_EQ(lg->equation(), "y = 2ln(x) + 1");
}

TEST(ChartTrendFit, NoFitForDegenerateInput) {
  // Two points at the same x give no slope.
  EXPECT_FALSE(fit_trendline(line(Kind::of(Type::Linear)), {{1, 1}, {1, 2}}));
  EXPECT_FALSE(fit_trendline(line(Kind::of(Type::Linear)), {{1, 1}}));
  // A cubic has four coefficients, and three points can't settle them.
  EXPECT_FALSE(fit_trendline(line(Kind::polynomial(3)), {{1, 1}, {2, 2}, {3, 5}}));
  EXPECT_FALSE(fit_trendline(line(Kind::moving_average(2)), {{1, 1}, {2, 2}}));
  // The difference in y alone, -2e308, overflows a double.
  EXPECT_FALSE(fit_trendline(line(Kind::of(Type::Linear)), {{0, 1e308}, {1e-300, -1e308}}));
  // Order 9 fits degree 6, order 0 degree 2.
  Points seven;
  for (int i = 0; i < 7; ++i) seven.emplace_back(i, i * i * i);
  const auto p9 = fit_trendline(line(Kind::polynomial(9)), seven);
  ASSERT_TRUE(p9);
  EXPECT_EQ(p9->coefficients.size(), 7u);
  const auto p0 = fit_trendline(line(Kind::polynomial(0)), seven);
  ASSERT_TRUE(p0);
  EXPECT_EQ(p0->coefficients.size(), 3u);
  // No R² when every y is the fixed intercept.
  const auto flat = fit_trendline(line(Kind::of(Type::Linear), 1), {{1, 1}, {2, 1}});
  ASSERT_TRUE(flat);
  EXPECT_EQ(flat->r_squared(), "R² = #N/A");
}

TEST(ChartMovingAverage, OnePointPerFullWindow) {
  const Points pts = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 8}};
  // Each mean sits at the x of its window's last point: (3 + 4 + 8) / 3 = 5 at x = 5.
  EXPECT_EQ(moving_average(pts, 3), (Points{{3, 2}, {4, 3}, {5, 5}}));
  EXPECT_TRUE(moving_average(pts, 6).empty());
  EXPECT_EQ(moving_average(pts, 1).size(), 4u);  // the period is at least 2
}

}  // namespace
}  // namespace cellwright_chart::trend
