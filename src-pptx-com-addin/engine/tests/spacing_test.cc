/*
 * Checks the gaps that a layout looks up by token, how they scale with the font size, the
 * overrides a chart can give in ems, and the two preset sets. A table of base and reference sizes
 * drives the first test. Separate cases then fix the rounding, the lower limit, the handling of
 * unusable font sizes and the abort on an unknown token.
 */
#include "plv_pptx_engine/bar/spacing.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace plv_pptx_engine::bar {
namespace spacing_test {

// base is the gap in pixels at a font size of reference points; other sizes scale it in
// proportion.
struct TokenRow {
  const char* name;
  double base;
  double reference;
};

const TokenRow kTable[] = {
    {"guideGap", 16, 11},          {"axisLabel", 8, 12},           {"canvasEdge", 4, 12},
    {"tickToLabel", 2, 12},        {"legendToPlot", 8, 11},        {"titleAbove", 3, 11},
    {"titleBelow", 2, 11},         {"subtitleAbove", 3, 11},       {"subtitleBelow", 6, 11},
    {"legendItemGap", 9.5, 11},    {"footnoteAbove", 2, 6},        {"footnoteBelow", 5, 6},
    {"axisTitleOuter", 5, 11},     {"axisTitleInner", 2, 11},      {"legendTopAbove", 2, 11},
    {"directLabelGap", 2, 11},     {"legendIconToText", 4.5, 11},  {"directLabelToPlot", 6, 11},
    {"rotatedLabelBuffer", 3, 12}, {"topEdgeWithoutTitle", 8, 12}, {"bottomAxisLabelTrim", 4, 12},
};

TEST(Gap, EveryTokenGivesItsBaseWithoutFontAndAtItsReferenceSize) {
  double base_sum = 0, reference_sum = 0;
  for (const TokenRow& row : kTable) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(is_gap_token(row.name));
    EXPECT_EQ(gap(row.name), row.base);
    EXPECT_EQ(gap(row.name, row.reference), row.base);
    // Twice the reference size doubles every base (all bases are half pixels).
    EXPECT_EQ(gap(row.name, row.reference * 2), row.base * 2);
    base_sum += row.base;
    reference_sum += row.reference;
  }
  // Guards the transcription of the table above: 21 tokens, these sums.
  EXPECT_EQ(std::size(kTable), 21u);
  EXPECT_EQ(base_sum, 105);
  EXPECT_EQ(reference_sum, 227);
}

// The gap is font x base / reference, counted in half pixels and rounded to the nearest. For
// legendIconToText at 14: 14 x 4.5 / 11 x 2 = 11.45 halves, which rounds to 11 and gives 5.5.
TEST(Gap, ScalesToHalfPixelsAndNeverBelowOne) {
  struct Case {
    const char* token;
    double font_pt;
    double want;
  } cases[] = {
      {"footnoteAbove", 11, 3.5},  // floor(11*2/6*2+0.5)*0.5
      {"legendItemGap", 11, 9.5},      {"titleAbove", 11, 3},
      {"canvasEdge", 11, 3.5},         {"canvasEdge", 12, 4},
      {"footnoteBelow", 11, 9},         // 18.33 -> 18 half pixels
      {"rotatedLabelBuffer", 13, 3.5},  // 6.5 + 0.5 floors to 7 halves
      {"legendIconToText", 14, 5.5},   {"axisLabel", 6, 4},
      {"tickToLabel", 1, 1},  // 0 halves, raised to 1
      {"axisTitleOuter", 12, 5.5},     {"legendToPlot", 0.1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.token) + " at " + std::to_string(c.font_pt));
    EXPECT_EQ(gap(c.token, c.font_pt), c.want);
  }
}

TEST(Gap, FontSizeNotAboveZeroGivesBase) {
  // NaN fails every ordered comparison, so a check written as "not above zero" catches it, while
  // "zero or below" would let it through to the scaling.
  for (double fs : {0.0, -0.0, -11.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(gap("guideGap", fs), 16);
    EXPECT_EQ(gap("legendIconToText", fs), 4.5);
  }
}

TEST(GapDeathTest, UnknownTokenStopsWithItsName) {
  EXPECT_FALSE(is_gap_token("legendGap"));
  // An unknown token ends the process, so callers with a name from outside should ask is_gap_token
  // first. The death test runs the call in a child process and matches the message it prints.
  EXPECT_DEATH(gap("legendGap", 11.0), "unknown spacing token legendGap");
}

TEST(SpacingOverride, EmValuesCappedAndInvalidOnesIgnored) {
  using plv_json::Value;
  // An empty font_pt stands for 12 points, and an empty want means the chart gives no usable
  // override. Otherwise the result is em x points x 4/3, the step from points to pixels: 2 x 12 x
  // 4/3 = 32. With the cap, 9 em at 10 points counts as 6 and gives 80.
  struct Case {
    Value spacing;
    const char* key;
    std::optional<double> font_pt;
    std::optional<double> want;
  } cases[] = {
      {Value::object({{"edge", 9}}), "edge", 10.0, 80.0},            // capped at 6 em
      {Value::object({{"edge", 1.5}}), "edge", std::nullopt, 24.0},  // F = 12
      {Value::object({{"inner", 0.5}}), "inner", 11.0, 11 * 0.5 * 4 / 3.0},
      {Value::object({{"edge", 2}}), "edge", 12.0, 32.0},
      {Value::object({{"edge", 1}}), "inner", 12.0, std::nullopt},  // other key
      {Value::object({{"edge", -1}}), "edge", 12.0, std::nullopt},
      {Value::object({{"edge", "2"}}), "edge", 12.0, std::nullopt},
      {Value::object({{"edge", nullptr}}), "edge", 12.0, std::nullopt},
      {Value::object({{"edge", std::numeric_limits<double>::infinity()}}), "edge", 12.0, std::nullopt},
      {Value::object({{"edge", std::numeric_limits<double>::quiet_NaN()}}), "edge", 12.0, std::nullopt},
      {Value(nullptr), "edge", 12.0, std::nullopt},
      {Value::array({1, 2}), "edge", 12.0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plv_json::dump(c.spacing) + " " + c.key);
    // Compares the doubles exactly, without a tolerance.
    EXPECT_EQ(spacing_override(c.spacing, c.key, c.font_pt), c.want);
  }
  // Negative zero is accepted as zero but must come back without its sign. Since -0.0 == 0 holds,
  // the equality check can't see the sign and signbit has to.
  const auto zero = spacing_override(Value::object({{"edge", -0.0}}), "edge", 12.0);
  ASSERT_TRUE(zero.has_value());
  EXPECT_EQ(*zero, 0);
  EXPECT_FALSE(std::signbit(*zero));
}

TEST(SpacingPresets, ValuesForEachSetting) {
  // The two flags are opposites in both sets. Legend inset and line height are the same either
  // way; title gap, extra gap and legend padding change with the setting.
  const Spacing on = spacing_presets(true);
  EXPECT_EQ(on.title_gap, 8);
  EXPECT_EQ(on.legend_inset.width, 0);
  EXPECT_EQ(on.legend_inset.height, 0);
  EXPECT_EQ(on.line_height, 1.6);
  EXPECT_EQ(on.extra_gap, 4);
  EXPECT_EQ(on.legend_padding, 5);
  EXPECT_TRUE(on.font_scaled);
  EXPECT_FALSE(on.fixed_spacing);

  const Spacing off = spacing_presets(false);
  EXPECT_EQ(off.title_gap, 10);
  EXPECT_EQ(off.legend_inset.width, 0);
  EXPECT_EQ(off.legend_inset.height, 0);
  EXPECT_EQ(off.line_height, 1.6);
  EXPECT_EQ(off.extra_gap, 0);
  EXPECT_EQ(off.legend_padding, 0);
  EXPECT_FALSE(off.font_scaled);
  EXPECT_TRUE(off.fixed_spacing);
}

}  // namespace spacing_test
}  // namespace plv_pptx_engine::bar
