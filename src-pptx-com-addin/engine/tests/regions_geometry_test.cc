/*
 * Checks how the edges of a shaded region become pixels on a laid-out chart, and how pixels turn
 * back into values. The tests with a chart build a Loaded layout from a document, take RegionAxes
 * from it, and ask for single edges or a whole rectangle; the last two fill a ValueAxis or
 * CategorySlots by hand to reach breaks, zero-length axes and negative steps. A common plot is 400
 * px for a scale of 0 to 100, so one value unit is 4 px. Finite positions beyond an axis clamp to
 * its ends, while an edge with no matching axis gives an empty optional and leaves its region
 * without a rectangle.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotations_fixture.h"
#include "plv_pptx_engine/shaded_regions/geometry.h"
#include "regions_fixture.h"

namespace plv_pptx_engine::shaded_regions {
namespace regions_geometry_test {

using testing_ann::Loaded;
using testing_regions::document;
using testing_regions::region;

// Tolerance for positions that are calculated. Plot edges that should come through unchanged are
// compared with EXPECT_EQ instead.
constexpr double kEps = 1e-9;

// The scale minimum sits at start_px, so a vertical axis has its larger pixel first: y grows
// downwards while values grow upwards. No breaks are set; a test that needs them adds them
// afterwards.
ValueAxis vertical_axis(double min, double max, double bottom, double top) {
  ValueAxis a;
  a.scale.min = min;
  a.scale.max = max;
  a.start_px = bottom;
  a.end_px = top;
  return a;
}

TEST(RegionsGeometry, ChartsWithoutCategoryAxisOrScatterPointsHaveNoAxes) {
  for (const char* kind : {"pie", "donut", "mekko"}) {
    // Loaded takes the document, the plot's left, top, width and height, then the primary scale's
    // minimum and maximum. The range 0 to 100 is not empty here, so the chart kind alone is the
    // reason for getting no axes.
    Loaded l(document(kind, R"([["", "A", "B"], ["S1", 1, 2], ["S2", 3, 4]])"), 100, 0, 400, 400, 0,
             100);
    EXPECT_FALSE(RegionAxes::of(l.laid).has_value()) << kind;
  }
  // An empty primary range gives no axes either.
  Loaded flat(document("clusteredBar"), 100, 0, 400, 400, 5, 5);
  EXPECT_FALSE(RegionAxes::of(flat.laid).has_value());
  // The control case differs from the one above only in its range, 0 to 5 instead of 5 to 5.
  Loaded fine(document("clusteredBar"), 100, 0, 400, 400, 0, 5);
  EXPECT_TRUE(RegionAxes::of(fine.laid).has_value());
}

TEST(RegionsGeometry, StackedBarValuesHoldTheCellsThenEachCategorysTwoTotals) {
  Loaded l(document("stackedBar", R"([["", "A", "B"], ["S1", 1, -2], ["S2", 3, 4]])"), 100, 0, 400,
           400, -5, 10);
  const auto axes = RegionAxes::of(l.laid);
  ASSERT_TRUE(axes.has_value());
  // The cells come row by row: 1, -2, 3, 4. Then each category adds its positive sum and its
  // negative sum: A gives 1 + 3 = 4 and 0, B gives 4 and -2. Positive and negative cells are never
  // netted, since the two stacks grow away from zero in opposite directions.
  EXPECT_EQ(axes->values, (std::vector<double>{1, -2, 3, 4, 4, 0, 4, -2}));
  EXPECT_TRUE(axes->secondary_values.empty());
  EXPECT_EQ(axes->categories, (std::vector<std::string>{"A", "B"}));

  // Blank cells contribute nothing; clustered charts add no totals.
  Loaded clustered(document("clusteredBar", R"([["", "A", "B"], ["S1", 1, null], ["S2", 3, 4]])"),
                   100, 0, 400, 400, 0, 10);
  // The null cell is left out, not read as 0, so three values remain of four cells.
  EXPECT_EQ(RegionAxes::of(clustered.laid)->values, (std::vector<double>{1, 3, 4}));
}

TEST(RegionsGeometry, ClusteredBarCategoryAndValueEdges) {
  Loaded l(document("clusteredBar", R"([["", "A", "B", "C", "D"], ["S1", 1, 2, 3, 4]])"), 100, 0,
           400, 400, 0, 100);
  const auto axes = RegionAxes::of(l.laid);
  ASSERT_TRUE(axes.has_value());
  ASSERT_TRUE(axes->slots.has_value());
  ASSERT_EQ(axes->slots->centres.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    // Four categories share the 400 px from x 100, so each slot is 100 px wide and the centres
    // fall at 150, 250, 350 and 450.
    EXPECT_NEAR(axes->slots->centres[i], 150 + 100.0 * static_cast<double>(i), kEps);
  }
  EXPECT_NEAR(axes->slots->step, 100, kEps);
  EXPECT_EQ(axes->slots->first_edge, 100);
  EXPECT_EQ(axes->slots->last_edge, 500);
  // A chart has either category slots or an x value axis in these tests; the scatter test below
  // covers the opposite case.
  EXPECT_FALSE(axes->x_axis.has_value());

  struct XCase {
    RegionEdge edge;
    std::optional<double> want;
  };
  // Before and After lie half a step from the centre: category 1 has its centre at 250, so Before
  // is 200. Indices outside 0 to 3 clamp to the nearest category before the position is applied,
  // so 9 at Middle gives 450 and -4 at Before gives 100. The smallest 64-bit index checks that the
  // clamp also holds at the limit of the type.
  const std::vector<XCase> x_cases = {
      {RegionEdge{RegionEdge::Category{1, CategoryAt::Before}}, 200},
      {RegionEdge{RegionEdge::Category{1, CategoryAt::Middle}}, 250},
      {RegionEdge{RegionEdge::Category{3, CategoryAt::After}}, 500},
      {RegionEdge{RegionEdge::Category{9, CategoryAt::Middle}}, 450},
      {RegionEdge{RegionEdge::Category{-4, CategoryAt::Before}}, 100},
      {RegionEdge{
           RegionEdge::Category{std::numeric_limits<std::int64_t>::min(), CategoryAt::Middle}},
       150},
      {RegionEdge{RegionEdge::End{false}}, 100},
      {RegionEdge{RegionEdge::End{true}}, 500},
      {RegionEdge{RegionEdge::Value{2}}, std::nullopt},  // no value x axis here
  };
  for (const XCase& c : x_cases) {
    const auto got = RegionAxes::x_edge_px(*axes, c.edge);
    // Presence has to match before either optional is read; this also stops the test when a
    // position is returned where none is expected.
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_NEAR(*got, *c.want, kEps);
    }
  }

  struct YCase {
    ValueEdge edge;
    bool secondary;
    std::optional<double> want;
  };
  // On this axis the position is 400 - 4 * value, so 25 lands at y 300. The values 130 and -1e300
  // clamp to the scale ends, at y 0 and y 400. A level line id that the chart does not have gives
  // no position instead of falling back to an end.
  const std::vector<YCase> y_cases = {
      {ValueEdge{ValueEdge::Value{25}}, false, 300},
      {ValueEdge{ValueEdge::End{true}}, false, 0},
      {ValueEdge{ValueEdge::End{false}}, false, 400},
      {ValueEdge{ValueEdge::Value{130}}, false, 0},
      {ValueEdge{ValueEdge::Value{-1e300}}, false, 400},
      {ValueEdge{ValueEdge::Value{25}}, true, std::nullopt},  // no secondary axis
      {ValueEdge{ValueEdge::LevelLine{"none"}}, false, std::nullopt},
  };
  for (const YCase& c : y_cases) {
    const auto got = RegionAxes::y_edge_px(*axes, c.edge, c.secondary);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (got) {
      EXPECT_NEAR(*got, *c.want, kEps);
    }
  }
  // The inverse of the mapping above: y 100 is 300 px above the bottom, and 300 / 4 = 75. Pixels
  // outside the plot clamp to the nearer end of the scale, and NaN, which has no nearer end, gives
  // the minimum.
  EXPECT_NEAR(ValueAxis::to_value(*axes->primary, 100), 75, kEps);
  EXPECT_EQ(ValueAxis::to_value(*axes->primary, 450), 0);
  EXPECT_EQ(ValueAxis::to_value(*axes->primary, -50), 100);
  EXPECT_EQ(ValueAxis::to_value(*axes->primary, NAN), 0);
}

TEST(RegionsGeometry, RegionRectanglesOnAVerticalChart) {
  Loaded l(document("clusteredBar", R"([["", "A", "B", "C", "D"], ["S1", 1, 2, 3, 4]])"), 100, 0,
           400, 400, 0, 100);
  const auto axes = RegionAxes::of(l.laid);
  ASSERT_TRUE(axes.has_value());

  // A region without spans covers the whole plot. The four edge fields stay empty, which lets a
  // caller tell a side that was set from one that merely falls on the plot border.
  const auto whole = RegionAxes::geometry(*axes, region("{}"));
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ((std::vector<double>{whole->x0, whole->y0, whole->x1, whole->y1}),
            (std::vector<double>{100, 0, 500, 400}));
  EXPECT_FALSE(whole->x_from || whole->x_to || whole->y_from || whole->y_to);

  // Edges given in reverse order keep their order in the edge fields but
  // make an ordered rectangle.
  const auto g =
      RegionAxes::geometry(*axes, region(R"({"x": {"from": {"category": 2, "at": "after"},
                              "to": {"category": 1, "at": "before"}}})"));
  ASSERT_TRUE(g.has_value());
  // Category 2 After is 350 + 50 = 400 and category 1 Before is 250 - 50 = 200. So x_from is
  // larger than x_to, while x0 and x1 are sorted.
  EXPECT_NEAR(*g->x_from, 400, kEps);
  EXPECT_NEAR(*g->x_to, 200, kEps);
  EXPECT_FALSE(g->y_from.has_value());
  EXPECT_NEAR(g->x0, 200, kEps);
  EXPECT_NEAR(g->x1, 400, kEps);
  EXPECT_EQ(g->y0, 0);
  EXPECT_EQ(g->y1, 400);

  const auto band =
      RegionAxes::geometry(*axes, region(R"({"y": {"from": 25, "to": {"end": "end"}}})"));
  ASSERT_TRUE(band.has_value());
  EXPECT_EQ((std::vector<double>{band->x0, band->y0, band->x1, band->y1}),
            (std::vector<double>{100, 0, 500, 300}));
  // Value 25 is at y 300 and the end of the axis at y 0. The edge with the lower value therefore
  // becomes y1, the bottom of the rectangle.
  EXPECT_EQ(band->y_from, 300);
  EXPECT_EQ(band->y_to, 0);

  // Value 50 lies at 400 - 4 * 50 = 200.
  EXPECT_EQ(
      RegionAxes::edge_px(*axes, region(R"({"y": {"from": 25, "to": 50}})"), EdgeSelector::YTo),
      200);
  // The region has no x span, so there is no edge to return, even though its rectangle does have a
  // left side at the plot border.
  EXPECT_FALSE(
      RegionAxes::edge_px(*axes, region(R"({"y": {"from": 25, "to": 50}})"), EdgeSelector::XFrom));
  EXPECT_FALSE(RegionAxes::edge_px(*axes, region(R"({"y": {"from": 25, "to": 50}})"),
                                   static_cast<EdgeSelector>(7)));

  // Unplaceable regions: too thin, wrong edge kind, one edge of a clamped pair.
  for (
      const char* bad : {
          R"({"y": {"from": 50, "to": 50.1}})",
          R"({"y": {"from": 130, "to": 140}})",
          R"({"x": {"from": {"value": 1}, "to": {"value": 2}}})",
          R"({"x": {"from": {"category": 1, "at": "middle"}, "to": {"category": 1, "at": "middle"}}})",
          R"({"y": {"from": 1, "to": 2}, "x": {"from": {"end": "end"}, "to": {"category": 9, "at": "after"}}})",
          R"({"y": {"from": 1, "to": 50, "rangeAxis": "secondaryRange"}})",
      }) {
    // At 4 px per unit, 50 to 50.1 is only 0.4 px high. 130 and 140 both clamp to 100, and
    // category 9 After clamps to the same x 500 as the axis end, so those rectangles have no
    // extent. In the last case the edges themselves are usable, but the chart has no secondary
    // axis to place them on.
    EXPECT_FALSE(RegionAxes::geometry(*axes, region(bad)).has_value()) << bad;
  }
}

TEST(RegionsGeometry, HorizontalChartsSwapTheDirections) {
  plv_json::Value doc = document("clusteredBar", R"([["", "A", "B"], ["S1", 1, 2]])");
  // The orientation has to be in the document before Loaded lays it out.
  doc["orientation"] = "horizontal";
  Loaded l(doc, 100, 50, 400, 200, 0, 100);
  const auto axes = RegionAxes::of(l.laid);
  ASSERT_TRUE(axes.has_value());
  ASSERT_TRUE(axes->horizontal);
  // Values now run left to right over the plot width, so start_px is the smaller pixel, unlike on
  // a vertical chart.
  EXPECT_EQ(axes->primary->start_px, 100);
  EXPECT_EQ(axes->primary->end_px, 500);
  // The category axis runs down the plot's height.
  ASSERT_TRUE(axes->slots.has_value());
  // Taking the minimum and maximum keeps the check independent of whether the first category is at
  // the top or at the bottom.
  const double top_edge = std::min(axes->slots->first_edge, axes->slots->last_edge);
  const double bottom_edge = std::max(axes->slots->first_edge, axes->slots->last_edge);
  EXPECT_EQ(top_edge, 50);
  EXPECT_EQ(bottom_edge, 250);

  // An x span is a horizontal band across the whole value extent.
  const auto band =
      RegionAxes::geometry(*axes, region(R"({"x": {"from": {"category": 0, "at": "before"},
                               "to": {"category": 0, "at": "after"}}})"));
  ASSERT_TRUE(band.has_value());
  EXPECT_EQ(band->x0, 100);
  EXPECT_EQ(band->x1, 500);
  // Two categories share the height of 200 px, so one slot is 100 px. The next check accepts
  // either half of the plot, again leaving the category direction open.
  EXPECT_NEAR(band->y1 - band->y0, 100, kEps);
  EXPECT_TRUE(band->y0 == 50 || band->y1 == 250);

  // A y span is a vertical band across the whole category extent.
  const auto column = RegionAxes::geometry(*axes, region(R"({"y": {"from": 25, "to": 50}})"));
  ASSERT_TRUE(column.has_value());
  // One value unit is 4 px from x 100, so 25 gives 200 and 50 gives 300; y covers the full height,
  // 50 to 250.
  EXPECT_EQ((std::vector<double>{column->x0, column->y0, column->x1, column->y1}),
            (std::vector<double>{200, 50, 300, 250}));
  EXPECT_EQ(ValueAxis::to_value(*axes->primary, 200), 25);
}

TEST(RegionsGeometry, LevelLinesBelongToTheAxisTheirSideNames) {
  plv_json::Value doc = testing_regions::combo_document();
  doc["annotations"]["levelLines"] = plv_json::must_parse(R"({
    "b": {"value": 1.5, "axisPosition": "right", "label": "Target"},
    "a": {"value": 40, "label": 3},
    "c": {"value": "7"},
    "d": {"value": 8, "axisPosition": 4}
  })");
  Loaded l(doc, 100, 0, 400, 400, 0, 100);
  const auto axes = RegionAxes::of(l.laid);
  ASSERT_TRUE(axes.has_value());
  // Line "c" is dropped because its value is text, not a number. The others come in id order, not
  // in the order written, and the numeric label of "a" reads as empty text.
  ASSERT_EQ(axes->level_lines.size(), 3u);
  EXPECT_EQ(axes->level_lines[0].id, "a");
  EXPECT_EQ(axes->level_lines[0].label, "");
  EXPECT_FALSE(axes->level_lines[0].secondary);
  EXPECT_EQ(axes->level_lines[1].id, "b");
  EXPECT_EQ(axes->level_lines[1].label, "Target");
  EXPECT_TRUE(axes->level_lines[1].secondary);
  EXPECT_EQ(axes->level_lines[2].id, "d");  // a non-text side counts as the left one
  EXPECT_FALSE(axes->level_lines[2].secondary);

  ASSERT_TRUE(axes->secondary.has_value());
  // Both axes cover the same pixels from the bottom to the top of the plot; only their scales
  // differ.
  EXPECT_EQ(axes->secondary->start_px, 400);
  EXPECT_EQ(axes->secondary->end_px, 0);
  // Bars stay on the primary axis, the bound line series goes to the secondary.
  EXPECT_EQ(axes->values, (std::vector<double>{10, 20}));
  EXPECT_EQ(axes->secondary_values, (std::vector<double>{1, 2}));

  // A level line has a position only on its own axis.
  const ValueEdge on_b{ValueEdge::LevelLine{"b"}};
  // The lookup needs both the id and the axis to match. Falling back to the primary axis would
  // place 1.5 on the wrong scale.
  EXPECT_FALSE(RegionAxes::y_edge_px(*axes, on_b, false).has_value());
  const auto secondary_px = RegionAxes::y_edge_px(*axes, on_b, true);
  ASSERT_TRUE(secondary_px.has_value());
  // The expected position comes from the axis itself, as this test does not set the secondary
  // scale. The two bounds that follow show that the line lies strictly inside the plot and was not
  // clamped.
  EXPECT_NEAR(*secondary_px, axes->secondary->pos(1.5), kEps);
  EXPECT_LT(*secondary_px, 400);
  EXPECT_GT(*secondary_px, 0);
  // Line "a" has the value 40 on the primary scale: 400 - 4 * 40 = 240.
  EXPECT_EQ(RegionAxes::y_edge_px(*axes, ValueEdge{ValueEdge::LevelLine{"a"}}, false), 240);
  // The "end" edge could be placed on either axis, but one edge without a position is enough to
  // reject the region.
  EXPECT_FALSE(RegionAxes::geometry(
                   *axes, region(R"({"y": {"from": {"levelLine": "b"}, "to": {"end": "end"}}})"))
                   .has_value());
  EXPECT_TRUE(
      RegionAxes::geometry(*axes, region(R"({"y": {"from": {"levelLine": "b"}, "to": {"end": "end"},
                                          "rangeAxis": "secondaryRange"}})"))
          .has_value());

  // A disabled secondary axis is not offered.
  doc["axes"]["right"]["enabled"] = false;
  // The changed document needs a new layout; the earlier one was built while the axis was still
  // enabled.
  Loaded off(doc, 100, 0, 400, 400, 0, 100);
  EXPECT_FALSE(RegionAxes::of(off.laid)->secondary.has_value());
}

TEST(RegionsGeometry, ScatterChartsUseTheirXValueAxis) {
  Loaded l(testing_regions::scatter_document(), 100, 0, 400, 400, 0, 10);
  bar::Values x;
  x.min = 0;
  x.max = 10;
  x.interval = 2;
  // The x scale is put into the solved layout by hand and must be there before RegionAxes::of
  // reads it.
  l.laid.solved.scatter_x = x;
  const auto axes = RegionAxes::of(l.laid);
  ASSERT_TRUE(axes.has_value());
  EXPECT_FALSE(axes->slots.has_value());
  ASSERT_TRUE(axes->x_axis.has_value());
  EXPECT_EQ(axes->x_axis->start_px, 100);
  EXPECT_EQ(axes->x_axis->end_px, 500);
  EXPECT_EQ(axes->x_values, (std::vector<double>{1, 4, 6}));
  EXPECT_EQ(axes->values, (std::vector<double>{2, 5, 3}));

  const ValueAxis& xa = *axes->x_axis;
  EXPECT_NEAR(*RegionAxes::x_edge_px(*axes, RegionEdge{RegionEdge::Value{5}}), xa.pos(5), kEps);
  // A value far beyond the scale gives exactly the position of its maximum, so clamping happens on
  // the value and adds no rounding.
  EXPECT_EQ(RegionAxes::x_edge_px(*axes, RegionEdge{RegionEdge::Value{1e9}}), xa.pos(xa.scale.max));
  EXPECT_EQ(RegionAxes::x_edge_px(*axes, RegionEdge{RegionEdge::End{false}}), xa.pos(xa.scale.min));
  EXPECT_FALSE(
      RegionAxes::x_edge_px(*axes, RegionEdge{RegionEdge::Category{0, CategoryAt::Middle}}));
  // Built directly because JSON text cannot express NaN. Clamping must not turn NaN into a
  // position, so the region is rejected although its other edge is valid.
  ShadedRegion nan_edge;
  nan_edge.x = XRange{RegionEdge{RegionEdge::Value{NAN}}, RegionEdge{RegionEdge::Value{3}}};
  EXPECT_FALSE(RegionAxes::geometry(*axes, nan_edge).has_value());
  EXPECT_FALSE(RegionAxes::geometry(*axes, region(R"({"x": {"from": {"category": 0, "at": "before"},
                                            "to": {"value": 3}}})"))
                   .has_value());

  // Without its re-ticked x scale a scatter chart has no x axis to place on.
  Loaded bare(testing_regions::scatter_document(), 100, 0, 400, 400, 0, 10);
  const auto no_x = RegionAxes::of(bare.laid);
  ASSERT_TRUE(no_x.has_value());
  EXPECT_FALSE(no_x->x_axis.has_value());
}

TEST(RegionsGeometry, AxisBreaksArePlacedAndInvertedThroughTheScale) {
  // 0..100 over 400 px with the values 40..60 cut out into a 20 px gap.
  ValueAxis a = vertical_axis(0, 100, 400, 0);
  a.scale.breaks.push_back(bar::AxisBreak{40, 60, 20});
  // The probes lie on both sides of the break and at both ends of the scale, but not inside the
  // cut, where several values share a narrow strip of pixels.
  for (double v : {0.0, 10.0, 39.0, 61.0, 75.0, 100.0}) {
    const double px = a.pos(v);
    EXPECT_NEAR(px, 400 - a.scale.offset(v, 400), kEps);
    // The inverse is searched for, not calculated directly, hence a wider tolerance than for the
    // forward position.
    EXPECT_NEAR(ValueAxis::to_value(a, px), v, 1e-6) << v;
  }
  // Inside the gap every probe reads as the break's start, which lies below
  // the pointer, so the search climbs to the break's end.
  const double gap_middle = (a.pos(40) + a.pos(60)) / 2;
  EXPECT_NEAR(ValueAxis::to_value(a, gap_middle), 60, 1e-6);

  // Degenerate axes answer their minimum.
  EXPECT_EQ(ValueAxis::to_value(vertical_axis(3, 3, 400, 0), 10), 3);
  EXPECT_EQ(ValueAxis::to_value(vertical_axis(0, 10, 200, 200), 10), 0);
}

TEST(RegionsGeometry, CategoryEdgesOnAnEmptyOrReversedAxis) {
  CategorySlots none;
  none.first_edge = 0;
  none.last_edge = 100;
  // With no slots there is no category to clamp to, so the result is empty. The axis ends need
  // only first_edge and last_edge and still resolve.
  EXPECT_FALSE(category_edge_px(RegionEdge{RegionEdge::Category{0, CategoryAt::Middle}}, none));
  EXPECT_EQ(category_edge_px(RegionEdge{RegionEdge::End{true}}, none), 100);

  // A slot order running against the axis direction (negative step).
  CategorySlots reversed;
  reversed.centres = {350, 250, 150};
  // The sign of the step carries the direction: Before is the centre minus half a step, so
  // category 0 gives 350 + 50 = 400, and category 1 After gives 250 - 50 = 200.
  reversed.step = -100;
  reversed.first_edge = 400;
  reversed.last_edge = 100;
  EXPECT_EQ(category_edge_px(RegionEdge{RegionEdge::Category{0, CategoryAt::Before}}, reversed),
            400);
  EXPECT_EQ(category_edge_px(RegionEdge{RegionEdge::Category{2, CategoryAt::After}}, reversed),
            100);
  EXPECT_EQ(category_edge_px(RegionEdge{RegionEdge::Category{1, CategoryAt::After}}, reversed),
            200);
}

}  // namespace regions_geometry_test
}  // namespace plv_pptx_engine::shaded_regions
