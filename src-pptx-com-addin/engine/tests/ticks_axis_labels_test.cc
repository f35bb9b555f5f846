/*
 * Checks the text, position, order and visibility of axis labels on a chart, for value axes and
 * category axes on the sides where they can appear. A fixture supplies a laid-out chart; a case
 * adjusts its JSON, plot or value range, calls one label function, and inspects the elements
 * appended to the output list. Layout is in pixels while element bounds are in points, hence the
 * factor 0.75 in the expected numbers. The functions append, so a list is cleared before it is
 * used again. Where labels can stack, rotate or wrap, the chosen mode is asserted first, so that
 * the geometry checks cannot pass on the wrong path.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/axes/category_fit.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/side_stacks.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/details/axis_labels.h"
#include "plv_pptx_engine/details/label_geometry.h"
#include "plv_pptx_engine/details/measure.h"
#include "ticks_fixture.h"

namespace plv_pptx_engine::details {
namespace ticks_axis_labels_test {

using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::Side;
using testing::TicksFixture;

// This is 15.996, not 16, and the tight tolerances below would notice the difference.
const double kS = 1.333 * 12;  // 12 pt labels in px
constexpr double kR = 0.905;   // Arial's ascent ratio

// Pairs of value and pixel position. Pixels grow downwards, so 0 lies at the plot's bottom (450)
// and 10 at its top (50).
const AxisTicks kTicks = {{0, 450}, {5, 250}, {10, 50}};

// Keeps the output order, so comparing ids checks the sequence as well as the set.
std::vector<std::string> ids(const std::vector<Element>& els) {
  std::vector<std::string> out;
  for (const Element& e : els) out.push_back(e.id);
  return out;
}

TEST(TicksValueLabels, LeftAndRightSidesFlankThePlot) {
  TicksFixture f(R"({"axes": {
      "left": {"id": "primaryRange", "visible": true, "labels": {"fontSize": 12}},
      "right": {"id": "primaryRange", "visible": true, "enabled": false,
                "labels": {"fontSize": 12}}}})");
  // Just "10" gets a recorded height; "5" must fall back to the computed one.
  f.laid.measured.label_boxes[{"10", 160}] = 21;
  const bar::Inputs in = f.inputs();
  std::vector<Element> out;
  side_value_labels(f.laid, in, Side::Left, kTicks, Value(), out);
  ASSERT_EQ(ids(out), (std::vector<std::string>{"axisLabel-left-0", "axisLabel-left-1",
                                                "axisLabel-left-2"}));
  const double w5 = bar::text_width("5", "Arial", kS);
  const Element& five = out[1];
  EXPECT_EQ(five.kind, plv_pptx_scene::ElementKind::TickLabel);
  EXPECT_EQ(five.side, Side::Left);
  EXPECT_EQ(five.key, "5");
  EXPECT_TRUE(five.visible);
  // Ends the label gap (8 px) left of the plot, centred on its tick.
  EXPECT_NEAR(five.bounds.x, (100 - 8 - w5) * 0.75, 1e-9);
  // The baseline lies 0.35 of the font size below the tick and the box starts one ascent above the
  // baseline: 250 - 0.555 x 15.996 = 241.12 px, or 180.84 pt.
  EXPECT_NEAR(five.bounds.y, (250 + (0.35 - kR) * kS) * 0.75, 1e-9);
  EXPECT_NEAR(five.bounds.w, w5 * 0.75, 1e-9);
  EXPECT_NEAR(five.bounds.h, bar::text_bbox_h("Arial", kS) * 0.75, 1e-9);
  EXPECT_EQ(five.text->align, "right");
  EXPECT_EQ(five.text->content, "5");
  // A recorded box gives the height.
  EXPECT_NEAR(out[2].bounds.h, 21 * 0.75, 1e-9);

  // The right side starts the gap right of the plot; "enabled" false hides
  // its labels like any other axis.
  out.clear();
  side_value_labels(f.laid, in, Side::Right, kTicks, Value(), out);
  EXPECT_TRUE(out.empty());
  f.laid.chart.document["axes"]["right"].erase("enabled");
  side_value_labels(f.laid, in, Side::Right, kTicks, Value(), out);
  // Stops here on a wrong count, since the lines below index the list.
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(out[0].bounds.x, (100 + 600 + 8) * 0.75, 1e-9);
  EXPECT_EQ(out[0].text->align, "left");
  EXPECT_EQ(out[0].side, Side::Right);

  // Only the left and right sides carry side value labels.
  out.clear();
  side_value_labels(f.laid, in, Side::Top, kTicks, Value(), out);
  EXPECT_TRUE(out.empty());
}

TEST(TicksValueLabels, ShownOnlyWhenVisibleIsTrue) {
  // The axis "visible" must be the JSON value true; the string "true" and the number 1 do not
  // count. "enabled" and the labels' own "visible" work the other way round: they hide just when
  // they are exactly false, so "no" and null still draw.
  const struct {
    const char* axis;
    bool drawn;
  } cases[] = {
      {R"({"visible": true})", true},
      {R"({})", false},
      {R"({"visible": "true"})", false},
      {R"({"visible": 1})", false},
      {R"({"visible": true, "enabled": false})", false},
      {R"({"visible": true, "enabled": "no"})", true},
      {R"({"visible": true, "labels": {"visible": false}})", false},
      {R"({"visible": true, "labels": {"visible": null}})", true},
  };
  for (const auto& c : cases) {
    TicksFixture f("{}");
    // Replaces the whole left axis, so no setting from the fixture can affect the row.
    f.laid.chart.document["axes"]["left"] = plv_json::must_parse(c.axis);
    std::vector<Element> out;
    side_value_labels(f.laid, f.inputs(), Side::Left, kTicks, Value(), out);
    EXPECT_EQ(!out.empty(), c.drawn) << c.axis;
  }
}

TEST(TicksValueLabels, HiddenByValueKeepsIndexAndFormatGivesText) {
  TicksFixture f(R"({"axes": {"left": {"visible": true, "labels": {
      "overrides": {"byValue": {"5": {"visible": false}, "10": {"fontColor": "#00ff00"}},
                    "byIndex": {"0": {"visible": false}}}}}}})");
  const Value format = plv_json::must_parse(
      R"({"mode": "custom", "customFormat": {"prefix": "$", "decimalPlaces": 1}})");
  std::vector<Element> out;
  // The override keys match the raw tick values "5" and "10", not the formatted texts. The ids
  // keep the tick's index, so hiding the middle label leaves a gap between 0 and 2.
  side_value_labels(f.laid, f.inputs(), Side::Left, kTicks, format, out);
  // By value: "5" is hidden, the index override of tick 0 does not count.
  ASSERT_EQ(ids(out), (std::vector<std::string>{"axisLabel-left-0", "axisLabel-left-2"}));
  EXPECT_EQ(out[0].key, "$0.0");
  EXPECT_EQ(out[1].key, "$10.0");
  EXPECT_EQ(out[1].text->content, "$10.0");
  // Tick 10 has its own font colour, while tick 0 keeps the default.
  EXPECT_NE(out[1].text->color, out[0].text->color);
  // Without a fontSize the labels are 12 pt.
  EXPECT_NEAR(out[1].bounds.w, bar::text_width("$10.0", "Arial", kS) * 0.75, 1e-9);
}

TEST(TicksValueLabels, HorizontalBottomAndTopLabelsCentreOnTicks) {
  TicksFixture f(R"({"orientation": "horizontal", "axes": {
      "bottom": {"id": "primaryRange", "visible": true, "labels": {"fontSize": 12,
          "numberFormat": {"mode": "custom", "customFormat": {"decimalPlaces": 0}},
          "overrides": {"byIndex": {"1": {"visible": false}}, "byValue": {"0": {"visible": false}}}}},
      "top": {"id": "secondaryRange", "visible": true, "labels": {"fontSize": 9}}}})");
  f.laid.measured.label_boxes[{"0.0", 160}] = 30;  // never used by these labels
  const bar::Inputs in = f.inputs();
  const AxisTicks ticks = {{0, 100}, {5, 400}, {10, 700}};
  std::vector<Element> out;
  // The byValue entry for "0" has no effect here, the reverse of the side labels above.
  bottom_value_labels(f.laid, in, ticks, out);
  // Overrides by index; the tick interval 2.5 widens the format to 1 decimal.
  ASSERT_EQ(ids(out), (std::vector<std::string>{"axisLabel-bottom-0", "axisLabel-bottom-2"}));
  const double w0 = bar::text_width("0.0", "Arial", kS);
  EXPECT_EQ(out[0].key, "0.0");
  EXPECT_EQ(out[1].key, "10.0");
  // Half the text width is taken off, so the label's middle falls on the tick at 100.
  EXPECT_NEAR(out[0].bounds.x, (100 - 0.5 * w0) * 0.75, 1e-9);
  EXPECT_NEAR(out[0].bounds.y, (50 + 400 + 8) * 0.75, 1e-9);
  EXPECT_NEAR(out[0].bounds.h, bar::text_bbox_h("Arial", kS) * 0.75, 1e-9);
  EXPECT_EQ(out[0].text->align, "center");
  EXPECT_EQ(out[0].side, Side::Bottom);

  out.clear();
  const double s9 = 1.333 * 9;
  const double gap9 = bar::axis_label_gap(plv_json::must_parse(R"({"fontSize": 9})"), nullptr);
  // The null format leaves the text as "5"; the widening to one decimal seen on the bottom axis
  // does not happen here.
  top_value_labels(f.laid, in, ticks, Value(), out);
  ASSERT_EQ(ids(out), (std::vector<std::string>{"axisLabel-top-0", "axisLabel-top-1",
                                                "axisLabel-top-2"}));
  const double h = bar::text_bbox_h("Arial", s9);
  const double w5 = bar::text_width("5", "Arial", s9);
  EXPECT_NEAR(out[1].bounds.x, (400 - 0.5 * w5) * 0.75, 1e-9);
  // The box ends one gap above the plot's top at 50, then moves down by 0.0375 of the font size,
  // about 0.45 px.
  EXPECT_NEAR(out[1].bounds.y, (50 - gap9 - h + 0.0375 * s9) * 0.75, 1e-9);
  EXPECT_EQ(out[1].side, Side::Top);
  EXPECT_EQ(out[1].key, "5");
}

// A vertical chart whose bottom axis is the category axis.
constexpr const char* kCategoryAxis = R"({"axes": {"bottom": {"id": "domain", "visible": true,
    "labels": {"fontSize": 12}}}})";

TEST(TicksCategoryLabels, BottomLabelsHangBelowTheBaseLine) {
  TicksFixture f(kCategoryAxis);
  // Items from the canvas bottom: 10, the label band 20, then 5 to the plot.
  f.laid.solved.bottom =
      bar::stacked({{"footnote", 10, true}, {"bottomLabel", 20, true}, {"padding", 5, true}});
  const bar::Inputs in = f.inputs();
  std::vector<Element> out;
  bottom_category_labels(f.laid, in, out);
  ASSERT_EQ(ids(out), (std::vector<std::string>{"axisLabel-bottom-0", "axisLabel-bottom-1"}));
  // The last two arguments are the start and end of the plot in pixels, not its start and width.
  const auto slots = bar::slots(f.laid.chart, 100, 700);
  const double wa = bar::text_width("A", "Arial", kS);
  EXPECT_NEAR(out[0].bounds.x, (slots[0].start + 0.5 * slots[0].width - 0.5 * wa) * 0.75, 1e-9);
  // The items between the label band and the plot set the distance. Here that is the padding of 5,
  // so the labels start at 455 px, or 341.25 pt. The footnote below the band plays no part.
  EXPECT_NEAR(out[0].bounds.y, (450 + 5) * 0.75, 1e-9);
  EXPECT_NEAR(out[0].bounds.h, bar::text_bbox_h("Arial", kS) * 0.75, 1e-9);
  EXPECT_EQ(out[0].key, "A");
  EXPECT_EQ(out[0].text->align, "center");
  EXPECT_EQ(out[1].text->content, "B");

  // Without a label band the axis distance applies.
  f.laid.solved.bottom = bar::stacked({{"bottomLabel", 0, true}});
  out.clear();
  bottom_category_labels(f.laid, in, out);
  const double d = bar::bottom_axis_distance(f.laid.chart.document["axes"]["bottom"]);
  EXPECT_NEAR(out[0].bounds.y, (450 + d) * 0.75, 1e-9);
}

TEST(TicksCategoryLabels, NegativeValuesMoveLabelsToZeroUnlessPinnedToBottom) {
  TicksFixture f(kCategoryAxis);
  // With a range of -5 to 5, zero falls halfway up the plot: 450 - 400 x 5 / 10 = 250.
  f.laid.values.min = -5;
  f.laid.values.max = 5;
  const double d = bar::bottom_axis_distance(f.laid.chart.document["axes"]["bottom"]);
  std::vector<Element> out;
  bottom_category_labels(f.laid, f.inputs(), out);
  EXPECT_NEAR(out[0].bounds.y, (250 + d) * 0.75, 1e-9);

  f.laid.chart.document["axes"]["bottom"]["labels"]["position"] = "bottom";
  out.clear();
  bottom_category_labels(f.laid, f.inputs(), out);
  EXPECT_NEAR(out[0].bounds.y, (450 + d) * 0.75, 1e-9);

  // An empty scale keeps the labels at the plot's bottom.
  f.laid.chart.document["axes"]["bottom"]["labels"].erase("position");
  // Minimum and maximum are now both -5, so the scale has no span on which to place zero.
  f.laid.values.max = -5;
  out.clear();
  bottom_category_labels(f.laid, f.inputs(), out);
  EXPECT_NEAR(out[0].bounds.y, (450 + d) * 0.75, 1e-9);
}

TEST(TicksCategoryLabels, LabelsAboveStandOverTheirAnchor) {
  for (const char* position : {"top", "chart-top"}) {
    SCOPED_TRACE(position);
    TicksFixture f(kCategoryAxis);
    // A reference into the document, so the position set here is also what above_top reads further
    // down.
    Value& labels = f.laid.chart.document["axes"]["bottom"]["labels"];
    labels["position"] = position;
    f.laid.values.min = -5;
    f.laid.values.max = 5;
    std::vector<Element> out;
    bottom_category_labels(f.laid, f.inputs(), out);
    ASSERT_EQ(out.size(), 2u);
    // "top" stands on the zero line, "chart-top" above the plot.
    const double anchor = std::string(position) == "top" ? 250 : 50;
    // Second argument is the number of lines, one for these short names.
    const AboveTop top = above_top(labels, 1, "Arial", anchor, 0, kS);
    EXPECT_NEAR(out[1].bounds.y, top.top * 0.75, 1e-9);
    // Does not rely on above_top, so a mistake shared by both sides of the previous check would
    // still show if it put the label below its anchor.
    EXPECT_LT(out[1].bounds.y, anchor * 0.75);
  }
}

TEST(TicksCategoryLabels, HiddenCategoryKeepsItsIndex) {
  TicksFixture f(R"({"seriesData": [["", "A", "B", "C"], ["S1", 1, 2, 3]],
      "axes": {"bottom": {"id": "domain", "visible": true, "labels": {
      "overrides": {"byIndex": {"1": {"visible": false}}, "byValue": {"C": {"visible": false}}}}}}})");
  std::vector<Element> out;
  bottom_category_labels(f.laid, f.inputs(), out);
  // "C" is drawn although byValue hides it, because bottom category labels look up overrides by
  // index. The hidden "B" does not renumber "C", whose id still ends in 2.
  EXPECT_EQ(ids(out), (std::vector<std::string>{"axisLabel-bottom-0", "axisLabel-bottom-2"}));
  // Hidden axis: nothing.
  f.laid.chart.document["axes"]["bottom"]["visible"] = false;
  out.clear();
  bottom_category_labels(f.laid, f.inputs(), out);
  EXPECT_TRUE(out.empty());
}

// Twelve long names on a 300 px plot overlap.
std::string crowded(const char* extra_labels) {
  // Header and data row grow together in the loop, so each name has a value.
  std::string header = R"([["")";
  std::string row = R"(["S1")";
  for (int i = 0; i < 12; ++i) {
    header += ", \"Category number " + std::to_string(i) + "\"";
    row += ", " + std::to_string(i + 1);
  }
  // The extra settings are pasted straight after the font size, so they must be empty or start
  // with a comma.
  return std::string(R"({"seriesData": )") + header + "], " + row + R"(]], "axes": {"bottom":
      {"id": "domain", "visible": true, "labels": {"fontSize": 12)" + extra_labels + "}}}}";
}

TEST(TicksCategoryLabels, StackedLabelsStepDownByLevel) {
  TicksFixture f(crowded(""));
  f.laid.solved.plot = {100, 50, 300, 400};
  const bar::Inputs in = f.inputs();
  // Twelve names on 300 px leave 25 px each, far too little for them side by side. If another mode
  // were chosen, the level arithmetic below would mean nothing.
  ASSERT_EQ(axes::fit(in, 300).mode, axes::CategoryFit::Stack);
  const axes::StackAssignment levels = axes::stack_assignment(in, 300);
  std::vector<Element> out;
  bottom_category_labels(f.laid, in, out);
  ASSERT_EQ(out.size(), 12u);
  const double d = bar::bottom_axis_distance(f.laid.chart.document["axes"]["bottom"]);
  bool deeper = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // A label's level multiplies one common offset: level 0 sits at the normal distance d, level 1
    // one offset lower.
    EXPECT_NEAR(out[i].bounds.y, (450 + d + levels.offset * levels.levels[i]) * 0.75, 1e-9);
    EXPECT_FALSE(out[i].text->rotation.has_value());
    deeper = deeper || levels.levels[i] > 0;
  }
  // Without this the loop would also pass if all the levels were 0 and nothing was stacked.
  EXPECT_TRUE(deeper);
}

TEST(TicksCategoryLabels, RotatedLabelsUseTheFittedAngle) {
  TicksFixture f(crowded(R"(, "fitMechanism": "rotation")"));
  f.laid.solved.plot = {100, 50, 300, 400};
  const bar::Inputs in = f.inputs();
  const axes::Fit fit = axes::fit(in, 300);
  ASSERT_EQ(fit.mode, axes::CategoryFit::Rotate);
  // Rules out an angle near zero, with which the rotated and the flat layout could hardly be told
  // apart.
  ASSERT_GT(std::abs(fit.angle), 1);
  const Value& labels = f.laid.chart.document["axes"]["bottom"]["labels"];
  const double d = bar::bottom_axis_distance(f.laid.chart.document["axes"]["bottom"]);
  const auto slots = bar::slots(f.laid.chart, 100, 400);
  std::vector<Element> out;
  bottom_category_labels(f.laid, in, out);
  ASSERT_EQ(out.size(), 12u);
  const double x3 = slots[3].start + 0.5 * slots[3].width;
  // The expected element comes from the same helper that draws rotated labels. This checks the
  // arguments handed to it, such as slot centre, anchor, distance and angle, and not the helper's
  // own geometry.
  const Element want = rotated_category_label(in, labels, 3, "Category number 3", "Arial", x3,
                                              450, d, fit.angle, kS);
  EXPECT_EQ(out[3], want);
  EXPECT_EQ(out[3].text->rotation, fit.angle);

  // Above the plot the labels turn the other way and rise from the anchor.
  f.laid.chart.document["axes"]["bottom"]["labels"]["position"] = "chart-top";
  const Value& above_labels = f.laid.chart.document["axes"]["bottom"]["labels"];
  out.clear();
  bottom_category_labels(f.laid, in, out);
  // A negative distance lifts the label off the plot's top at 50 by the label gap plus 0.71 of the
  // font size, about 11.36 px. The angle has the same size as below the plot, with its sign
  // changed.
  const Element up = rotated_category_label(
      in, above_labels, 3, "Category number 3", "Arial", x3, 50,
      -bar::axis_label_gap(above_labels, nullptr) - 0.71 * kS, -fit.angle, kS);
  EXPECT_EQ(out[3], up);
}

TEST(TicksCategoryLabels, WrappedLabelsGrowByLineHeight) {
  TicksFixture f(R"({"seriesData": [["", "Alpha beta gamma delta", "B"], ["S1", 1, 2]],
      "axes": {"bottom": {"id": "domain", "visible": true, "labels": {"fontSize": 12,
      "fitMechanism": "wrap"}}}})");
  // Two categories share 120 px, so the long name gets about 60 px and has to wrap.
  f.laid.solved.plot = {100, 50, 120, 400};
  const bar::Inputs in = f.inputs();
  const axes::Fit fit = axes::fit(in, 120);
  ASSERT_EQ(fit.mode, axes::CategoryFit::Wrap);
  const auto lines = axes::category_lines(in, fit.mode, 0, 120);
  // With a single line, the separator and extra-height checks below would prove nothing.
  ASSERT_GT(lines.size(), 1u);
  std::vector<Element> out;
  bottom_category_labels(f.laid, in, out);
  ASSERT_EQ(out.size(), 2u);
  std::string content, key;
  double widest = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // The drawn text joins the lines with line feeds, whereas the key joins them with nothing
    // between.
    content += (k ? "\n" : "") + lines[k];
    key += lines[k];
    widest = std::max(widest, bar::text_width(lines[k], "Arial", kS));
  }
  EXPECT_EQ(out[0].text->content, content);
  EXPECT_EQ(out[0].key, key);
  EXPECT_NEAR(out[0].bounds.w, widest * 0.75, 1e-9);
  // One line of 12 pt Arial is 14 + 3 = 17 px high, and each further line adds 1.2 x 15.996 = 19.2
  // px. Two lines come to about 36.2 px, or 27.1 pt.
  EXPECT_NEAR(out[0].bounds.h, (17 + 1.2 * kS * static_cast<double>(lines.size() - 1)) * 0.75,
              1e-9);
}

// A horizontal chart with its categories on the left.
std::string left_axis(const std::string& names, const char* labels) {
  // The names are a JSON fragment that must hold two quoted names, because the data row has two
  // values. The labels argument must be a complete JSON object.
  return R"({"orientation": "horizontal", "seriesData": [["", )" + names +
         R"(], ["S1", 1, 2]], "axes": {"left": {"id": "domain", "visible": true,
         "labels": )" + labels + "}}}";
}

TEST(TicksLeftCategoryLabels, ShortNamesStayOnOneLine) {
  TicksFixture f(left_axis(R"("North", "South")", R"({"fontSize": 12, "lineHeight": 3,
      "overrides": {"byIndex": {"0": {"visible": false}}}})"));
  const bar::Inputs in = f.inputs();
  std::vector<Element> out;
  left_category_labels(f.laid, in, out);
  // The byIndex override hides nothing here: left category labels look up overrides by name,
  // unlike the bottom ones.
  ASSERT_EQ(ids(out), (std::vector<std::string>{"axisLabel-left-0", "axisLabel-left-1"}));
  // Slots on a horizontal chart run down the plot, from 50 to 450.
  const auto slots = bar::slots(f.laid.chart, 50, 450);
  const double w = bar::text_width("South", "Arial", kS);
  EXPECT_NEAR(out[1].bounds.x, (100 - 8 - w) * 0.75, 1e-9);
  EXPECT_NEAR(out[1].bounds.y,
              (slots[1].start + 0.5 * slots[1].width + (0.35 - kR) * kS) * 0.75, 1e-9);
  // The line height of 3 has no effect on a single line, since it counts just between lines.
  EXPECT_NEAR(out[1].bounds.h, bar::text_bbox_h("Arial", kS) * 0.75, 1e-9);
  EXPECT_EQ(out[1].text->align, "right");
  EXPECT_EQ(out[1].side, Side::Left);
  EXPECT_EQ(out[1].text->content, "South");

  // Overrides go by name.
  f.laid.chart.document["axes"]["left"]["labels"]["overrides"] =
      plv_json::must_parse(R"({"byValue": {"North": {"visible": false}}})");
  out.clear();
  left_category_labels(f.laid, in, out);
  EXPECT_EQ(ids(out), (std::vector<std::string>{"axisLabel-left-1"}));
}

// The quotation marks are part of the string so that it can be pasted into JSON. They must be cut
// off before the name is wrapped directly.
constexpr const char* kLongName =
    "\"one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
    "fifteen sixteen seventeen eighteen nineteen twenty twentyone twentytwo twentythree "
    "twentyfour twentyfive twentysix\"";

TEST(TicksLeftCategoryLabels, LineLimitFollowsCategoryPitch) {
  const struct {
    double plot_height;
    std::size_t limit;
  } cases[] = {
      {4, 1},      // pitch 2 px leaves room for no line: still one
      {100, 1},    // pitch 50: floor(48 / 39.99) = 1
      {200, 2},    // pitch 100: floor(98 / 39.99) = 2
      {5000, 6},   // huge pitch: at most 6
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plot_height);
    TicksFixture f(left_axis(std::string(kLongName) + R"(, "B")",
                             R"({"fontSize": 12, "lineHeight": 2.5})"));
    // Two categories split the height, so the pitch is half of it: 200 px gives 100. A line takes
    // 2.5 x 15.996 = 39.99 px.
    f.laid.solved.plot = {200, 0, 500, c.plot_height};
    const bar::Inputs in = f.inputs();
    std::vector<Element> out;
    left_category_labels(f.laid, in, out);
    ASSERT_EQ(out.size(), 2u);
    // Wraps the bare name, without its quotation marks, at 160 px under the expected limit. The
    // label must then have the same number of lines.
    const auto lines = axes::wrap(in, std::string(kLongName).substr(1, std::string(kLongName).size() - 2),
                                  "Arial", c.limit, 160, kS);
    ASSERT_EQ(std::count(out[0].text->content.begin(), out[0].text->content.end(), '\n') + 1,
              static_cast<long>(lines.size()));
    // Fewer lines than the limit are allowed, because the limit caps the wrapping and does not ask
    // for that many.
    EXPECT_LE(lines.size(), c.limit);
    const double extra = static_cast<double>(lines.size() - 1) * 2.5 * kS;
    const auto slots = bar::slots(f.laid.chart, 0, c.plot_height);
    // The block of lines is centred on the slot, so the first line rises by half the extra height.
    // With two lines that is 39.99 / 2, about 20 px.
    EXPECT_NEAR(out[0].bounds.y,
                (slots[0].start + 0.5 * slots[0].width - 0.5 * extra + (0.35 - kR) * kS) * 0.75,
                1e-9);
    EXPECT_NEAR(out[0].bounds.h, (extra + bar::text_bbox_h("Arial", kS)) * 0.75, 1e-9);
    // The short name shares the wrapping but needs one line.
    EXPECT_EQ(out[1].text->content, "B");
  }
}

TEST(TicksLeftCategoryLabels, OtherFitMechanismOrNarrowCanvasNeverWraps) {
  for (const char* labels : {R"({"fontSize": 12, "fitMechanism": "none"})",
                             R"({"fontSize": 12, "fitMechanism": "rotation"})"}) {
    TicksFixture f(left_axis(std::string(kLongName) + R"(, "B")", labels));
    // At this height the line limit would be 6, so a single line must come from the fit mechanism
    // and not from lack of room.
    f.laid.solved.plot = {200, 0, 500, 5000};
    std::vector<Element> out;
    left_category_labels(f.laid, f.inputs(), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].text->content.find('\n'), std::string::npos) << labels;
  }
  TicksFixture zero(left_axis(std::string(kLongName) + R"(, "B")", R"({"fontSize": 12})"));
  // A canvas without width turns wrapping off, but both labels are still produced.
  zero.laid.chart.canvas_width = 0;
  std::vector<Element> out;
  left_category_labels(zero.laid, zero.inputs(), out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].text->content.find('\n'), std::string::npos);
}

}  // namespace ticks_axis_labels_test
}  // namespace plv_pptx_engine::details

namespace plv_pptx_engine::details {
namespace ticks_axis_labels_test {

// Many categories, a collapsed plot and unusable numbers still give one
// finished list of labels.
TEST(TicksHostile, ManyCategoriesAndDegenerateFramesFinish) {
  // One long header and one data row of equal length, used for both chart directions below.
  std::string header = R"([["")";
  std::string row = R"(["S1")";
  for (int i = 0; i < 10000; ++i) {
    header += ", \"Category with a rather long name " + std::to_string(i) + "\"";
    row += ", 1";
  }
  const std::string data = header + "], " + row + "]]";
  for (const char* fit : {"rotation", "wrap", "stacking"}) {
    SCOPED_TRACE(fit);
    testing::TicksFixture f(R"({"seriesData": )" + data + R"(, "axes": {"bottom": {"id": "domain",
        "visible": true, "labels": {"fontSize": 12, "fitMechanism": ")" + fit + R"("}}}})");
    // A plot without size gives the 10000 slots no width, so the fitting code has to cope with
    // zero.
    f.laid.solved.plot = {0, 0, 0, 0};
    // The value range collapses too, so a zero line cannot be found by dividing by the span.
    f.laid.values.max = f.laid.values.min;
    std::vector<plv_pptx_scene::Element> out;
    bottom_category_labels(f.laid, f.inputs(), out);
    // Just the count is checked: no category may be dropped, whichever fit mechanism is asked for.
    EXPECT_EQ(out.size(), 10000u);
  }
  testing::TicksFixture h(R"({"orientation": "horizontal", "seriesData": )" + data +
                          R"(, "canvas": {"width": 0, "height": 0}, "axes": {"left":
                          {"id": "domain", "visible": true, "labels": {"lineHeight": -1}}}})");
  // Together with the canvas of size 0 and the line height of -1, this gives the line limit no
  // usable input.
  h.laid.solved.plot = {0, 0, 0, 0};
  std::vector<plv_pptx_scene::Element> out;
  left_category_labels(h.laid, h.inputs(), out);
  EXPECT_EQ(out.size(), 10000u);

  testing::TicksFixture v(R"({"axes": {"left": {"visible": true, "labels": {"fontSize": -5}}}})");
  const double nan = std::nan("");
  out.clear();
  // NaN and huge ticks still give one label each under a negative font size, so they are not
  // skipped. The id comes from the tick's index, which keeps it well formed when the value is not.
  side_value_labels(v.laid, v.inputs(), plv_pptx_scene::Side::Left,
                    {{nan, nan}, {1e308, 1e308}, {-0.0, 0}}, Value(), out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2].id, "axisLabel-left-2");
}

}  // namespace ticks_axis_labels_test
}  // namespace plv_pptx_engine::details
