#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/details/label_geometry.h"
#include "ticks_fixture.h"

namespace plv_pptx_engine::details {
namespace ticks_geometry_test {

using plv_json::Value;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;
using testing::TicksFixture;

struct AboveCase {
  const char* style;
  std::size_t lines;
  const char* family;
  double anchor;
  double offset;
  double font;
  double top;
  double ascent;
  double extra;
  std::size_t extra_lines;
};

TEST(TicksAboveTop, BlockTopFromGapAscentAndExtraLines) {
  const AboveCase cases[] = {
      // Default gap 8, one line: no extra height.
      {"{}", 1, "Arial", 100, 0, 16, 100 - 8 - 2.4 - 14.48, 14.48, 0, 0},
      // A line height of 0 falls back to 1.2: two extra lines of 19.2.
      {R"({"lineHeight": 0})", 3, "Arial", 100, 0, 16, 100 - 8 - 2.4 - 38.4 - 14.48, 14.48, 38.4,
       2},
      // Inter in any case takes the taller ascent; the stacking offset lifts.
      {R"({"lineHeight": 1.5, "distanceFromAxis": 4})", 2, "INTER", 200, 10, 10,
       200 - 4 - 1.5 - 15 - 10 - 9.69, 9.69, 15, 1},
      // No lines counts as one.
      {"null", 0, "Arial", 50, 0, 10, 50 - 8 - 1.5 - 9.05, 9.05, 0, 0},
  };
  for (const AboveCase& c : cases) {
    SCOPED_TRACE(c.style);
    const AboveTop r =
        above_top(plv_json::must_parse(c.style), c.lines, c.family, c.anchor, c.offset, c.font);
    EXPECT_NEAR(r.top, c.top, 1e-9);
    EXPECT_NEAR(r.ascent, c.ascent, 1e-9);
    EXPECT_NEAR(r.extra_height, c.extra, 1e-9);
    EXPECT_EQ(r.extra_lines, c.extra_lines);
  }
}

TEST(TicksMeasuredBoxY, FirstRendererInOrderWins) {
  bar::Measured m;
  m.label_offsets[{"LineChartRenderer", "5"}] = 3.5;
  m.label_offsets[{"ComboChartRenderer", "5"}] = 7;
  m.label_offsets[{"ComboChartRenderer", "6"}] = 1;
  const std::vector<std::string_view> line_then_combo = {"LineChartRenderer",
                                                         "ComboChartRenderer"};
  EXPECT_EQ(measured_box_y(m, line_then_combo, "5"), 3.5);
  EXPECT_EQ(measured_box_y(m, {"ComboChartRenderer", "LineChartRenderer"}, "5"), 7);
  EXPECT_EQ(measured_box_y(m, line_then_combo, "6"), 1);
  EXPECT_EQ(measured_box_y(m, line_then_combo, "7"), std::nullopt);
  EXPECT_EQ(measured_box_y(m, {"ScatterRenderer"}, "5"), std::nullopt);
  EXPECT_EQ(measured_box_y(m, {}, "5"), std::nullopt);
}

TEST(TicksRotatedLabel, FlatLabelEndsAtAnchor) {
  TicksFixture f("{}");
  f.laid.measured.label_boxes[{"Quarter", 160}] = 20;
  const bar::Inputs in = f.inputs();
  const double w = bar::text_width("Quarter", "Arial", 16);
  const double b = 5 + 16 * (0.71 - 0.905);
  const auto e = rotated_category_label(in, plv_json::must_parse(R"({"overrides": {"byIndex":
      {"3": {"fontColor": "#ff0000"}}}})"), 3, "Quarter", "Arial", 300, 400, 5, 0, 16);
  EXPECT_EQ(e.id, "axisLabel-bottom-3");
  EXPECT_EQ(e.kind, ElementKind::TickLabel);
  EXPECT_EQ(e.side, plv_pptx_scene::Side::Bottom);
  EXPECT_EQ(e.key, "Quarter");
  EXPECT_TRUE(e.visible);
  EXPECT_FALSE(e.series.has_value());
  EXPECT_FALSE(e.category.has_value());
  EXPECT_NEAR(e.bounds.x, (300 - w) * 0.75, 1e-9);
  EXPECT_NEAR(e.bounds.y, (400 + b) * 0.75, 1e-9);
  EXPECT_NEAR(e.bounds.w, w * 0.75, 1e-9);
  EXPECT_NEAR(e.bounds.h, 20 * 0.75, 1e-9);
  ASSERT_TRUE(e.text.has_value());
  EXPECT_EQ(e.text->content, "Quarter");
  EXPECT_EQ(e.text->align, "right");
  EXPECT_EQ(e.text->rotation, 0);
  ASSERT_TRUE(e.text->unturned.has_value());
  EXPECT_NEAR(e.text->unturned->first, w * 0.75, 1e-9);
  EXPECT_NEAR(e.text->unturned->second, 15, 1e-9);
  // The style is the label's own override by index.
  ASSERT_TRUE(e.text->color.has_value());
  EXPECT_TRUE(e.text->color == "#FF0000" || e.text->color == "#ff0000") << *e.text->color;
}

TEST(TicksRotatedLabel, UprightLabelHangsBelowAnchorWithEstimatedHeight) {
  TicksFixture f("{}");
  const bar::Inputs in = f.inputs();
  const double w = bar::text_width("Quarter", "Inter", 16);
  const double h = 17;  // 16 x 1.07 rounded
  const double b = 16 * (0.71 - 0.969);
  const auto e =
      rotated_category_label(in, Value(), 0, "Quarter", "Inter", 300, 400, 0, -90, 16);
  EXPECT_NEAR(e.bounds.x, (300 + b) * 0.75, 1e-9);
  EXPECT_NEAR(e.bounds.w, h * 0.75, 1e-9);
  // The text reads upwards and ends at the anchor: its box hangs below it.
  EXPECT_NEAR(e.bounds.y, 400 * 0.75, 1e-9);
  EXPECT_NEAR(e.bounds.h, w * 0.75, 1e-9);
  EXPECT_EQ(e.text->rotation, -90);
}

TEST(TicksRotatedLabel, SlantedBoxBoundsAllFourCorners) {
  TicksFixture f("{}");
  const bar::Inputs in = f.inputs();
  const double w = bar::text_width("Long category", "Arial", 10);
  const double h = 11;  // 10.7 rounded
  const double b = 2 + 10 * (0.71 - 0.905);
  const double c = std::cos(-std::numbers::pi / 4), s = std::sin(-std::numbers::pi / 4);
  const auto e =
      rotated_category_label(in, Value(), 1, "Long category", "Arial", 0, 0, 2, -45, 10);
  // u = (c, s) with s < 0 and n = (-s, c): the text starts down and to the
  // left of the anchor; the box's leftmost corner is the start's top, its
  // lowest the start's bottom, its rightmost the anchor's bottom, its highest
  // the anchor's top.
  const double left = -w * c + b * -s;
  const double right = (b + h) * -s;
  const double top = b * c;
  const double bottom = -w * s + (b + h) * c;
  EXPECT_NEAR(e.bounds.x, left * 0.75, 1e-9);
  EXPECT_NEAR(e.bounds.w, (right - left) * 0.75, 1e-9);
  EXPECT_NEAR(e.bounds.y, top * 0.75, 1e-9);
  EXPECT_NEAR(e.bounds.h, (bottom - top) * 0.75, 1e-9);
  EXPECT_EQ(e.id, "axisLabel-bottom-1");
}

Value line_doc(const char* marker) {
  Value d = plv_json::must_parse(R"({"line": {"drawPoints": true}})");
  d["line"]["pointMarker"] = plv_json::must_parse(marker);
  return d;
}

TEST(TicksLegendMarker, RadiusFollowsReferenceSizeAndShape) {
  // Marker radius 3 at size 16: x = 4; a square is drawn 0.7 as large.
  const auto sq = legend_marker(line_doc(R"({"radius": 3, "shape": "square"})"), "line", 2,
                                "#1E90FF", 50, 20, 16);
  ASSERT_TRUE(sq.has_value());
  EXPECT_EQ(sq->id, "legendMarker-2");
  EXPECT_EQ(sq->kind, ElementKind::LegendItem);
  EXPECT_EQ(sq->series, 2u);
  EXPECT_FALSE(sq->category.has_value());
  EXPECT_FALSE(sq->side.has_value());
  EXPECT_FALSE(sq->visible);
  EXPECT_NEAR(sq->bounds.x, (50 - 2.8) * 0.75, 1e-9);
  EXPECT_NEAR(sq->bounds.y, (20 - 2.8) * 0.75, 1e-9);
  EXPECT_NEAR(sq->bounds.w, 5.6 * 0.75, 1e-9);
  ASSERT_TRUE(sq->path.has_value());
  EXPECT_FALSE(sq->corner_pt.has_value());
  // The square's outline is built from radius 4 and scaled to points.
  EXPECT_EQ(sq->path->front(), PathSeg::move((50 - 2.8) * 0.75, (20 - 2.8) * 0.75));
  ASSERT_TRUE(sq->fill.has_value());
  EXPECT_EQ(sq->stroke_width_pt, 0.75);

  // A circle keeps its box and rounds it with the radius as corner.
  const auto circle = legend_marker(line_doc(R"({"radius": 3})"), "line", 0, "#1E90FF", 50, 20, 16);
  ASSERT_TRUE(circle.has_value());
  EXPECT_NEAR(circle->bounds.w, 8 * 0.75, 1e-9);
  EXPECT_EQ(circle->corner_pt, 3);
  EXPECT_FALSE(circle->path.has_value());

  // Large markers are capped at 0.45 of the size, tiny sizes kept at 2.
  const auto capped = legend_marker(line_doc(R"({"radius": 12})"), "line", 0, "#1E90FF", 0, 0, 10);
  EXPECT_NEAR(capped->bounds.w, 2 * 4.5 * 0.75, 1e-9);
  const auto floor = legend_marker(line_doc(R"({"radius": 1})"), "line", 0, "#1E90FF", 0, 0, 2);
  EXPECT_NEAR(floor->bounds.w, 2 * 2 * 0.75, 1e-9);

  // A cross has no fill.
  const auto cross =
      legend_marker(line_doc(R"({"shape": "cross"})"), "line", 0, "#1E90FF", 0, 0, 16);
  ASSERT_TRUE(cross.has_value());
  EXPECT_FALSE(cross->fill.has_value());
  EXPECT_TRUE(cross->path.has_value());
}

TEST(TicksLegendMarker, StrokeWidthIsRootOfMarkerStrokeWithFloor) {
  const struct {
    const char* marker;
    double pt;
  } cases[] = {
      {R"({"strokeWidth": 0})", 0.5625},
      {R"({"strokeWidth": -3})", 0.5625},
      {R"({"strokeWidth": 4})", 1.5},
      {R"({"strokeWidth": "9"})", 2.25},
  };
  for (const auto& c : cases) {
    const auto m = legend_marker(line_doc(c.marker), "line", 0, "#1E90FF", 0, 0, 16);
    ASSERT_TRUE(m.has_value()) << c.marker;
    EXPECT_NEAR(*m->stroke_width_pt, c.pt, 1e-12) << c.marker;
  }
}

TEST(TicksLegendMarker, NoneWithoutColourOrShownMarkers) {
  EXPECT_FALSE(legend_marker(line_doc("{}"), "line", 0, std::nullopt, 0, 0, 16).has_value());
  // Markers off for the chart kind, or switched off for this series.
  EXPECT_FALSE(legend_marker(plv_json::must_parse(R"({"line": {}})"), "line", 0, "#000000", 0, 0, 16));
  EXPECT_FALSE(legend_marker(line_doc("{}"), "area", 0, "#000000", 0, 0, 16));
  const Value off = plv_json::must_parse(
      R"({"line": {"drawPoints": true, "overrides": {"1": {"drawPoints": false}}}})");
  EXPECT_TRUE(legend_marker(off, "line", 0, "#000000", 0, 0, 16));
  EXPECT_FALSE(legend_marker(off, "line", 1, "#000000", 0, 0, 16));
  // A point's own visibility does not decide the series' legend marker.
  const Value point_on = plv_json::must_parse(
      R"({"line": {"pointMarker": {"overrides": {"0": {"0": {"visible": true}}}}}})");
  EXPECT_FALSE(legend_marker(point_on, "line", 0, "#000000", 0, 0, 16));
}

}  // namespace ticks_geometry_test
}  // namespace plv_pptx_engine::details
