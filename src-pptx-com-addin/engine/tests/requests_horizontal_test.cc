#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/requests/horizontal.h"
#include "requests_fixture.h"

namespace plv_pptx_engine::requests {
namespace requests_horizontal_test {

using testing::amount;
using testing::Fixture;
using testing::padding;

// A horizontal chart on a 400 x 300 canvas: the left stack is 40 deep with
// its padding item at 30 (10 deep), the right one 30 deep with its padding
// at 20 (10 deep); the scale runs from -100 to 100 over a plot 330 wide, so
// the canvas x of a value v is 40 + 165 + 1.65 v.
Fixture bar_chart(const std::string& kind, const std::string& grid,
                  const std::string& totals = R"({"visible": true})") {
  Fixture f(R"({"chartType": ")" + kind + R"(", "orientation": "horizontal",
      "canvas": {"width": 400, "height": 300},
      "annotations": {"totals": )" + totals + R"(}, "seriesData": )" + grid + "}");
  f.scale(-100, 100);
  f.frame.value_range = {0, 330};
  f.frame.left = padding("leftChartPadding", 30, 10);
  f.frame.right = padding("rightChartPadding", 20, 10);
  return f;
}

double label_w(const std::string& text) { return bar::text_width(text, "Arial", 13.33); }

TEST(RequestsHorizontalStacked, TotalsBesideTheStacks) {
  // Stack A (80 + 10) ends at x 353.5; its label "90" ends 3.5 + w further.
  Fixture f = bar_chart("stackedBar", R"([["", "A", "B"], ["s0", 80, -90], ["s1", 10, 5]])");
  RequestTable t = f.run(horizontal_stacked_totals);
  const double right = 40 + 165 + 1.65 * 90 + 3.5 + label_w("90") - 380;
  EXPECT_EQ(amount(t, "right", "h-stacked-total-right"), std::floor(10 + right + 0.5));
  // B's net -85 label stands left of its negative stack (x 56.5).
  const double left_end = 40 + 0 + 330 * ((-90.0 + 100) / 200) - 3.5 - label_w("-85");
  EXPECT_EQ(amount(t, "left", "h-stacked-total-left"), std::floor(10 + (30 - left_end) + 0.5));
  // Registered right before left.
  EXPECT_EQ(t.begin()->first, "left");
  ASSERT_EQ(t.size(), 2u);
}

TEST(RequestsHorizontalStacked, BarMekkoColumnsWithoutWidthAskNothing) {
  // Stack B of width 0 would reach further right than A and C of width -1
  // hang left of the plot; neither column nor total is drawn. A's stack of
  // 100 asks for its own label's room alone.
  Fixture f = bar_chart(
      "barMekko",
      R"([["", "A", "B", "C"], ["Width", 1, 0, -1], ["s0", 100, 140, -90], ["s1", 0, 0, 5]])");
  RequestTable t = f.run(horizontal_stacked_totals);
  const double right = 40 + 165 + 1.65 * 100 + 3.5 + label_w("100") - 380;
  EXPECT_EQ(amount(t, "right", "h-stacked-total-right"), std::floor(10 + right + 0.5));
  EXPECT_EQ(requests_on(t, "left"), nullptr);
}

TEST(RequestsHorizontalStacked, OnlyPositiveOrHiddenTotalsAskNothingOnTheLeft) {
  Fixture positive = bar_chart("stackedBar", R"([["", "A"], ["s0", 95]])");
  RequestTable t = positive.run(horizontal_stacked_totals);
  EXPECT_EQ(requests_on(t, "left"), nullptr);
  EXPECT_NE(requests_on(t, "right"), nullptr);

  Fixture hidden = bar_chart("stackedBar", R"([["", "A"], ["s0", 95]])", R"({"visible": false})");
  EXPECT_TRUE(hidden.run(horizontal_stacked_totals).empty());
}

TEST(RequestsHorizontalStacked, PercentChartsMeasureEveryCategoryAtHundred) {
  // Category B's label shows |3| + |-1| = 4 and is placed at the value 100.
  Fixture f = bar_chart("stackedBar100", R"([["", "A", "B"], ["s0", 1, 3], ["s1", 1, -1]])",
                        R"({"visible": [true, false]})");
  f.scale(0, 100);
  RequestTable t = f.run(horizontal_stacked_totals);
  const double widest = std::max(label_w("2"), label_w("4"));
  const double right = 40 + 0 + 330 * 1.0 + 3.5 + widest - 380;
  EXPECT_EQ(amount(t, "right", "h-stacked-total-right"), std::floor(10 + right + 0.5));
}

TEST(RequestsHorizontalClustered, PositiveBarsAskOnTheRightThroughTheJointSolver) {
  Fixture f = bar_chart("clusteredBar", R"([["", "A"], ["s0", 100], ["s1", 0]])");
  RequestTable t = f.run(horizontal_clustered_totals);
  const auto [left, right] =
      solve_joint_multi({}, {{label_w("100") + 3.5, 1 - 1.0}}, 400 - 30 - 20);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(amount(t, "right", "h-clustered-total-right"), right);
  EXPECT_EQ(requests_on(t, "left"), nullptr);
  EXPECT_GT(right, 0);
}

TEST(RequestsHorizontalWaterfall, ColumnZeroLabelsItsDelta) {
  Fixture f = bar_chart("waterfall", R"([["", "A", "B"], ["s", -100, 40]])");
  RequestTable t = f.run(horizontal_waterfall_totals);
  // Column 0 falls to -100 (left of the plot's left edge); B rises to -60.
  const auto [left, right] = solve_joint_multi({{label_w("-100") + 3.5, 0}},
                                               {{label_w("40") + 3.5, 1 - 0.2}}, 350);
  EXPECT_EQ(amount(t, "left", "h-waterfall-total-left"), left);
  EXPECT_GT(left, 0);
  if (right > 0) {
    EXPECT_EQ(amount(t, "right", "h-waterfall-total-right"), right);
  } else {
    EXPECT_EQ(requests_on(t, "right"), nullptr);
  }
}

TEST(RequestsHorizontalCategories, HalfLabelHeightsAtTheFirstAndLastCategory) {
  struct Case {
    const char* name;
    const char* kind;
    const char* labels;
    double top, bottom;
  };
  // Four categories, padding 0.3: both centres 0.125 of the plot from its
  // ends. Room = 300 - 6 - 6 = 288; P = (288 - 2h) / 0.75.
  const Case cases[] = {
      // h = ceil(round(14.663) x 0.5) + 2 = 10; t = 10 - 0.125 x 357.33 < 0:
      // the labels fit inside.
      {"size 10", "clusteredBar", R"({"fontSize": 10})", 0, 0},
      // Line charts take the half height less the padding start: 11 - 6.
      {"line without size", "line", "{}", 5, 5},
      {"line size 10", "line", R"({"fontSize": 10})", 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(std::string(R"({"chartType": ")") + c.kind + R"(", "orientation": "horizontal",
        "canvas": {"width": 400, "height": 300}, "axes": {"left": {"id": "domain", "labels": )" +
              c.labels + R"(}}, "seriesData": [["", "A", "B", "C", "D"], ["s", 1, 2, 3, 4]]})");
    f.frame.top = padding("topChartPadding", 6, 10);
    f.frame.bottom = padding("bottomChartPadding", 6, 0);
    RequestTable t = f.run(horizontal_category_labels);
    const double top = amount(t, "top", "h-category-top");
    const double bottom = amount(t, "bottom", "h-category-bottom");
    EXPECT_EQ(std::isnan(top) ? 0 : top, c.top);
    EXPECT_EQ(std::isnan(bottom) ? 0 : bottom, c.bottom);
  }

  // A tight canvas: 4 categories in 40 px leave the first and last label
  // sticking out by h - 0.125 P each.
  Fixture f(R"({"chartType": "clusteredBar", "orientation": "horizontal",
      "canvas": {"width": 400, "height": 52}, "seriesData": [["", "A", "B", "C", "D"], ["s", 1, 2, 3, 4]]})");
  f.frame.top = padding("topChartPadding", 6, 10);
  f.frame.bottom = padding("bottomChartPadding", 6, 0);
  RequestTable t = f.run(horizontal_category_labels);
  // h = 11, room 40, P = (40 - 22) / 0.75 = 24, t = u = 11 - 3 = 8.
  EXPECT_EQ(amount(t, "top", "h-category-top"), 8);
  EXPECT_EQ(amount(t, "bottom", "h-category-bottom"), 8);
}

TEST(RequestsWaterfallLabelSpan, AboveRisingAndBelowFallingColumns) {
  Fixture f(R"({"chartType": "waterfall", "annotations": {"totals": {"visible": true}},
      "seriesData": [["", "A", "B"], ["s", 10, -4]]})");
  const bar::Inputs in = f.inputs();
  const auto columns = bar::waterfall_columns(f.chart);
  ASSERT_EQ(columns.size(), 2u);
  const auto up = waterfall_label_span(in, columns[0], 0, 100);
  ASSERT_TRUE(up.has_value());
  EXPECT_NEAR(up->first, 100 - 17.56365, 1e-9);
  EXPECT_NEAR(up->second, up->first + 14 + 1, 1e-9);  // round(13.33 x 1.07) = 14
  const auto down = waterfall_label_span(in, columns[1], 1, 100);
  ASSERT_TRUE(down.has_value());
  EXPECT_NEAR(down->first, 105 - 13.33 * 0.181 - 0.5, 1e-9);

  Fixture inter(R"({"chartType": "waterfall",
      "annotations": {"totals": {"visible": [false, true], "fontFamily": "INTER", "fontSize": 10}},
      "seriesData": [["", "A", "B"], ["s", 10, 4]]})");
  const bar::Inputs in2 = inter.inputs();
  const auto rising = bar::waterfall_columns(inter.chart);
  EXPECT_FALSE(waterfall_label_span(in2, rising[0], 0, 100).has_value());
  const auto shown = waterfall_label_span(in2, rising[1], 1, 100);
  ASSERT_TRUE(shown.has_value());
  EXPECT_NEAR(shown->first, 95 - 13.33 * 0.969 - 0.5, 1e-9);
}

}  // namespace requests_horizontal_test
}  // namespace plv_pptx_engine::requests
