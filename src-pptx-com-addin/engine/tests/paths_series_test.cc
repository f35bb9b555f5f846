/*
 * Checks the elements made for stacked areas and for line series: fills, outlines, markers,
 * curves, gradients and dashes, and last the plain straight line element. Each test loads a chart
 * from JSON, passes it with a simple linear scale and a pixel plot to the builder, and reads the
 * result by index or id. Coordinates and stroke widths come back in points, 0.75 to the pixel. The
 * lists of ids also fix the drawing order, with fills before outlines and markers after the line
 * or outline they belong to.
 */
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/chart/area_paths.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::chart {
namespace paths_series_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;
using Op = PathSeg::Op;

model::Chart load(std::string_view json) {
  plv_json::Value doc = plv_json::must_parse(json);
  // The default canvas is filled in only when the JSON brings none of its own.
  if (!doc.contains("canvas")) doc["canvas"] = {{"width", 800}, {"height", 500}};
  auto chart = model::load_chart(doc);
  EXPECT_TRUE(chart.has_value()) << json;
  return chart ? std::move(*chart) : model::Chart{};
}

bar::Values scale(double min, double max) {
  bar::Values v;
  v.min = min;
  v.max = max;
  // Four steps over the range; a min equal to max would make the interval 0.
  v.interval = (max - min) / 4;
  return v;
}

std::vector<std::string> ids(const std::vector<Element>& elements) {
  std::vector<std::string> out;
  for (const Element& e : elements) out.push_back(e.id);
  return out;
}

// The result points into the vector passed in, so that vector must outlive it unchanged. A missing
// id gives null, which callers must rule out before reading through it.
const Element* find(const std::vector<Element>& elements, std::string_view id) {
  for (const Element& e : elements) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

void expect_at(const PathSeg& seg, Op op, double x, double y) {
  EXPECT_EQ(seg.op, op);
  EXPECT_NEAR(seg.x, x, 1e-9);
  EXPECT_NEAR(seg.y, y, 1e-9);
}

// Four categories on a plot 120 wide and 100 high, values 0 to 10: the
// centres stand at x = 0, 40, 80, 120 and a value v at y = 100 - 10 v.
constexpr std::string_view kAreaRows =
    R"([["", "A", "B", "C", "D"], ["S1", 2, 0, 0, 3], ["S2", 1, 1, 1, 1]])";
const plv_pptx_scene::Rect kAreaPlot{0, 0, 120, 100};

TEST(PathsAreas, FillsThenOutlineRunsThatSkipFlatStretches) {
  // A zero and a blank cell both leave the area without thickness.
  for (std::string_view rows :
       {kAreaRows,
        std::string_view(R"([["", "A", "B", "C", "D"], ["S1", 2, null, 0, 3], ["S2", 1, 1, 1, 1]])")}) {
    SCOPED_TRACE(rows);
    const model::Chart chart = load(std::string(R"({"chartType": "stackedArea", "seriesData": )") +
                                    std::string(rows) + "}");
    // S1 has no thickness at B and C, so the stretch between them gets no outline and the series
    // splits into runs 0 and 1. S2 is 1 thick throughout and stays one run. The last number of an
    // outline id is that run's index.
    const auto out = area_paths(chart, scale(0, 10), kAreaPlot);
    EXPECT_EQ(ids(out), (std::vector<std::string>{"area-0", "area-1", "areaLine-0-0",
                                                  "areaLine-0-1", "areaLine-1-0"}));
    const Element& fill = out[0];
    EXPECT_EQ(fill.kind, ElementKind::Other);
    EXPECT_EQ(fill.series, 0u);
    EXPECT_FALSE(fill.category.has_value());
    // One closed outline: the top edge left to right, the baseline back.
    ASSERT_TRUE(fill.path.has_value());
    const auto& path = *fill.path;
    // Four points along the top, four back along the baseline, and the Close. Value 2 is at pixel
    // 80, which is 60 points, and value 3 at pixel 70, which is 52.5 points.
    ASSERT_EQ(path.size(), 9u);
    expect_at(path[0], Op::Move, 0, 60);
    expect_at(path[3], Op::Line, 90, 52.5);
    expect_at(path[4], Op::Line, 90, 75);
    expect_at(path[7], Op::Line, 0, 75);
    EXPECT_EQ(path[8].op, Op::Close);
    EXPECT_NEAR(fill.bounds.y, 52.5, 1e-9);
    EXPECT_NEAR(fill.bounds.w, 90, 1e-9);
    EXPECT_NEAR(fill.bounds.h, 22.5, 1e-9);
    ASSERT_TRUE(fill.fill.has_value());
    EXPECT_EQ(fill.fill->rgb_text, "#8B0000");
    EXPECT_EQ(fill.fill->palette_slot, 0u);
    EXPECT_FALSE(fill.fill_opacity.has_value());
    EXPECT_FALSE(fill.stroke.has_value());

    const Element& run0 = out[2];
    EXPECT_EQ(run0.kind, ElementKind::Line);
    ASSERT_EQ(run0.path->size(), 2u);
    // A run includes the points where the thickness falls to zero, so the outline comes right down
    // to the baseline at B and leaves it again at C.
    expect_at((*run0.path)[0], Op::Move, 0, 60);
    expect_at((*run0.path)[1], Op::Line, 30, 75);
    const Element& run1 = out[3];
    ASSERT_EQ(run1.path->size(), 2u);
    expect_at((*run1.path)[0], Op::Move, 60, 75);
    expect_at((*run1.path)[1], Op::Line, 90, 52.5);
    EXPECT_EQ(run1.stroke->rgb_text, "#8B0000");
    EXPECT_EQ(run1.stroke_width_pt, 1.5);
    EXPECT_FALSE(run1.fill.has_value());
    EXPECT_FALSE(run1.dash.has_value());
    EXPECT_EQ(out[4].path->size(), 4u);
  }
}

TEST(PathsAreas, OpacityWidthsHiddenSeriesAndMarkers) {
  const model::Chart chart = load(std::string(R"({"chartType": "stackedArea100", "seriesData": )") +
                                  std::string(kAreaRows) + R"(,
      "seriesVisibility": {"overrides": {"0": false}},
      "area": {"fillOpacity": 0.5, "width": 0, "drawPoints": true,
               "overrides": {"1": {"width": 3}}}})");
  // Hiding series 0 removes its fill, outline and markers, while series 1 keeps its own index in
  // the ids. The shared width of 0 is overridden by 3 pixels for series 1, hence 2.25 points
  // below. Marker ids give the category first, then the series.
  const auto out = area_paths(chart, scale(0, 100), kAreaPlot);
  EXPECT_EQ(ids(out), (std::vector<std::string>{"area-1", "areaLine-1-0", "point-0-1",
                                                "point-1-1", "point-2-1", "point-3-1"}));
  // #FF4500 at half opacity over white.
  EXPECT_EQ(out[0].fill->rgb_text, "#FFA280");
  // The blend is worked out per channel, for example (69 + 255) / 2 = 162 = A2. The result is no
  // longer a palette colour, so no slot is kept.
  EXPECT_FALSE(out[0].fill->palette_slot.has_value());
  EXPECT_EQ(out[1].stroke_width_pt, 2.25);
  // Markers sit on the top edge: the upper series reaches 100 % everywhere.
  const Element* marker = find(out, "point-1-1");
  ASSERT_NE(marker, nullptr);
  // Category 1 is centred at pixel 40, which is 30 points. Series 1 is the sole visible one, so it
  // makes up the full 100 % and its markers sit at y 0.
  EXPECT_NEAR(marker->bounds.x + marker->bounds.w / 2, 30, 1e-9);
  EXPECT_NEAR(marker->bounds.y + marker->bounds.h / 2, 0, 1e-9);

  const model::Chart solo =
      load(std::string(R"({"chartType": "stackedArea", "seriesData": )") + std::string(kAreaRows) +
           R"(, "area": {"fillOpacity": 0.5, "overrides": {"0": {"fillOpacity": 1}}}})");
  const auto both = area_paths(solo, scale(0, 10), kAreaPlot);
  // An override of the fill opacity applies to its own series; the other one keeps the shared 0.5.
  EXPECT_EQ(both[0].fill->rgb_text, "#8B0000");
  EXPECT_EQ(both[1].fill->rgb_text, "#FFA280");
}

TEST(PathsAreas, NegativeValuesHorizontalChartsAndOtherCharts) {
  // Values from -10 to 10: a negative value's top is the segment's lower edge.
  const model::Chart negative =
      load(R"({"chartType": "stackedArea", "seriesData": [["", "A", "B"], ["S1", -2, 4]]})");
  const auto down = area_paths(negative, scale(-10, 10), {0, 0, 100, 100});
  ASSERT_FALSE(down.empty());
  // With 20 units over 100 pixels a unit is 5 pixels and zero lies at y 50. Value -2 therefore
  // falls at y 60, below the zero line, and value 4 at y 30.
  expect_at(down[0].path->front(), Op::Move, 0, 60 * 0.75);
  expect_at((*down[0].path)[1], Op::Line, 75, 30 * 0.75);

  // Horizontal: x carries the value, y the category centre.
  const model::Chart sideways = load(
      R"({"chartType": "stackedArea", "orientation": "horizontal",
          "seriesData": [["", "A", "B"], ["S1", 2, 4]]})");
  const auto across = area_paths(sideways, scale(0, 10), {0, 0, 100, 100});
  ASSERT_FALSE(across.empty());
  const auto& path = *across[0].path;
  ASSERT_EQ(path.size(), 5u);
  // Value 2 of 10 is 20 pixels, or 15 points, to the right. The outline runs down the value edge
  // and returns along x = 0.
  expect_at(path[0], Op::Move, 15, 0);
  expect_at(path[1], Op::Line, 30, 75);
  expect_at(path[2], Op::Line, 0, 75);
  expect_at(path[3], Op::Line, 0, 0);
  EXPECT_EQ(path[4].op, Op::Close);

  // One category: fewer than two points, nothing at all.
  const model::Chart single = load(R"({"chartType": "stackedArea", "area": {"drawPoints": true},
              "seriesData": [["", "A"], ["S1", 2]]})");
  // Markers are switched on here, yet a lone category does not get one either. This differs from
  // line series, where a single value still shows its marker.
  EXPECT_TRUE(area_paths(single, scale(0, 10), kAreaPlot).empty());
  const model::Chart bars =
      load(R"({"chartType": "stackedBar", "seriesData": )" + std::string(kAreaRows) + "}");
  EXPECT_TRUE(area_paths(bars, scale(0, 10), kAreaPlot).empty());
}

TEST(PathsAreas, CurvedAreaUsesTheCurveForBothEdges) {
  const model::Chart chart =
      load(std::string(R"({"chartType": "stackedArea", "seriesData": )") + std::string(kAreaRows) +
           R"(, "area": {"curveType": "basis",
                                    "overrides": {"0": {"curveType": "linear"}}}})");
  const auto out = area_paths(chart, scale(0, 10), kAreaPlot);
  // Overrides do not change the curve: both series use the B-spline, whose
  // four points make 1 + 1 + 3 x 12 + 1 commands per edge.
  ASSERT_EQ(out[0].path->size(), 2u * 39 + 1);
  // A second Move at this place would start a new subpath, and the two edges would no longer
  // enclose one shape.
  EXPECT_EQ((*out[0].path)[39].op, Op::Line);  // the lower edge continues the path
  expect_at((*out[0].path)[39], Op::Line, 90, 75);
}

TEST(PathsAreas, Gradients) {
  struct Case {
    const char* area;
    std::optional<std::pair<std::string, std::string>> want;
  };
  const Case cases[] = {
      {R"({})", std::nullopt},
      {R"({"fillType": "solid", "gradientTarget": "black"})", std::nullopt},
      {R"({"fillType": 3})", std::nullopt},
      {R"({"fillType": "gradient", "gradientTarget": "transparent"})",
       std::pair<std::string, std::string>{"#D6A6A6", "#F9F2F2"}},
      {R"({"fillType": "gradient"})", std::pair<std::string, std::string>{"#D6A6A6", "#FFFFFF"}},
      {R"({"fillType": "linear", "gradientTarget": "black"})",
       std::pair<std::string, std::string>{"#D6A6A6", "#F2F2F2"}},
      {R"({"fillType": "gradient", "gradientTarget": "Black", "fillOpacityTop": 1,
           "fillOpacityBottom": 0.5})",
       std::pair<std::string, std::string>{"#8B0000", "#FFFFFF"}},
  };
  // The expected colours are blends over white, with 0.35 at the top and 0.05 at the bottom unless
  // set: 0.35 x 139 + 0.65 x 255 is about 214, or D6. Target names are case sensitive. "Black" is
  // treated like no target and ends in white, where a real black at 0.5 would give a mid grey.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    EXPECT_EQ(area_gradient(plv_json::must_parse(c.area), "#8B0000"), c.want);
  }
  // The base colour has to be hex text; a colour name yields no gradient even though the fill type
  // asks for one.
  EXPECT_EQ(area_gradient(plv_json::must_parse(R"({"fillType": "gradient"})"), "teal"),
            std::nullopt);

  const model::Chart chart =
      load(std::string(R"({"chartType": "stackedArea", "seriesData": )") + std::string(kAreaRows) +
           R"(, "area": {"fillType": "gradient", "gradientTarget": "transparent"}})");
  const auto out = area_paths(chart, scale(0, 10), kAreaPlot);
  // The plain fill takes the gradient's top colour, so it is already blended and differs from the
  // series colour.
  EXPECT_EQ(out[0].fill->rgb_text, "#D6A6A6");
  ASSERT_TRUE(out[0].gradient.has_value());
  EXPECT_EQ(out[0].gradient->top, "#D6A6A6");
  EXPECT_EQ(out[0].gradient->bottom, "#F9F2F2");
}

// A bar series on the primary axis and a line series on the secondary.
constexpr std::string_view kCombo = R"({"chartType": "combo",
    "seriesData": [["", "A", "B", "C"], ["Bars", 10, 20, 30], ["Line", 1, 2, 5]],
    "combo": {"seriesTypes": {"0": "bar", "1": "line"}},
    "axes": {"left": {"id": "primaryRange"},
             "right": {"id": "secondaryRange", "boundSeries": [1]}},
    "line": {"drawPoints": true, "strokeDashArray": "6 3",
             "overrides": {"1": {"width": 3}}}})";

TEST(PathsComboLines, SecondaryAxisLineThenItsMarkers) {
  const model::Chart chart = load(kCombo);
  const plv_pptx_scene::Rect plot{10, 20, 300, 200};
  // The scale passed in is the primary one. The bar series yields no element here, so the list
  // starts with the line of series 1.
  const auto out = combo_lines(chart, scale(0, 40), plot);
  EXPECT_EQ(ids(out), (std::vector<std::string>{"line-1", "point-0-1", "point-1-1", "point-2-1"}));
  const Element& line_element = out[0];
  EXPECT_EQ(line_element.kind, ElementKind::Line);
  EXPECT_EQ(line_element.series, 1u);
  EXPECT_EQ(line_element.stroke->rgb_text, "#FF4500");
  EXPECT_EQ(line_element.stroke_width_pt, 2.25);
  // Dashes are expressed in multiples of the stroke width: "6 3" at 3 pixels wide becomes 2 and 1.
  EXPECT_EQ(line_element.dash, (std::vector<double>{2, 1}));
  EXPECT_FALSE(line_element.fill.has_value());

  // The points stand on the secondary scale, not on the primary 0 to 40.
  const auto secondary = bar::secondary_values_in(chart, std::nullopt);
  ASSERT_TRUE(secondary.has_value());
  // Offsets are measured up from the bottom of the plot while y grows downwards, so the offset is
  // subtracted from the bottom edge before converting to points.
  const auto y_of = [&](double v) {
    return (plot.y + plot.h - secondary->offset(v, plot.h)) * 0.75;
  };
  const auto& path = *line_element.path;
  // Default cardinal at 0.85 over increasing x: the monotone curve, 12
  // commands per span, through every point.
  ASSERT_EQ(path.size(), 25u);
  EXPECT_EQ(path[0].op, Op::Move);
  EXPECT_NEAR(path[0].y, y_of(1), 1e-9);
  EXPECT_NEAR(path[12].y, y_of(2), 1e-9);
  EXPECT_NEAR(path[24].y, y_of(5), 1e-9);
  // On the primary scale value 5 would lie 25 pixels above the bottom, at (220 - 25) x 0.75 =
  // 146.25. This guards against drawing the line on the wrong axis.
  EXPECT_NE(path[24].y, (plot.y + plot.h - 5.0 / 40 * plot.h) * 0.75);
  EXPECT_NEAR(line_element.bounds.y, y_of(5), 1e-9);
  // A monotone curve does not overshoot its points, so the box is bounded by the smallest and
  // largest values, 1 and 5.
  EXPECT_NEAR(line_element.bounds.h, y_of(1) - y_of(5), 1e-9);
}

TEST(PathsComboLines, CurveChoiceAndShortSeries) {
  struct Case {
    const char* line;
    std::size_t commands;
  };
  const Case cases[] = {
      {R"({"curveType": "basis", "overrides": {"0": {"curveType": "linear"}}})", 3},
      {R"({"curveType": "basis"})", 1 + 1 + 2 * 12 + 1},
      {R"({"curveParameter": 1})", 3},
      {R"({"curveParameter": 0.5, "overrides": {"0": {"curveParameter": 1}}})", 3},
      {R"({})", 25},
  };
  // Unlike areas, a line's overrides do change its curve. The first case turns a B-spline into a
  // plain polyline of three commands, and the fourth straightens the cardinal curve by raising its
  // parameter to 1. With no settings the three points give 1 + 2 x 12 = 25.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const model::Chart chart = load(std::string(R"({"chartType": "line",
        "seriesData": [["", "A", "B", "C"], ["L", 1, 3, 2]], "line": )") +
                                    c.line + "}");
    const auto out = combo_lines(chart, scale(0, 4), {0, 0, 100, 100});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].path->size(), c.commands);
    EXPECT_FALSE(out[0].dash.has_value());
    EXPECT_EQ(out[0].stroke_width_pt, 1.5);
  }

  // A single value draws no line, but its marker.
  const model::Chart one = load(R"({"chartType": "line", "line": {"drawPoints": true},
      "seriesData": [["", "A", "B", "C"], ["L", null, 3, null], ["M", 1, 2, 3]]})");
  // Blank cells are not treated as zeros: L keeps one marker, at category 1. Each series is
  // finished before the next begins, so that marker comes ahead of the line of M.
  EXPECT_EQ(ids(combo_lines(one, scale(0, 4), {0, 0, 100, 100})),
            (std::vector<std::string>{"point-1-0", "line-1", "point-0-1", "point-1-1",
                                      "point-2-1"}));
}

TEST(PathsLine, StraightElement) {
  const Element e = line("axisLine-right", "#1e90ff", 10, 20, 10, 60, 2);
  EXPECT_EQ(e.id, "axisLine-right");
  EXPECT_EQ(e.kind, ElementKind::Other);
  // The box carries the direction of the line as signed width and height, so one side is 0 for a
  // vertical or horizontal line. The colour text is put in upper case and matched to its palette
  // slot.
  EXPECT_EQ(e.bounds, (plv_pptx_scene::Rect{7.5, 15, 0, 30}));
  EXPECT_EQ(e.stroke->rgb_text, "#1E90FF");
  EXPECT_EQ(e.stroke->palette_slot, 4u);
  EXPECT_EQ(e.stroke_width_pt, 1.5);
  EXPECT_FALSE(e.fill.has_value() || e.path.has_value() || e.key.has_value());
  EXPECT_TRUE(e.visible);
  // Backwards segments keep their sign; unusable colours leave no stroke.
  const Element back = line("x", "teal", 40, 8, 0, 8, 1);
  EXPECT_EQ(back.bounds, (plv_pptx_scene::Rect{30, 6, -30, 0}));
  EXPECT_FALSE(back.stroke.has_value());
}

}  // namespace paths_series_test
}  // namespace plv_pptx_engine::chart
