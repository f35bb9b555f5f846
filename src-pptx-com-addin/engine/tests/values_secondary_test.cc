#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::bar {
namespace values_secondary_test {

plv_json::Value doc(const std::string& text) { return plv_json::parse_or(text); }

model::Chart load(const std::string& text) {
  auto chart = model::load_chart(doc(text));
  EXPECT_TRUE(chart.has_value()) << text;
  return chart ? *chart : model::Chart{};
}

// A combination chart whose series 1 is a line on the secondary axis
// holding `line` (two categories), with `labels` on that axis.
model::Chart combo(const std::string& line, const std::string& labels = "{}",
                   const std::string& extra = "") {
  return load(R"({"chartType": "combo", "canvas": {"width": 400, "height": 400},
      "combo": {"seriesTypes": {"0": "bar", "1": "line"}},
      "axes": {"right": {"id": "secondaryRange", "boundSeries": [1], "labels": )" +
              labels + R"(}})" + extra +
              R"(, "seriesData": [["", "A", "B"], ["bar", 1, 2], ["line", )" + line + "]]}");
}

TEST(SecondaryAxis, RangeAndBounds) {
  struct Case {
    std::string line;
    std::string labels;
    double dmin, dmax;
    double min, max, interval;
  } cases[] = {
      // -5 to 12, kept at interval 5 (3 ticks is within one of the target 4).
      {"-5, 12", R"({"customTickInterval": 5})", -5, 12, -5, 15, 5},
      // A lone custom bound is kept. No allowed interval divides -7, so the
      // one that moves it least wins (2.5, to -7.5); 22 is divided by 2 only.
      {"-5, 12", R"({"customTickInterval": 5, "customMin": -7})", -5, 12, -7.5, 12.5, 2.5},
      {"-5, 12", R"({"customTickInterval": 5, "customMax": 22})", -5, 12, -6, 22, 2},
      // Bounds that cut off data do not count.
      {"-5, 12", R"({"customTickInterval": 5, "customMin": -2, "customMax": 10})", -5, 12, -5, 15,
       5},
      // Two ticks of 2 are too far from the target: 1 gives four.
      {"3, 4", R"({"customTickInterval": 2})", 0, 4, 0, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " " + c.labels);
    model::Chart chart = combo(c.line, c.labels);
    EXPECT_EQ(secondary_raw_bounds(chart), std::make_pair(c.dmin, c.dmax));
    auto v = secondary_values(chart);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->min, c.min);
    EXPECT_EQ(v->max, c.max);
    EXPECT_EQ(v->interval, c.interval);
    EXPECT_TRUE(v->positive_sums.empty() && v->negative_sums.empty() && v->breaks.empty());
  }
}

TEST(SecondaryAxis, AllNegativeLinesStillReachZero) {
  model::Chart line = load(R"({"chartType": "line", "canvas": {"height": 400},
      "axes": {"right": {"id": "secondaryRange", "boundSeries": [1]}},
      "seriesData": [["", "A", "B"], ["p", 1, 2], ["s", -8, -2]]})");
  EXPECT_EQ(secondary_raw_bounds(line), std::make_pair(-8.0, -2.0));
  auto v = secondary_values(line);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->max, 0);
  EXPECT_LE(v->min, -8);
  EXPECT_EQ(std::fmod(-v->min, v->interval), 0);
}

TEST(SecondaryAxis, IntervalChoice) {
  struct Case {
    std::string labels;
    double interval;
  } cases[] = {
      // n = floor(400 / 19.19952) = 20, target 4; over -5 to 12 the allowed
      // intervals are 2, 2.5, 4, 5, 8, 10, 20 and 25, and 4 gives 4 ticks.
      {"{}", 4},
      {R"({"customTickInterval": 5})", 5},    // 3 ticks: within one of 4
      {R"({"customTickInterval": 2.5})", 4},  // 6 ticks: too far from 4
      {R"({"customTickInterval": 7})", 4},    // never an allowed interval
      {R"({"preferredTickInterval": 10})", 10},
      {R"({"preferredTickInterval": 7, "customTickInterval": 5})", 5},
      {R"({"preferredTickInterval": -4})", 4},
      // Bigger labels leave room for fewer ticks (n = 10, target 3).
      {R"({"fontSize": 24})", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels);
    EXPECT_EQ(secondary_values(combo("-5, 12", c.labels))->interval, c.interval);
  }
  // Over -2 to 12 on a 300 px axis (n = 15, target 4) 2.5 gives 5 ticks and
  // is kept; on 140 px (n = 7) it is no longer an allowed interval.
  model::Chart kept = combo("-2, 12", R"({"customTickInterval": 2.5})");
  EXPECT_EQ(secondary_values_in(kept, AxisFit{300, 19.19952})->interval, 2.5);
  EXPECT_NE(secondary_values_in(kept, AxisFit{140, 19.19952})->interval, 2.5);
}

TEST(SecondaryAxis, HorizontalChartsKeepTheRetickedInterval) {
  model::Chart horizontal = combo("-5, 12", "{}", R"(, "orientation": "horizontal")");
  EXPECT_FALSE(horizontal.secondary_interval);
  // 60 px for 20 px labels: n = 3, target 2; of 8, 10, 20 and 25 over a
  // span of 17, 8 gives two ticks.
  retick_secondary(horizontal, 60, 20);
  ASSERT_TRUE(horizontal.secondary_interval);
  EXPECT_EQ(*horizontal.secondary_interval, 8);
  auto v = secondary_values(horizontal);
  EXPECT_EQ(v->interval, 8);
  EXPECT_EQ(v->min, -8);
  EXPECT_EQ(v->max, 16);
  // An explicit fit looks again instead of using the kept interval.
  EXPECT_EQ(secondary_values_in(horizontal, AxisFit{400, 19.19952})->interval, 4);

  model::Chart vertical = combo("-5, 12");
  retick_secondary(vertical, 60, 20);
  EXPECT_FALSE(vertical.secondary_interval);
  vertical.secondary_interval = 10;
  EXPECT_EQ(secondary_values(vertical)->interval, 4);
}

TEST(SecondaryAxis, NothingWithoutASecondaryAxis) {
  model::Chart bars =
      load(R"({"chartType": "stackedBar", "axes": {"right": {"id": "secondaryRange"}},
      "seriesData": [["", "A"], ["s", 1]]})");
  EXPECT_FALSE(secondary_raw_bounds(bars));
  EXPECT_FALSE(secondary_values(bars));
  EXPECT_TRUE(secondary_sample_labels(bars).empty());
  bars.horizontal = true;
  retick_secondary(bars, 100, 10);
  EXPECT_FALSE(bars.secondary_interval);
  // A bound line without any axis in the secondary role.
  model::Chart orphan =
      load(R"({"chartType": "line", "axes": {"right": {"id": "unused", "boundSeries": [0]}},
      "seriesData": [["", "A"], ["s", 1]]})");
  EXPECT_FALSE(secondary_values(orphan));
}

TEST(SecondaryAxis, LabelFormat) {
  struct Case {
    const char* axis;
    const char* format;
  } cases[] = {
      {R"({"labels": {"format": {"decimalPlaces": 1}}})",
       R"({"customFormat": {"decimalPlaces": 1}, "mode": "custom"})"},
      {R"({"labels": {"numberFormat": {"mode": "linked"}, "format": {"decimalPlaces": 1}}})",
       R"({"mode": "linked"})"},
      {R"({"labels": {"numberFormat": 3, "format": {"decimalPlaces": 2}}})",
       R"({"customFormat": {"decimalPlaces": 2}, "mode": "custom"})"},
      {R"({"labels": {"numberFormat": "x"}})", R"("x")"},
      {R"({"labels": {}})", "null"},
      {"null", "null"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(plv_json::equal(secondary_format(doc(c.axis)), doc(c.format))) << c.axis;
  }
  EXPECT_EQ(format_number(secondary_format(doc(cases[0].axis)), 2.25), "2.3");
}

TEST(SecondaryAxis, SampleLabels) {
  model::Chart chart = combo("0, 4.5", R"({"format": {"decimalPlaces": 1}})");
  EXPECT_EQ(secondary_sample_labels(chart), (std::vector<std::string>{"0.0", "2.3", "4.5"}));
  model::Chart plain = combo("-5, 12");
  EXPECT_EQ(secondary_sample_labels(plain), (std::vector<std::string>{"-5", "3.5", "12"}));
}

}  // namespace values_secondary_test
}  // namespace plv_pptx_engine::bar
