/*
 * Checks the arithmetic behind editing shaded regions: finding the edge nearest to a pointer
 * position, moving edges along an axis and making a new region at a point. No chart is laid out
 * here; the tests use hand-made axes with round pixel positions, so results can be checked by
 * head. Category edges go through the list from category_snaps, which nearest_snap searches and
 * shift_category_edges steps along by index, so the order of that list matters. Value edges are
 * rounded to increments taken from the axis range, and RegionAxes::snap and region_at build on
 * both.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/shaded_regions/edit.h"
#include "regions_fixture.h"

namespace plv_pptx_engine::shaded_regions {
namespace regions_edit_test {

using testing_regions::region;

// For pixel positions that went through a division; edges themselves are compared exactly.
constexpr double kEps = 1e-9;

// The index counts from 0, and "at" picks the slot's near boundary, its centre or its far
// boundary.
RegionEdge cat(std::int64_t i, CategoryAt at) { return RegionEdge{RegionEdge::Category{i, at}}; }
// False means the start of the axis and true its end; such an edge follows the axis and not a
// fixed category or value.
RegionEdge x_end(bool at_end) { return RegionEdge{RegionEdge::End{at_end}}; }
ValueEdge value(double v) { return ValueEdge{ValueEdge::Value{v}}; }
ValueEdge y_end(bool at_end) { return ValueEdge{ValueEdge::End{at_end}}; }

// start_px is where min lies and end_px where max lies. A vertical axis has start_px above end_px
// because y grows downwards: on 0..100 over 400..0 the value 75 lies at y 100.
ValueAxis axis(double min, double max, double start_px, double end_px) {
  ValueAxis a;
  a.scale.min = min;
  a.scale.max = max;
  a.start_px = start_px;
  a.end_px = end_px;
  return a;
}

// Two categories A and B over x 100..500 (centres 200 and 400), a value axis
// 0..100 from y 400 (bottom) to y 0 (top).
RegionAxes column_axes() {
  RegionAxes axes;
  axes.categories = {"A", "B"};
  // The members are the centres, the slot width and the axis start and end, so A covers 100..300
  // and B covers 300..500.
  axes.slots = CategorySlots{{200, 400}, 200, 100, 500};
  axes.primary = axis(0, 100, 400, 0);
  axes.left = 100;
  axes.top = 0;
  axes.right = 500;
  axes.bottom = 400;
  return axes;
}

// A scatter chart: x 0..10 over x 100..500, y 0..100 over y 400..0.
RegionAxes scatter_axes() {
  RegionAxes axes;
  axes.x_axis = axis(0, 10, 100, 500);
  axes.primary = axis(0, 100, 400, 0);
  // One x unit is 40 px, so these points lie at x 200 and 380; they are the positions that x edges
  // can snap to.
  axes.x_values = {2.5, 7};
  axes.values = {30};
  axes.left = 100;
  axes.top = 0;
  axes.right = 500;
  axes.bottom = 400;
  return axes;
}

// These regions differ in the spans they have, which decides whether an edge selector applies:
// this one has no y edges and the next one no x edges.
const ShadedRegion kXRegion =
    region(R"({"x": {"from": {"category": 0, "at": "before"}, "to": {"end": "end"}}})");
const ShadedRegion kYRegion = region(R"({"y": {"from": 10, "to": {"end": "end"}}})");
const ShadedRegion kScatterXRegion = region(R"({"x": {"from": {"value": 1}, "to": {"value": 2}}})");

TEST(RegionsEdit, CategorySnapsNameEveryBoundaryAndCentre) {
  const CategorySlots slots{{200, 400}, 200, 100, 500};
  struct Want {
    std::string name;
    RegionEdge edge;
    double px;
  };
  // For n categories the list has 2n + 3 entries, here 7: the axis start, a boundary and a centre
  // for each category, the last far boundary and the axis end. The boundary shared by A and B
  // appears once, as "Before B". The ends share their pixels with the outer boundaries but remain
  // separate edges.
  const std::vector<Want> want = {
      {"Start of axis", x_end(false), 100},   {"Before A", cat(0, CategoryAt::Before), 100},
      {"A", cat(0, CategoryAt::Middle), 200}, {"Before B", cat(1, CategoryAt::Before), 300},
      {"B", cat(1, CategoryAt::Middle), 400}, {"After B", cat(1, CategoryAt::After), 500},
      {"End of axis", x_end(true), 500},
  };
  const auto snaps = category_snaps(slots, {"A", "B"});
  ASSERT_EQ(snaps.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(snaps[i].name, want[i].name);
    EXPECT_EQ(snaps[i].edge, want[i].edge) << want[i].name;
    EXPECT_EQ(snaps[i].px, want[i].px) << want[i].name;
  }

  // Missing names are numbered from 1.
  const auto unnamed = category_snaps(slots, {"A"});
  ASSERT_EQ(unnamed.size(), 7u);
  // Index 1 has no name in the list, so its number is 1 + 1 = 2.
  EXPECT_EQ(unnamed[3].name, "Before Category 2");
  EXPECT_EQ(unnamed[4].name, "Category 2");
  EXPECT_EQ(unnamed[5].name, "After Category 2");

  // Boundaries beyond the axis are clamped into it.
  const auto wide = category_snaps(CategorySlots{{150}, 400, 100, 200}, {"X"});
  // The slot would run from 150 - 200 = -50 to 150 + 200 = 350; both sides are pulled back to the
  // axis at 100..200.
  EXPECT_EQ(wide[1].px, 100);
  EXPECT_EQ(wide[3].px, 200);

  // Without slots the given name goes unused and only the two axis ends remain.
  const auto empty = category_snaps(CategorySlots{{}, 0, 100, 500}, {"A"});
  ASSERT_EQ(empty.size(), 2u);
  EXPECT_EQ(empty[0].name, "Start of axis");
  EXPECT_EQ(empty[1].name, "End of axis");
}

TEST(RegionsEdit, NearestSnapPrefersTheFirstOfEquallyNearOnes) {
  const auto snaps = category_snaps(CategorySlots{{200, 400}, 200, 100, 500}, {"A", "B"});
  // 260 is 40 px from the boundary at 300 and 60 px from the centre at 200.
  EXPECT_EQ(nearest_snap(snaps, 260)->name, "Before B");
  EXPECT_EQ(nearest_snap(snaps, 100)->name, "Start of axis");  // ties with "Before A"
  // "After B" and "End of axis" both lie at 500, and the one earlier in the list wins.
  EXPECT_EQ(nearest_snap(snaps, 900)->name, "After B");
  // An empty list gives null, so a caller that may have no snaps must check before using the
  // result.
  EXPECT_EQ(nearest_snap({}, 5), nullptr);
}

TEST(RegionsEdit, CategoryEdgesSnapToTheNearestNamedPosition) {
  const RegionAxes axes = column_axes();
  struct Case {
    double px;
    std::string label;
    RegionEdge edge;
    double snapped;
    SnapKind kind;
  };
  // There is no reach limit here: a pointer off the axis, such as 90, still gets the closest
  // entry. The kind follows the chosen entry and not its pixel, so "After B" at 500 counts as a
  // category even though the axis ends there.
  const std::vector<Case> cases = {
      {90, "Start of axis", x_end(false), 100, SnapKind::AxisEnd},
      {210, "A", cat(0, CategoryAt::Middle), 200, SnapKind::Category},
      {290, "Before B", cat(1, CategoryAt::Before), 300, SnapKind::Category},
      {499, "After B", cat(1, CategoryAt::After), 500, SnapKind::Category},
  };
  for (const Case& c : cases) {
    const auto s = RegionAxes::snap(axes, kXRegion, EdgeSelector::XTo, c.px);
    ASSERT_TRUE(s.has_value()) << c.px;
    EXPECT_EQ(s->label, c.label);
    // The snapped edge is a variant; x selectors fill it with a RegionEdge and y selectors with a
    // ValueEdge, and std::get throws on the other one.
    EXPECT_EQ(std::get<RegionEdge>(s->edge), c.edge) << c.px;
    EXPECT_EQ(s->px, c.snapped);
    EXPECT_EQ(s->kind, c.kind);
  }
  // Edges the region does not have do not snap; nor do unknown selectors.
  EXPECT_FALSE(RegionAxes::snap(axes, kYRegion, EdgeSelector::XFrom, 200));
  EXPECT_FALSE(RegionAxes::snap(axes, kXRegion, EdgeSelector::YFrom, 200));
  EXPECT_FALSE(RegionAxes::snap(axes, kXRegion, static_cast<EdgeSelector>(4), 200));
}

TEST(RegionsEdit, ValueEdgesSnapToEndsLevelLinesDataAndRoundedValues) {
  RegionAxes axes = column_axes();
  // Each line has an id, a label, a value and a flag for the secondary axis. The edge stores the
  // id, while the readout uses the label.
  axes.level_lines = {{"ll", "Target", 50, false}, {"other", "", 75, true}};
  axes.values = {49, 20};
  struct Case {
    double px;
    std::string label;
    ValueEdge edge;
    double snapped;
    SnapKind kind;
  };
  // Axis ends are tried first, then level lines, then data values, and rounding is the fallback.
  // At 207 the line is 7 px away and out of reach, but the value 49 at 204 is near enough. At 150
  // the value is 62.5, which rounds to 64 in increments of 4 and moves the edge to y 144.
  const std::vector<Case> cases = {
      {3, "Axis end", y_end(true), 0, SnapKind::AxisEnd},
      {-20, "Axis end", y_end(true), 0, SnapKind::AxisEnd},
      {396, "Axis start", y_end(false), 400, SnapKind::AxisEnd},
      {450, "Axis start", y_end(false), 400, SnapKind::AxisEnd},
      // The level line at 200 beats the data value 49 at 204.
      {201, "Level line Target", ValueEdge{ValueEdge::LevelLine{"ll"}}, 200, SnapKind::LevelLine},
      {207, "49", value(49), 204, SnapKind::DataValue},
      // The secondary line at 75 (y 100) is not on this axis: 100 px -> 75 -> 76.
      {100, "76", value(76), 96, SnapKind::Rounded},
      {150, "64", value(64), 144, SnapKind::Rounded},
      {322, "20", value(20), 320, SnapKind::DataValue},
  };
  for (const Case& c : cases) {
    const auto s = RegionAxes::snap(axes, kYRegion, EdgeSelector::YFrom, c.px);
    ASSERT_TRUE(s.has_value()) << c.px;
    EXPECT_EQ(s->label, c.label) << c.px;
    EXPECT_EQ(std::get<ValueEdge>(s->edge), c.edge) << c.px;
    EXPECT_NEAR(s->px, c.snapped, kEps) << c.px;
    EXPECT_EQ(s->kind, c.kind) << c.px;
  }

  // An unlabelled line reads "Level line"; an axis end wins over a line on it.
  axes.level_lines = {{"top", "", 100, false}, {"mid", "", 50, false}};
  // The end and the line "top" share y 0, so distance cannot decide between them; the order of the
  // kinds does.
  EXPECT_EQ(RegionAxes::snap(axes, kYRegion, EdgeSelector::YTo, 2)->label, "Axis end");
  EXPECT_EQ(RegionAxes::snap(axes, kYRegion, EdgeSelector::YTo, 198)->label, "Level line");

  // The nearer of two lines within reach wins; the first on a tie.
  axes.level_lines = {{"a", "A", 50, false}, {"b", "B", 49, false}, {"c", "C", 49, false}};
  // A is 3 px away while B and C are 1 px away, so the earlier B wins. The data value 49 lies at
  // 204 too but ranks behind the lines.
  EXPECT_EQ(RegionAxes::snap(axes, kYRegion, EdgeSelector::YTo, 203)->label, "Level line B");

  // A secondary region with no secondary axis does not snap.
  const ShadedRegion secondary =
      region(R"({"y": {"from": 1, "to": 2, "rangeAxis": "secondaryRange"}})");
  EXPECT_FALSE(RegionAxes::snap(axes, secondary, EdgeSelector::YFrom, 200));
  // Value 5 of 0..10 lies at y 200, 2 px from the pointer. The three level lines are still set,
  // but they belong to the primary axis and are not offered here.
  axes.secondary = axis(0, 10, 400, 0);
  axes.secondary_values = {5};
  const auto on_secondary = RegionAxes::snap(axes, secondary, EdgeSelector::YFrom, 198);
  ASSERT_TRUE(on_secondary.has_value());
  EXPECT_EQ(on_secondary->label, "5");
  EXPECT_EQ(on_secondary->kind, SnapKind::DataValue);
}

TEST(RegionsEdit, ScatterXEdgesSnapToEndsPointsAndRoundedValues) {
  const RegionAxes axes = scatter_axes();
  struct Case {
    double px;
    std::string label;
    RegionEdge edge;
    double snapped;
    SnapKind kind;
  };
  // One unit is 40 px, so 203 is 3 px from the point 2.5 at x 200. Positions beyond either end
  // stick to that end.
  const std::vector<Case> cases = {
      {95, "Axis start", x_end(false), 100, SnapKind::AxisEnd},
      {505, "Axis end", x_end(true), 500, SnapKind::AxisEnd},
      {900, "Axis end", x_end(true), 500, SnapKind::AxisEnd},
      {203, "2.5", RegionEdge{RegionEdge::Value{2.5}}, 200, SnapKind::DataValue},
      // 330 px -> 5.75 -> rounded to 0.4 -> 5.6.
      {330, "5.6", RegionEdge{RegionEdge::Value{5.6}}, 324, SnapKind::Rounded},
  };
  for (const Case& c : cases) {
    const auto s = RegionAxes::snap(axes, kScatterXRegion, EdgeSelector::XFrom, c.px);
    ASSERT_TRUE(s.has_value()) << c.px;
    EXPECT_EQ(s->label, c.label) << c.px;
    EXPECT_EQ(std::get<RegionEdge>(s->edge), c.edge) << c.px;
    EXPECT_NEAR(s->px, c.snapped, 1e-6) << c.px;
    EXPECT_EQ(s->kind, c.kind) << c.px;
  }
  RegionAxes bare = axes;
  // Value edges need a numeric x axis to be placed, so without one there is no snap even though
  // the region has the edge.
  bare.x_axis.reset();
  EXPECT_FALSE(RegionAxes::snap(bare, kScatterXRegion, EdgeSelector::XFrom, 200));
}

TEST(RegionsEdit, NearestValueKeepsValuesInsideTheAxisAndWithinReach) {
  const ValueAxis a = axis(0, 100, 400, 0);
  // One unit is 4 px here, which puts 50, 49.5 and 51 at y 200, 202 and 196.
  EXPECT_EQ(RegionAxes::nearest_value(a, {50, 49.5, 51}, 199), 50.0);  // 1, 3 and 3 px away
  EXPECT_EQ(RegionAxes::nearest_value(a, {50, 49.75}, 200.6), 49.75);
  EXPECT_EQ(RegionAxes::nearest_value(a, {50, 49.75}, 200.5), 50.0);    // a tie keeps the first
  EXPECT_EQ(RegionAxes::nearest_value(a, {101, -1, 48.5}, 200), 48.5);  // 6 px counts
  // 101 would lie at y -4, within reach of the pointer, but it is outside the axis range and so
  // not a candidate. NaN is passed over as well.
  EXPECT_EQ(RegionAxes::nearest_value(a, {101, NAN}, 0), std::nullopt);
  EXPECT_EQ(RegionAxes::nearest_value(a, {}, 0), std::nullopt);
}

TEST(RegionsEdit, SnapValueRoundsToAFifthOfTheNiceStep) {
  struct Case {
    double v, a, b, want;
  };
  // The increment is a fifth of a round step chosen from the span. For 0..100 it is 4, and 23.4 /
  // 4 = 5.85 rounds to 6, giving 24. For 0..5000 it is 200, and 1234 / 200 = 6.17 rounds to 6,
  // giving 1200. Clamping also works when the range is given high to low.
  const std::vector<Case> cases = {
      {23.4, 0, 100, 24},   // unit 20, increment 4
      {0.123, 0, 1, 0.12},  // unit 0.2, increment 0.04
      {5, 3, 3, 3},         // unit 1, clamped to the empty range
      {0.7, 0, 10, 0.8},    // unit 2, increment 0.4
      {-3, 0, 100, 0},      // clamped
      {250, 100, 0, 100},   // reversed range
      {17.5, 0, 35, 18},    // span 35: f 7, r 7 -> unit 5, increment 1
      {1234, 0, 5000, 1200},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(snap_value(c.v, c.a, c.b), c.want, 1e-12) << c.v << " " << c.a << " " << c.b;
  }
  // The decimals step removes binary noise: 0.04 * 3 is 0.12000000000000001.
  EXPECT_EQ(snap_value(0.123, 0, 1), 0.12);
}

TEST(RegionsEdit, FormatValueReadouts) {
  struct Case {
    double v;
    const char* want;
  };
  // Bigger numbers show fewer decimals: 1234.5 none, 12.345 one and -5.55 two, with trailing zeros
  // dropped. Grouping follows rounding, so 999999.5 gains a second comma. A value that rounds to
  // zero loses its minus sign. 1.005 reads "1" because the nearest double is slightly below it.
  const std::vector<Case> cases = {
      {1234.5, "1,235"},
      {12.345, "12.3"},
      {0.5, "0.5"},
      {-0.001, "0"},
      {1234567, "1,234,567"},
      {-12.0, "-12"},
      {0, "0"},
      {-0.0, "0"},
      {99.5, "99.5"},
      {100, "100"},
      {-1234.4, "-1,234"},
      {0.125, "0.13"},
      {10, "10"},
      {999999.5, "1,000,000"},
      {1.005, "1"},
      {-5.55, "-5.55"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_value(c.v), c.want) << c.v;
  // Values that are not finite are spelled out and skip rounding and grouping.
  EXPECT_EQ(format_value(NAN), "NaN");
  EXPECT_EQ(format_value(-std::numeric_limits<double>::infinity()), "-Infinity");
}

TEST(RegionsEdit, SortedSpanNeedsTwoFiniteEdgesHalfAPixelApart) {
  using Span = std::optional<std::pair<double, double>>;
  // 0.4 px apart is too thin to count as a span, whereas exactly 0.5, two lines down, is enough.
  EXPECT_EQ(sorted_span(5, 5.4), Span());
  EXPECT_EQ(sorted_span(9, 5), Span({5, 9}));
  EXPECT_EQ(sorted_span(5, 5.5), Span({5, 5.5}));
  EXPECT_EQ(sorted_span(std::nullopt, 5), Span());
  EXPECT_EQ(sorted_span(1, NAN), Span());
  EXPECT_EQ(sorted_span(1, std::numeric_limits<double>::infinity()), Span());
}

TEST(RegionsEdit, ValueEdgesShiftInSnapStepsAndStayInRange) {
  struct Case {
    ValueEdge from, to;
    double delta, lo, hi;
    ValueEdge want_from, want_to;
  };
  const ValueEdge line{ValueEdge::LevelLine{"ll"}};
  // The shift is first rounded to the increment, so 7 on 0..100 becomes 8. It is then limited so
  // that neither number leaves the range, and both move by the same amount: 95 can rise by just 5,
  // so 60 rises by 5 too and the distance stays 35. The limit itself is not rounded. Axis ends and
  // level lines stay put and do not limit the shift.
  const std::vector<Case> cases = {
      {value(10), y_end(true), 7, 0, 100, value(18), y_end(true)},
      {value(95), value(60), 20, 0, 100, value(100), value(65)},    // limited to 5
      {value(10), value(30), -50, 0, 100, value(0), value(20)},     // limited to -10
      {value(0.1), value(0.5), 0.2, 0, 1, value(0.3), value(0.7)},  // noise removed
      {y_end(false), line, 10, 0, 100, y_end(false), line},         // nothing to move
      {line, value(40), 1, 0, 100, line, value(40)},                // 1 rounds to 0
  };
  for (const Case& c : cases) {
    const auto [from, to] = shift_value_edges(c.from, c.to, c.delta, c.lo, c.hi);
    EXPECT_EQ(from, c.want_from) << c.delta;
    EXPECT_EQ(to, c.want_to) << c.delta;
  }
  // 0.1 + 0.2 is written as 0.3, not 0.30000000000000004.
  EXPECT_EQ(
      std::get<ValueEdge::Value>(shift_value_edges(value(0.1), y_end(true), 0.2, 0, 1).first.edge)
          .number,
      0.3);
  // A shift that is not a number leaves the edges where they are.
  const auto [nan_from, nan_to] = shift_value_edges(value(10), value(20), NAN, 0, 100);
  EXPECT_EQ(nan_from, value(10));
  EXPECT_EQ(nan_to, value(20));
}

TEST(RegionsEdit, CategoryEdgesShiftByWholeSlotsAwayFromTheAxisEnds) {
  const auto snaps = category_snaps(CategorySlots{{200, 400}, 200, 100, 500}, {"A", "B"});
  struct Case {
    std::size_t from, to;
    std::int64_t delta;
    std::optional<std::pair<RegionEdge, RegionEdge>> want;
  };
  // from, to and delta count entries of the snap list. A category takes two entries, so delta is
  // rounded to an even step, which carries a boundary to a boundary and a centre to a centre.
  // Entries 0 and 6 are the axis ends: they stay, and moving edges stop at 1 and 5. With 9, entry
  // 2 can advance only to 5, so both move by 3. With both edges at the ends nothing can move, and
  // there is no result.
  const std::vector<Case> cases = {
      {1, 2, 1, std::pair{snaps[3].edge, snaps[4].edge}},   // step 2
      {1, 2, -1, std::pair{snaps[1].edge, snaps[2].edge}},  // -2 limited to 0
      {1, 2, 9, std::pair{snaps[4].edge, snaps[5].edge}},   // limited by the end snap
      {0, 2, 2, std::pair{snaps[0].edge, snaps[4].edge}},   // the axis start stays
      {3, 6, -2, std::pair{snaps[1].edge, snaps[6].edge}},
      {0, 6, 2, std::nullopt},
      {1, 7, 2, std::nullopt},  // an index outside the list
      {1, 2, std::numeric_limits<std::int64_t>::min(), std::pair{snaps[1].edge, snaps[2].edge}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shift_category_edges(snaps, c.from, c.to, c.delta), c.want)
        << c.from << " " << c.to << " " << c.delta;
  }
  EXPECT_EQ(shift_category_edges({}, 0, 0, 2), std::nullopt);
}

TEST(RegionsEdit, RegionAtMakesCategoryValueAndAreaRegions) {
  RegionAxes columns = column_axes();
  // Between the centres 200 and 400: the nearer one, the earlier on a tie.
  for (const auto& [x, want] : std::vector<std::pair<double, std::int64_t>>{
           {290, 0}, {300, 0}, {310, 1}, {-1000, 0}, {1000, 1}}) {
    // The y of 50 plays no part in an upright chart; pointers far off the plot take the first or
    // the last category.
    const auto r = RegionAxes::region_at(columns, "categories", x, 50);
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(r->x.has_value());
    EXPECT_EQ(r->x->from, cat(want, CategoryAt::Before)) << x;
    EXPECT_EQ(r->x->to, cat(want, CategoryAt::After)) << x;
    // A new region holds nothing but its span, so its look comes from the drawing defaults.
    EXPECT_FALSE(r->y || r->label || r->fill || r->border);
  }

  // At value 97.3 (y 10.8) the region runs from 96 to the axis end; at the
  // very top it is kept one increment below the end.
  const auto v = RegionAxes::region_at(columns, "values", 0, 10.8);
  ASSERT_TRUE(v.has_value());
  EXPECT_FALSE(v->x.has_value());
  ASSERT_TRUE(v->y.has_value());
  EXPECT_EQ(v->y->from, value(96));
  EXPECT_EQ(v->y->to, y_end(true));
  EXPECT_FALSE(v->y->range_axis.has_value());
  EXPECT_EQ(RegionAxes::region_at(columns, "values", 0, -30)->y->from, value(96));
  // y 200 is the value 50, and 50 / 4 = 12.5 rounds up to 13 increments, giving 52.
  EXPECT_EQ(RegionAxes::region_at(columns, "values", 0, 200)->y->from, value(52));

  // A horizontal chart reads the category coordinate from y, the value from x.
  RegionAxes sideways = column_axes();
  sideways.horizontal = true;
  sideways.slots = CategorySlots{{100, 300}, 200, 0, 400};
  sideways.primary = axis(0, 100, 100, 500);
  // 290 is nearer to the centre at 300 than to the one at 100; the x of 150 is not used.
  EXPECT_EQ(RegionAxes::region_at(sideways, "categories", 150, 290)->x->from,
            cat(1, CategoryAt::Before));
  // x 200 on the axis 100..500 is the value 25, which rounds to 6 increments of 4, or 24.
  EXPECT_EQ(RegionAxes::region_at(sideways, "values", 200, 0)->y->from, value(24));

  // "area" needs the scatter x axis: a box one step each way around the pointer.
  EXPECT_FALSE(RegionAxes::region_at(columns, "area", 300, 200).has_value());
  const RegionAxes scatter = scatter_axes();
  // The box is one round step of each axis in size, 2 by 20, with half of it on either side of the
  // pointer.
  const auto a = RegionAxes::region_at(scatter, "area", 300, 200);  // x 5, y 50
  ASSERT_TRUE(a.has_value());
  ASSERT_TRUE(a->x && a->y);
  EXPECT_EQ(a->x->from, RegionEdge{RegionEdge::Value{4}});
  EXPECT_EQ(a->x->to, RegionEdge{RegionEdge::Value{6}});
  EXPECT_EQ(a->y->from, value(40));
  EXPECT_EQ(a->y->to, value(60));
  // At the axis corner the box stays inside both axes.
  const auto corner = RegionAxes::region_at(scatter, "area", 500, 0);  // x 10, y 100
  ASSERT_TRUE(corner.has_value());
  EXPECT_EQ(corner->x->from, RegionEdge{RegionEdge::Value{8}});
  EXPECT_EQ(corner->x->to, RegionEdge{RegionEdge::Value{10}});
  EXPECT_EQ(corner->y->from, value(80));
  EXPECT_EQ(corner->y->to, value(100));

  EXPECT_FALSE(RegionAxes::region_at(columns, "rows", 300, 200).has_value());
  // Each kind depends on its own part of the axes: categories on the slots and values on the
  // primary axis. Taking that part away gives no region.
  RegionAxes no_slots = columns;
  no_slots.slots.reset();
  EXPECT_FALSE(RegionAxes::region_at(no_slots, "categories", 300, 200).has_value());
  no_slots.primary.reset();
  EXPECT_FALSE(RegionAxes::region_at(no_slots, "values", 300, 200).has_value());
}

}  // namespace regions_edit_test
}  // namespace plv_pptx_engine::shaded_regions
