// Axis scales, ticks and label texts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cellwright_chart/axis.h"
#include "cellwright_core/number_text.h"

namespace cellwright_chart::axis {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The cases pin down edge behaviour: swapped bounds give the same scale, equal bounds still get a
// range, and NaN with infinity ends at the same 0 to 1 as 0 with 0. The flag changes 90 to 100
// from a scale starting at 90 into one starting at 0.
TEST(ChartNiceScale, WorkedExamples) {
  struct Case {
    bool zero;
    double a, b;
    Scale want;
  } cases[] = {
      {false, 3, 7, {0, 8, 1}},       {false, 90, 100, {90, 102, 2}},
      {false, 100, 90, {90, 102, 2}}, {false, 0, 0, {0, 1, 0.2}},
      {false, 5, 5, {0, 6, 1}},       {false, kNaN, kInf, {0, 1, 0.2}},
      {false, -10, -8, {-12, 0, 2}},  {true, 90, 100, {0, 120, 20}},
  };
  for (const auto& c : cases) {
    const Scale s = nice_scale(c.zero, c.a, c.b);
    EXPECT_DOUBLE_EQ(s.min, c.want.min) << c.a << ".." << c.b;
    EXPECT_DOUBLE_EQ(s.max, c.want.max) << c.a << ".." << c.b;
    EXPECT_DOUBLE_EQ(s.step, c.want.step) << c.a << ".." << c.b;
  }
  // Below zero without include_zero: −100 … −90 stays below zero.
  const Scale neg = nice_scale(false, -100, -90);
  EXPECT_LT(neg.max, 0);
  EXPECT_LE(neg.min, -100);
  // Huge ranges stay finite and ordered.
  const Scale huge = nice_scale(false, -1e308, 1e308);
  EXPECT_TRUE(std::isfinite(huge.min) && std::isfinite(huge.max));
  EXPECT_LT(huge.min, huge.max);
}

TEST(ChartTicks, StepsFromMinimumToMaximumAtMostFiftyOne) {
  EXPECT_EQ((Scale{0, 8, 1}).ticks(), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // A step of 1 up to 1000 would need 1001 ticks; the list stops at 50, short of the maximum.
  const auto many = (Scale{0, 1000, 1}).ticks();
  ASSERT_EQ(many.size(), 51u);
  EXPECT_EQ(many.back(), 50);
  EXPECT_EQ((Scale{3, 3, 1}).ticks(), (std::vector<double>{3}));
  EXPECT_EQ((Scale{0, 1, -1}).ticks(), (std::vector<double>{0}));
  // Residue near zero is zero.
  const auto t = (Scale{-0.3, 0.3, 0.1}).ticks();
  EXPECT_EQ(t[3], 0.0);
}

// The step sets the decimals, so 1.0 at step 0.15 keeps its ".0". Values that round to zero read
// "0", with neither sign nor decimals: −0.04 at step 0.2 is not "-0.0".
TEST(ChartFmt, GeneralAndCodedTexts) {
  const Fmt general("general");
  EXPECT_TRUE(general.general());
  EXPECT_TRUE(Fmt("  ").general());
  struct Case {
    double v;
    std::optional<double> step;
    std::string want;
  } cases[] = {
      {0.30000000000000004, 0.1, "0.3"},
      {-0.0001, 1, "0"},
      {1e12, 1e11, cellwright_core::value::number_to_text(1e12)},
      {0.25, 0.05, "0.25"},
      {2.5, 0.5, "2.5"},
      {7, 2, "7"},
      {1e-17, 0.2, "0"},
      {-0.04, 0.2, "0"},
      {0, std::nullopt, "0"},
      {1.5, std::nullopt, "1.5"},
      {kNaN, std::nullopt, "0"},
      {1.0, 0.15, "1.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(general.format(c.v, c.step), c.want) << c.v;
  EXPECT_EQ(Fmt("0%").format(0.25), "25%");
  EXPECT_FALSE(Fmt("0%").general());
  // The quoted literal and the digit would make 61 characters; the result is held to 40.
  const std::string long_code = "\"" + std::string(60, 'a') + "\"0";
  EXPECT_EQ(Fmt(long_code).format(1).size(), 40u);
}

}  // namespace
}  // namespace cellwright_chart::axis
