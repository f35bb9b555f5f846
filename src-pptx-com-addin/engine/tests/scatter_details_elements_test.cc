/*
 * Checks the elements drawn for a scatter chart: tick labels, gridlines and markers, and the
 * lookup of label overrides. Each chart is built from JSON, run through the fixture, and its
 * elements are then found by id or id prefix. Layout works in pixels while elements are in points,
 * so expected values carry a factor of 0.75. In the fixture's plot (5, 5) lies at (400, 250) px
 * and (2.5, 7.5) at (250, 150) px, which makes 60 px per x unit and 40 px per y unit, with y
 * growing upward.
 */
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/paint/colour.h"
#include "scatter_details_fixture.h"

namespace plv_pptx_engine::testing {
namespace scatter_details_elements_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;

// Members without outer braces, so each test can add its own after them. The null sizes make these
// plain markers and not bubbles, and the two series names give each row a series index of its own.
constexpr const char* kTwoPoints = R"("seriesData": [["", "x", "y", "size", "series"],
    ["a", 5, 5, null, "G1"], ["b", 2.5, 7.5, null, "G2"]])";

// Two ways to have nothing to draw: a document that is no scatter chart, and a scatter chart whose
// solved x values are taken away after the layout.
TEST(ScatterDetails, NothingWithoutScatterModelOrXValues) {
  DetFixture bars("{}");
  std::vector<Element> out;
  scatter::details(bars.laid, bars.inputs(), out);
  EXPECT_TRUE(out.empty());

  ScatterFixture sc(std::string("{") + kTwoPoints + "}");
  sc.laid.solved.scatter_x.reset();
  EXPECT_TRUE(sc.run().empty());
}

// Only the JSON value true shows an axis: a missing setting or the number 1 does not, and
// "enabled": false overrules it. A shown axis has five ticks: 0, 2.5, 5, 7.5 and 10.
TEST(ScatterDetails, AxisNeedsVisibleTrueAndNotDisabled) {
  struct Case {
    const char* axis;
    bool drawn;
  };
  const Case cases[] = {
      {"{}", false},
      {R"({"visible": 1})", false},
      {R"({"visible": true, "enabled": false})", false},
      {R"({"visible": true})", true},
  };
  for (const Case& c : cases) {
    ScatterFixture f(std::string("{") + kTwoPoints + R"(, "axes": {"bottom": )" + c.axis + "}}");
    const std::vector<Element> out = f.run();
    EXPECT_EQ(ids_of(out, "axisLabel-bottom-").size(), c.drawn ? 5u : 0u) << c.axis;
    // Markers are drawn whatever the axis says.
    EXPECT_EQ(ids_of(out, "point-").size(), 2u) << c.axis;
  }
}

TEST(ScatterDetails, TickLabelsKeepTheirTickIndexAcrossHiddenTicks) {
  ScatterFixture f(std::string("{") + kTwoPoints + R"(, "axes": {"bottom": {"visible": true,
      "gridlines": {"visible": true},
      "labels": {"overrides": {"byValue": {"5": {"visible": false}}}}}}})");
  const std::vector<Element> out = f.run();
  // Value 5 is tick 2. Hiding it leaves a gap in the ids instead of renumbering the later ticks,
  // so an id keeps pointing at the same tick.
  EXPECT_EQ(ids_of(out, "axisLabel-bottom-"),
            (std::vector<std::string>{"axisLabel-bottom-0", "axisLabel-bottom-1",
                                      "axisLabel-bottom-3", "axisLabel-bottom-4"}));

  const Element* label = find_id(out, "axisLabel-bottom-1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->kind, ElementKind::TickLabel);
  EXPECT_EQ(label->side, plv_pptx_scene::Side::Bottom);
  ASSERT_TRUE(label->key.has_value());
  EXPECT_EQ(*label->key, "2.5");
  // Tick 2.5 stands at x = 250 px; 12 pt labels are 16 px, 18 px tall.
  const double w = f.inputs().text_w("2.5", "Arial", 16);
  // The label is centred on its tick: half the text width is taken off in pixels before the change
  // to points.
  EXPECT_DOUBLE_EQ(label->bounds.x, (250 - w * 0.5) * 0.75);
  EXPECT_DOUBLE_EQ(label->bounds.w, w * 0.75);
  EXPECT_DOUBLE_EQ(label->bounds.h, 18 * 0.75);
  // 450 px is the bottom of the plot, where y = 0 lies, so the label has to start below it.
  EXPECT_GT(label->bounds.y, 450 * 0.75);
  ASSERT_TRUE(label->text.has_value());
  EXPECT_EQ(label->text->content, "2.5");

  // Gridlines come before the tick labels, which come before the markers.
  std::size_t first_label = out.size(), last_grid = 0, first_point = out.size();
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i].kind == ElementKind::Gridline) last_grid = i;
    if (out[i].kind == ElementKind::TickLabel) first_label = std::min(first_label, i);
    if (out[i].kind == ElementKind::Point) first_point = std::min(first_point, i);
  }
  EXPECT_FALSE(ids_of(out, "gridline-").empty());
  EXPECT_LT(last_grid, first_label);
  EXPECT_LT(first_label, first_point);
}

// The id is "point-", the row index, "-" and the series index. With G1 hidden, row "b" of G2 is
// still point-1-1: neither index is counted again over the visible markers.
TEST(ScatterDetails, MarkerIdsPositionsAndHiddenSeries) {
  ScatterFixture f(std::string("{") + kTwoPoints +
                   R"(, "scatter": {"categoryVisibility": {"G1": false}}})");
  const std::vector<Element> out = f.run();
  EXPECT_EQ(ids_of(out, "point-"), std::vector<std::string>{"point-1-1"});
  const Element& e = *find_id(out, "point-1-1");
  EXPECT_EQ(e.kind, ElementKind::Point);
  EXPECT_FALSE(e.side.has_value());
  EXPECT_FALSE(e.series.has_value());
  EXPECT_FALSE(e.category.has_value());
  EXPECT_EQ(e.key, "1");
  // (2.5, 7.5) is at (250, 150) px; the default radius is 5 px.
  EXPECT_DOUBLE_EQ(e.bounds.x, 245 * 0.75);
  EXPECT_DOUBLE_EQ(e.bounds.y, 145 * 0.75);
  EXPECT_DOUBLE_EQ(e.bounds.w, 7.5);
  // A corner radius of half the box (5 px = 3.75 pt) is what turns the square bounds into a
  // circle.
  EXPECT_EQ(e.corner_pt, 3.75);
}

// One marker and its expected look. An empty optional means that the element must not have that
// property at all, not that it goes unchecked.
struct MarkerCase {
  const char* name;
  const char* rows;     // data rows after the header
  const char* scatter;  // the "scatter" object
  const char* legend;   // the "legend" object
  const char* id;
  std::optional<std::string> fill;    // colour of the fill paint
  std::optional<std::string> stroke;  // colour of the stroke paint
  std::optional<double> stroke_pt;
  double box_pt;                      // width and height of the bounds
  std::optional<double> corner_pt;
  // 0 stands for a marker without a path, as circles are drawn from their bounds and corner
  // radius.
  std::size_t path_segments;
};

// Stroke widths are given in pixels and expected in points, so 2 becomes 1.5. A bubble's area
// follows the absolute size, and the largest has a radius of 7.5 px: size -3 beside 6 gives 7.5 x
// sqrt(0.5). The square's 5.25 pt are a side of 7 px, and the cross's 9 pt are 12 px.
TEST(ScatterDetails, MarkerStyles) {
  const MarkerCase cases[] = {
      {"plain circle, no stroke settings", R"(["a", 5, 5, null, "G"])", "{}", "{}", "point-0-0",
       "#8B0000", std::nullopt, std::nullopt, 7.5, 3.75, 0},
      {"plain stroke colour without width draws no stroke", R"(["a", 5, 5, null, "G"])",
       R"({"seriesStrokes": ["#00FF00"]})", "{}", "point-0-0", "#8B0000", std::nullopt,
       std::nullopt, 7.5, 3.75, 0},
      {"plain stroke with width", R"(["a", 5, 5, null, "G"])",
       R"({"seriesStrokes": ["#00FF00"], "seriesStrokeWidths": [2]})", "{}", "point-0-0",
       "#8B0000", "#00FF00", 1.5, 7.5, 3.75, 0},
      {"point override beats the series", R"(["a", 5, 5, null, "G"])",
       R"({"seriesStrokes": ["#00FF00"], "seriesStrokeWidths": [2],
           "overrides": {"0": {"color": "#0000FF", "stroke": "#FF0000", "strokeWidth": 4}}})",
       "{}", "point-0-0", "#0000FF", "#FF0000", 3.0, 7.5, 3.75, 0},
      {"bubble without stroke settings is outlined white", R"(["a", 5, 5, 5, "G"], ["b", 1, 1, 10, "G"])",
       "{}", "{}", "point-1-0", "#8B0000", "#FFFFFF", 0.75, 15 * 0.75, 7.5 * 0.75, 0},
      {"negative bubble is hollow", R"(["a", 5, 5, -3, "G"], ["b", 1, 1, 6, "G"])", "{}", "{}",
       "point-0-0", std::nullopt, "#8B0000", 1.125, 2 * 7.5 * std::sqrt(0.5) * 0.75,
       7.5 * std::sqrt(0.5) * 0.75, 0},
      {"square", R"(["a", 5, 5, null, "G"])", R"({"shape": "square"})", "{}", "point-0-0",
       "#8B0000", std::nullopt, std::nullopt, 5.25, std::nullopt, 5},
      {"cross is a stroke, never filled", R"(["a", 5, 5, null, "G"])", R"({"shapes": ["cross"]})",
       "{}", "point-0-0", std::nullopt, "#8B0000", 1.125, 9, std::nullopt, 4},
      {"spreadsheet colour falls back to the palette", R"(["a", 5, 5, null, "G"])", "{}",
       R"({"colors": ["spreadsheet"]})", "point-0-0", "#8B0000", std::nullopt, std::nullopt, 7.5,
       3.75, 0},
      {"legend colour", R"(["a", 5, 5, null, "G"])", "{}", R"({"colors": ["#123456"]})",
       "point-0-0", "#123456", std::nullopt, std::nullopt, 7.5, 3.75, 0},
  };
  for (const MarkerCase& c : cases) {
    ScatterFixture f(std::string(R"({"seriesData": [["", "x", "y", "size", "series"], )") +
                     c.rows + R"(], "scatter": )" + c.scatter + R"(, "legend": )" + c.legend + "}");
    const std::vector<Element> out = f.run();
    const Element* e = find_id(out, c.id);
    // A missing marker ends the whole test, so the cases after it are not run.
    ASSERT_NE(e, nullptr) << c.name;
    // The expected colour goes through the same paint conversion as the drawn one, so this checks
    // which colour was chosen and not how it is converted.
    EXPECT_EQ(e->fill, c.fill ? paint::paint(*c.fill) : std::nullopt) << c.name;
    EXPECT_EQ(e->stroke, c.stroke ? paint::paint(*c.stroke) : std::nullopt) << c.name;
    // Presence is compared first and the value read only if both sides have one, so a missing
    // width is reported without reading an empty optional.
    EXPECT_EQ(e->stroke_width_pt.has_value(), c.stroke_pt.has_value()) << c.name;
    if (c.stroke_pt && e->stroke_width_pt) {
      EXPECT_DOUBLE_EQ(*e->stroke_width_pt, *c.stroke_pt) << c.name;
    }
    EXPECT_DOUBLE_EQ(e->bounds.w, c.box_pt) << c.name;
    EXPECT_DOUBLE_EQ(e->bounds.h, c.box_pt) << c.name;
    EXPECT_EQ(e->corner_pt.has_value(), c.corner_pt.has_value()) << c.name;
    if (c.corner_pt && e->corner_pt) {
      EXPECT_DOUBLE_EQ(*e->corner_pt, *c.corner_pt) << c.name;
    }
    EXPECT_EQ(e->path ? e->path->size() : 0u, c.path_segments) << c.name;
  }
}

// The path holds absolute positions on the canvas, not offsets from the marker's centre, and is
// scaled to points like the bounds.
TEST(ScatterDetails, ShapePathIsInPoints) {
  ScatterFixture f(R"({"seriesData": [["", "x", "y"], ["a", 5, 5]], "scatter": {"shape": "square"}})");
  const std::vector<Element> out = f.run();
  const Element* e = find_id(out, "point-0-0");
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(e->path.has_value());
  // Centre (400, 250) px, half side 3.5 px.
  EXPECT_EQ(e->path->front().op, PathSeg::Op::Move);
  // The path starts at the upper left corner: 400 - 3.5 = 396.5 and 250 - 3.5 = 246.5 px.
  EXPECT_DOUBLE_EQ(e->path->front().x, 396.5 * 0.75);
  EXPECT_DOUBLE_EQ(e->path->front().y, 246.5 * 0.75);
  EXPECT_EQ(e->path->back().op, PathSeg::Op::Close);
}

// Overrides come either as an array read by position or as an object keyed by the index in
// decimal, such as "12". An index that has no entry gives a null value and no error, so callers
// can ask for any label.
TEST(ScatterDetails, LabelOverrideArrayOrObject) {
  const plv_json::Value arr = plv_json::must_parse(
      R"({"scatter": {"dataLabels": {"overrides": [{"visible": false}, {"fontSize": 9}]}}})");
  EXPECT_EQ(scatter::label_override(arr, 1), plv_json::must_parse(R"({"fontSize": 9})"));
  // The array has two entries, so index 2 is the first one past its end.
  EXPECT_TRUE(scatter::label_override(arr, 2).is_null());
  const plv_json::Value obj = plv_json::must_parse(
      R"({"scatter": {"dataLabels": {"overrides": {"12": {"visible": true}}}}})");
  EXPECT_EQ(scatter::label_override(obj, 12), plv_json::must_parse(R"({"visible": true})"));
  EXPECT_TRUE(scatter::label_override(obj, 1).is_null());
  // A null document has none of the nested objects on the way to the overrides, and the lookup
  // still has to end in null.
  EXPECT_TRUE(scatter::label_override(plv_json::Value(), 0).is_null());
}

}  // namespace scatter_details_elements_test
}  // namespace plv_pptx_engine::testing
