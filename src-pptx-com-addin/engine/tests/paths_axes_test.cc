/*
 * Builds small laid-out charts by hand and checks the axis lines and tick marks drawn for the four
 * sides of the plot. A JSON document is put together from text pieces, loaded into a chart model,
 * and given a fixed value range and plot rectangle, so positions can be worked out on paper. The
 * axis functions then return a flat list of elements whose order, ids and bounds are compared.
 * Positions are written in pixels here, while the elements hold points, and the bounds helper
 * converts between them.
 */
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/chart/axis_lines.h"
#include "plv_pptx_engine/chart/scene_layers.h"
#include "plv_pptx_engine/details/value_sides.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/scatter/frame.h"

namespace plv_pptx_engine::chart {
namespace paths_axes_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::Rect;
using plv_pptx_scene::Side;

// A plot from (100, 50) to (500, 250) pixels.
constexpr plv_pptx_scene::Rect kPlot{100, 50, 400, 200};

// Stands in for the layout step: the range, interval and plot are set directly and do not come
// from the series data. The data still matters for the categories, and the default has three of
// them, A, B and C.
seed::Laid laid_of(std::string_view json, double min, double max, double interval) {
  plv_json::Value doc = plv_json::must_parse(json);
  doc["canvas"] = {{"width", 800}, {"height", 500}};
  // Only a document without its own data gets the default, so the combo test can supply two
  // series.
  if (!doc.contains("seriesData")) {
    doc["seriesData"] = plv_json::must_parse(R"([["", "A", "B", "C"], ["S1", 1, 2, 3]])");
  }
  seed::Laid laid;
  auto chart = model::load_chart(doc);
  // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
  // returns one. After a failed load the chart stays default-constructed and the test goes on.
  EXPECT_TRUE(chart.has_value()) << json;
  if (chart) laid.chart = std::move(*chart);
  laid.values.min = min;
  laid.values.max = max;
  laid.values.interval = interval;
  laid.solved.plot = kPlot;
  return laid;
}

// A bare member without outer braces, made to be pasted into the document by the function below.
constexpr std::string_view kShownAxes = R"("axes": {
    "left": {"visible": true, "tickMarks": {"visible": true}},
    "bottom": {"visible": true, "tickMarks": {"visible": true}}})";

// A comma is put before the axes but not before the extra text, so a non-empty extra must start
// with its own comma. The axes text must not be empty, or the JSON would have a stray comma.
std::string doc(std::string_view type, std::string_view axes = kShownAxes,
                std::string_view extra = "") {
  return std::string(R"({"chartType": ")") + std::string(type) + R"(", )" + std::string(axes) +
         std::string(extra) + "}";
}

std::vector<std::string> ids(const std::vector<Element>& elements) {
  std::vector<std::string> out;
  for (const Element& e : elements) out.push_back(e.id);
  return out;
}

// The result refers into the given vector, which must outlive it.
const Element& get(const std::vector<Element>& elements, std::string_view id) {
  for (const Element& e : elements) {
    if (e.id == id) return e;
  }
  ADD_FAILURE() << "no " << id;
  // Being static, the empty element can be returned by reference, so a missing id is reported as a
  // failure and the caller's checks still have something to read.
  static const Element kNone;
  return kNone;
}

// Takes pixels and compares in points, at 0.75 points per pixel: an x of 100 must be stored as 75.
void expect_bounds(const Element& e, double x, double y, double w, double h) {
  EXPECT_NEAR(e.bounds.x, x * 0.75, 1e-9) << e.id;
  EXPECT_NEAR(e.bounds.y, y * 0.75, 1e-9) << e.id;
  EXPECT_NEAR(e.bounds.w, w * 0.75, 1e-9) << e.id;
  EXPECT_NEAR(e.bounds.h, h * 0.75, 1e-9) << e.id;
}

TEST(PathsAxes, ColumnChartLinesThenCategoryThenValueTicks) {
  // The range gives five value ticks, and three categories give two ticks, one at each boundary
  // between neighbours. Both lines come first, then the category ticks, then the value ticks; the
  // indexes used below rely on this order.
  const seed::Laid laid = laid_of(doc("stackedBar"), -50, 50, 25);
  const auto out = side_axes(laid);
  EXPECT_EQ(ids(out),
            (std::vector<std::string>{"axisLine-left", "axisLine-bottom", "tickMark-bottom-0",
                                      "tickMark-bottom-1", "tickMark-left-0", "tickMark-left-1",
                                      "tickMark-left-2", "tickMark-left-3", "tickMark-left-4"}));
  const Element& left = out[0];
  EXPECT_EQ(left.kind, ElementKind::Other);
  EXPECT_EQ(left.side, Side::Left);
  EXPECT_EQ(left.key, "axisLine");
  EXPECT_EQ(left.stroke->rgb_text, "#666666");
  // The default width of one pixel, in points.
  EXPECT_EQ(left.stroke_width_pt, 0.75);
  EXPECT_FALSE(left.fill || left.path || left.text || left.dash);
  EXPECT_TRUE(left.visible);
  expect_bounds(left, 100, 50, 0, 200);
  // Values from -50 to 50: the bottom line runs through the value 0, the
  // middle of the plot, and the category ticks hang from it.
  expect_bounds(out[1], 100, 150, 400, 0);
  EXPECT_EQ(out[1].side, Side::Bottom);
  const std::vector<double> between = category_ticks(laid.chart, 100, 500);
  ASSERT_EQ(between.size(), 2u);
  // Entry 3 is the second category tick. It starts on the zero line at y = 150, not at the plot's
  // bottom edge, and is six pixels long.
  expect_bounds(out[3], between[1], 150, 0, 6);
  EXPECT_EQ(out[3].key, "tickMark 1");
  // Value ticks every 25 from y = 250 up to y = 50, six pixels long.
  for (int n = 0; n < 5; ++n) {
    const Element& tick = out[4 + n];
    EXPECT_EQ(tick.key, "tickMark " + std::to_string(n));
    EXPECT_EQ(tick.side, Side::Left);
    // A tick starts at 94 and ends at the plot's left edge at 100, pointing away from the plot.
    // Fifty pixels separate neighbours, as 25 of 100 units is a quarter of the height of 200.
    expect_bounds(tick, 94, 250 - 50 * n, 6, 0);
  }
}

TEST(PathsAxes, BottomLineFollowsZeroInsideThePlot) {
  struct Case {
    double min, max;
    double y;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // For -50 to 50 zero lies halfway, at 250 - 100 = 150. With 10 to 100 it would fall below the
  // plot and is held at the bottom, 250; with -100 to -10 it is held at the top, 50. A range that
  // is not a number uses the bottom.
  const Case cases[] = {
      {-50, 50, 150}, {10, 100, 250}, {-100, -10, 50}, {0, 100, 250}, {nan, 100, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.min);
    const auto out = side_axes(laid_of(doc("stackedBar"), c.min, c.max, 10));
    expect_bounds(get(out, "axisLine-bottom"), 100, c.y, 400, 0);
    // The category ticks must move with the line, and their length of six pixels is 4.5 points.
    const Element& tick = get(out, "tickMark-bottom-0");
    EXPECT_NEAR(tick.bounds.y, c.y * 0.75, 1e-9);
    EXPECT_EQ(tick.bounds.h, 4.5);
  }
  // An upside-down plot has no room to clamp into: still a line, no failure.
  seed::Laid flipped = laid_of(doc("stackedBar"), -50, 50, 25);
  // With a negative height the lower bound for clamping lies above the upper one, a case in which
  // std::clamp has undefined behaviour.
  flipped.solved.plot = {100, 250, 400, -200};
  // Nine elements are the same two lines, two category ticks and five value ticks as for the
  // upright plot.
  EXPECT_EQ(side_axes(flipped).size(), 9u);
}

TEST(PathsAxes, HorizontalBarsCategoryAxisAtZero) {
  const seed::Laid laid =
      laid_of(doc("clusteredBar", kShownAxes, R"(, "orientation": "horizontal")"), -20, 80, 25);
  const auto out = side_axes(laid);
  EXPECT_EQ(ids(out), (std::vector<std::string>{
                          "axisLine-left", "tickMark-left-0", "tickMark-left-1", "axisLine-bottom",
                          "tickMark-bottom-0", "tickMark-bottom-1", "tickMark-bottom-2",
                          "tickMark-bottom-3", "tickMark-bottom-4"}));
  // 20 % of the plot width from its left edge.
  expect_bounds(out[0], 180, 50, 0, 200);
  const std::vector<double> between = category_ticks(laid.chart, 50, 250);
  // The category ticks go with the shifted line, from 174 to 180, while the value axis stays at
  // the plot's bottom edge.
  expect_bounds(out[2], 174, between[1], 6, 0);
  expect_bounds(out[3], 100, 250, 400, 0);
  // The ticks for -20, 5, 30, 55 and 80 are 25 of 100 units apart, which is 100 pixels of the
  // width of 400.
  for (int n = 0; n < 5; ++n) expect_bounds(out[4 + n], 100 + 100 * n, 250, 0, 6);

  // Zero left of the plot: the line stays on the plot's edge.
  const auto clamped = side_axes(
      laid_of(doc("clusteredBar", kShownAxes, R"(, "orientation": "horizontal")"), 10, 100, 30));
  expect_bounds(clamped[0], 100, 50, 0, 200);
}

TEST(PathsAxes, SideSwitchesAndStyle) {
  struct Case {
    const char* axis;
    bool shown, ticks;
    const char* colour;
    double width, length;
  };
  // A side is shown when visible is the boolean true and enabled is not the boolean false, so the
  // text "no" does not hide it and the text "true" does not show it. Tick visibility is read by
  // itself, even for a hidden side, and needs a real true, not 1. A length of zero or less gives
  // 6, and a width that is a text gives 1.
  const Case cases[] = {
      {R"({"tickMarks": {"visible": true}})", false, true, "#666666", 1, 6},
      {R"({"visible": true, "enabled": "no"})", true, false, "#666666", 1, 6},
      {R"({"visible": true, "enabled": false})", false, false, "#666666", 1, 6},
      {R"({"visible": "true", "enabled": true})", false, false, "#666666", 1, 6},
      {R"({"visible": true, "axisWidth": 2, "tickMarks": {"visible": true, "length": 0}})", true,
       true, "#666666", 2, 6},
      {R"({"visible": true, "axisColor": "#1e90ff", "tickMarks": {"length": -3}})", true, false,
       "#1e90ff", 1, 6},
      {R"({"visible": true, "axisWidth": "3", "tickMarks": {"visible": 1, "length": 8.5}})", true,
       false, "#666666", 1, 8.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axis);
    const AxisStyle style = axis_style(plv_json::must_parse(c.axis));
    EXPECT_EQ(style.shown, c.shown);
    EXPECT_EQ(style.ticks_visible, c.ticks);
    EXPECT_EQ(style.colour, c.colour);
    EXPECT_EQ(style.width, c.width);
    EXPECT_EQ(style.tick_length, c.length);
  }

  // A hidden side draws neither line nor ticks, even with tick marks on.
  const auto none = side_axes(laid_of(doc("stackedBar", R"("axes": {
      "left": {"tickMarks": {"visible": true}}, "bottom": {"enabled": true}})"),
                                      0, 100, 25));
  EXPECT_TRUE(none.empty());
  const auto styled = side_axes(laid_of(doc("stackedBar", R"j("axes": {
      "left": {"visible": true, "axisWidth": 2, "axisColor": "rgb(30, 144, 255)",
               "tickMarks": {"visible": true, "length": -1}}})j"),
                                        0, 100, 50));
  // The bottom side is not configured, so neither its line nor category ticks appear.
  EXPECT_EQ(ids(styled), (std::vector<std::string>{"axisLine-left", "tickMark-left-0",
                                                   "tickMark-left-1", "tickMark-left-2"}));
  // Two pixels of width are 1.5 points. The rgb colour is normalised and matched to its palette
  // slot, and the negative length has become six pixels, or 4.5 points.
  EXPECT_EQ(styled[0].stroke_width_pt, 1.5);
  EXPECT_EQ(styled[1].stroke->rgb_text, "#1E90FF");
  EXPECT_EQ(styled[1].stroke->palette_slot, 4u);
  EXPECT_EQ(styled[1].bounds.w, 4.5);
}

TEST(PathsAxes, LineChartTicksAtCategoryCentres) {
  // A line chart has a tick at each of the three categories instead of two between them, with the
  // outer ones on the plot's edges.
  const auto out = side_axes(laid_of(doc("line"), 0, 10, 5));
  // Edge-aligned centres 0, 1/2 and 1 of the plot width.
  expect_bounds(get(out, "tickMark-bottom-0"), 100, 250, 0, 6);
  expect_bounds(get(out, "tickMark-bottom-1"), 300, 250, 0, 6);
  expect_bounds(get(out, "tickMark-bottom-2"), 500, 250, 0, 6);
}

TEST(PathsAxes, ScatterTicksFromTheXScaleAtThePlotBottom) {
  seed::Laid laid = laid_of(doc("scatter"), -50, 50, 50);
  bar::Values x;
  x.min = 0;
  x.max = 10;
  x.interval = 5;
  // The horizontal scale of a scatter chart is held apart from the value range, which here serves
  // the left axis alone.
  laid.solved.scatter_x = x;
  const auto out = side_axes(laid);
  EXPECT_EQ(ids(out),
            (std::vector<std::string>{"axisLine-left", "axisLine-bottom", "tickMark-left-0",
                                      "tickMark-left-1", "tickMark-left-2", "tickMark-bottom-0",
                                      "tickMark-bottom-1", "tickMark-bottom-2"}));
  const auto xs = scatter::x_ticks(x, kPlot);
  ASSERT_EQ(xs.size(), 3u);
  // The bottom ticks are compared with the scatter scale's own pixel positions, and they stay at y
  // = 250 even though the line is drawn at 150.
  for (std::size_t n = 0; n < xs.size(); ++n) expect_bounds(out[5 + n], xs[n].second, 250, 0, 6);
  expect_bounds(out[1], 100, 150, 400, 0);  // the line itself still follows zero
}

TEST(PathsAxes, RightAxis) {
  const std::string right_shown = R"("axes": {"right": {"id": "primaryRange", "visible": true,
      "axisColor": "#FF0000", "tickMarks": {"visible": true, "length": 4}}})";
  // Right-hand ticks are placed by the primary value range, so 50 of 100 lands at y = 150. They
  // start at the plot's right edge, x = 500, and run outwards for the configured four pixels.
  const auto out = right_axis(laid_of(doc("stackedBar", right_shown), 0, 100, 50));
  EXPECT_EQ(ids(out), (std::vector<std::string>{"axisLine-right", "tickMark-right-0",
                                                "tickMark-right-1", "tickMark-right-2"}));
  EXPECT_EQ(out[0].key, "axisLine");
  EXPECT_EQ(out[0].side, Side::Right);
  EXPECT_EQ(out[0].stroke->rgb_text, "#FF0000");
  expect_bounds(out[0], 500, 50, 0, 200);
  expect_bounds(out[2], 500, 150, 4, 0);
  EXPECT_EQ(out[2].key, "tickMark 1");

  struct Case {
    std::string json;
  };
  // Three separate reasons for an empty result: the side is not made visible, its id does not name
  // the primary range, or the chart is horizontal.
  const Case hidden[] = {
      {doc("stackedBar", R"("axes": {"right": {"id": "primaryRange"}})")},
      {doc("stackedBar", R"("axes": {"right": {"id": "unused", "visible": true}})")},
      {doc("clusteredBar", right_shown, R"(, "orientation": "horizontal")")},
  };
  for (const Case& c : hidden) {
    SCOPED_TRACE(c.json);
    EXPECT_TRUE(right_axis(laid_of(c.json, 0, 100, 50)).empty());
  }
}

TEST(PathsAxes, TopAxisOnlyForHorizontalSecondaryOnTop) {
  const std::string series =
      R"(, "seriesData": [["", "A", "B", "C"], ["Bars", 10, 20, 30], ["Line", 1, 2, 5]],
          "combo": {"seriesTypes": {"1": "line"}})";
  // The text passed in lands right after the tick marks object, so it must be empty or start with
  // a comma; the closing braces added last end the top side and the axes.
  const auto top_axes = [](std::string_view visible) {
    return std::string(R"("axes": {"left": {"id": "domain"}, "bottom": {"id": "primaryRange"},
        "top": {"id": "secondaryRange", "boundSeries": [1], "tickMarks": {"visible": true})") +
           std::string(visible) + "}}";
  };
  const seed::Laid laid = laid_of(doc("combo", top_axes(R"(, "visible": true)"),
                                      std::string(R"(, "orientation": "horizontal")") + series),
                                  0, 40, 10);
  // The expected tick positions come from the function that works out the top scale, so this test
  // checks how they are drawn and not how they are calculated.
  const auto side = details::top_value_side(laid);
  ASSERT_TRUE(side.has_value());
  const auto out = top_axis(laid);
  ASSERT_EQ(out.size(), 1 + side->ticks.size());
  // Without this a scale with no ticks would let the loop below pass without checking anything.
  ASSERT_GE(side->ticks.size(), 2u);
  EXPECT_EQ(out[0].id, "axisLine-top");
  EXPECT_EQ(out[0].side, Side::Top);
  expect_bounds(out[0], 100, 50, 400, 0);
  for (std::size_t n = 0; n < side->ticks.size(); ++n) {
    EXPECT_EQ(out[1 + n].id, "tickMark-top-" + std::to_string(n));
    expect_bounds(out[1 + n], side->ticks[n].second, 44, 0, 6);  // rising from the top edge
  }

  // The same visible top side on a chart that is not horizontal must draw nothing.
  EXPECT_TRUE(
      top_axis(laid_of(doc("combo", top_axes(R"(, "visible": true)"), series), 0, 40, 10)).empty());
  // Horizontal again, but without visible on the top side; tick marks being on does not bring the
  // axis back.
  EXPECT_TRUE(top_axis(laid_of(doc("combo", top_axes(""),
                                   std::string(R"(, "orientation": "horizontal")") + series),
                               0, 40, 10))
                  .empty());
}

}  // namespace paths_axes_test
}  // namespace plv_pptx_engine::chart
