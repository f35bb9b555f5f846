/*
 * Checks where chart annotations land and how they are read from a JSON document. Most tests take
 * one route: doc_of or a literal builds the document, Loaded turns it into a laid-out chart with a
 * chosen plot rectangle and value axis, and the functions under test read its laid data and
 * inputs. Since the plot is set by hand, a value v lies at y + h x (max - v) / (max - min), so
 * expected pixels can be worked out on paper. The offset and grip tests need no chart. Positions
 * and grips are in pixels, drawn elements in points (0.75 per pixel).
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotations_fixture.h"
#include "plv_pptx_engine/annotations/draw.h"
#include "plv_pptx_engine/annotations/geo.h"
#include "plv_pptx_engine/annotations/grips.h"
#include "plv_pptx_engine/annotations/inputs.h"
#include "plv_pptx_engine/bar/stack.h"

namespace plv_pptx_engine::annotations {
namespace annotations_geo_test {

using plv_json::Value;
using testing_ann::Loaded;

// Four categories by three series, with negatives in S2 so that stacks run both ways. `extra` is
// merged last and so wins over the base and the type; a merge patch replaces arrays whole, so a
// patch with its own seriesData must give the full grid.
Value doc_of(const char* type, const char* extra = "{}") {
  Value doc = plv_json::must_parse(R"({"canvas":{"width":800,"height":500},
    "seriesData":[["", "A", "B", "C", "D"], ["S1", 3, 5, 3, 1], ["S2", 1, -2, -2, 1],
                  ["S3", 1, 1, 4, 1]]})");
  doc["chartType"] = type;
  doc.merge_patch(plv_json::must_parse(extra));
  return doc;
}

// Snap positions run from the room before the first bar, through bar centres and the middles of
// the gaps, to the room after the last. With starts 100, 200, 300 and width 50, the first bar is
// centred on 125 and the first gap, 150 to 200, on 175. Empty stacks still give an outer position
// at either end.
TEST(AnnotationsPositions, SpinesGapsAndEdgeItems) {
  const Loaded doc(doc_of("stackedBar"), 50, 20, 700, 400, 0, 10);
  const model::Chart& chart = doc.laid.chart;
  const std::vector<double> starts{100, 200, 300};
  const bar::Stack right = bar::hack({{"rightChartPadding", 0, 10, 10}}, 60);
  EXPECT_EQ(spine_positions(chart, starts, bar::Stack{}, right, 50),
            (std::vector<double>{92.5, 125, 175, 225, 275, 325, 800 - 60 + 5}));
  // The level arrow's edge item fills 20 to 40 px, so the first position is its middle, 30,
  // instead of the 92.5 used when the left stack is empty.
  const bar::Stack left = bar::hack({{"levelArrowLeftEdge", 20, 40, 20}, {"levelLineLeftEdge", 0, 0, 0}}, 40);
  EXPECT_EQ(spine_positions(chart, starts, left, right, 50).front(), 30);

  // The override hides one of the three series, so two bars share the 50 px: their centres are 100
  // + 12.5 and 100 + 37.5.
  const Loaded clustered(doc_of("clusteredBar", R"({"seriesVisibility":{"overrides":{"1":false}}})"),
                         50, 20, 700, 400, 0, 10);
  // Two visible series: two bar centres per category, then the gap.
  EXPECT_EQ(spine_positions(clustered.laid.chart, {100, 200}, bar::Stack{}, right, 50),
            (std::vector<double>{92.5, 112.5, 137.5, 175, 212.5, 237.5, 745}));

  // Horizontal charts take the canvas height where upright ones take the width. The edge item lies
  // 10 to 30 px in from the bottom of a 400 px canvas, so its middle is at 380.
  Value tall = doc_of("stackedBar", R"({"orientation":"horizontal"})");
  tall["canvas"]["height"] = 400;
  const Loaded h(tall, 50, 20, 700, 300, 0, 10);
  const bar::Stack bottom = bar::hack({{"levelArrowBottomEdge", 10, 30, 20}}, 30);
  EXPECT_EQ(spine_positions_h(h.laid.chart, starts, bar::Stack{}, bottom, 50).back(), 380);

  // Unsorted variable-width slots: sorted, with the slot ends as boundaries.
  EXPECT_EQ(variable_width_positions(chart, {200, 100}, {50, 80}, bar::Stack{}, bar::Stack{}),
            (std::vector<double>{100 - 12, 140, 180, 225, 250 + 7.5}));
}

// A line chart of n categories gives 2n + 1 snaps: 9 for four, 3 for one. With a single category
// the first two coincide, so callers must not expect strictly rising positions. A chart type
// without points gives no list at all, which differs from an empty one.
TEST(AnnotationsPositions, PointSnapsOfLineCharts) {
  const Loaded line(doc_of("line"), 50, 20, 700, 400, 0, 10);
  const auto four = point_snaps(line.laid.chart, bar::Stack{}, bar::Stack{}, 100, 400);
  ASSERT_TRUE(four);
  EXPECT_EQ(four->size(), 9u);
  Value single = doc_of("line");
  single["seriesData"] = plv_json::must_parse(R"([["", "A"], ["S1", 3]])");
  const Loaded one(single, 50, 20, 700, 400, 0, 10);
  const auto three = point_snaps(one.laid.chart, bar::Stack{}, bar::Stack{}, 100, 400);
  ASSERT_TRUE(three);
  ASSERT_EQ(three->size(), 3u);
  EXPECT_EQ((*three)[0], (*three)[1]);
  const Loaded bars(doc_of("stackedBar"), 50, 20, 700, 400, 0, 10);
  EXPECT_FALSE(point_snaps(bars.laid.chart, bar::Stack{}, bar::Stack{}, 100, 400));
}

// A clustered chart addresses bars by series, a stacked one only by whole column, so the same kind
// of arrow resolves differently in the two halves of this test.
TEST(AnnotationsGeo, SlotsEndsAndValues) {
  const Loaded clustered(doc_of("clusteredBar"), 0, 20, 400, 400, -5, 10);
  const bar::Inputs clustered_in = clustered.inputs();
  // 400 px over four categories is 100 px each, of which the bars take 70.
  const auto g = geo(clustered.laid, clustered_in, flags::Switches{false, false});
  ASSERT_TRUE(g);
  EXPECT_DOUBLE_EQ(g->bar_width, 70);
  // Series are counted from 0, so 3 is out of range for three series. One bad end drops both,
  // rather than leaving an arrow from a series to a whole column.
  EXPECT_EQ(g->ends(plv_json::must_parse(R"({"startSeries":2,"endSeries":3})")),
            (std::pair<std::optional<std::size_t>, std::optional<std::size_t>>{}));
  // A fractional index is cut, not rounded: 1.9 means series 1.
  EXPECT_EQ(g->ends(plv_json::must_parse(R"({"startSeries":2,"endSeries":1.9})")),
            (std::pair<std::optional<std::size_t>, std::optional<std::size_t>>{2, 1}));

  const Loaded stacked(doc_of("stackedBar"), 0, 20, 400, 400, -5, 10);
  const bar::Inputs stacked_in = stacked.inputs();
  const auto s = geo(stacked.laid, stacked_in, flags::Switches{false, false});
  // Both indices are in range here, yet a stacked chart ignores them and the arrow runs between
  // column totals.
  EXPECT_EQ(s->ends(plv_json::must_parse(R"({"startSeries":0,"endSeries":1})")),
            (std::pair<std::optional<std::size_t>, std::optional<std::size_t>>{}));
  // Column C holds 3, -2 and 4.
  EXPECT_DOUBLE_EQ(s->value_at(2, std::nullopt), 5);
  EXPECT_DOUBLE_EQ(s->value_at(2, 1), -2);
  // The axis runs from -5 to 10 over 400 px starting at y = 20: the maximum sits on the top edge
  // and the minimum at 20 + 400.
  EXPECT_DOUBLE_EQ(s->pixel(10), 20);
  EXPECT_DOUBLE_EQ(s->pixel(-5), 420);
}

// Arrows that meet on one bar are spread sideways so their legs don't coincide, and their
// connectors are lifted apart. Results come back in the order of the input, though the spreading
// follows the sorted other ends.
TEST(AnnotationsOffsets, SharedBarsSpreadApart) {
  const Value a = plv_json::must_parse(R"({"start":1,"end":3})");
  const Value b = plv_json::must_parse(R"({"start":1,"end":0})");
  const Value c = plv_json::must_parse(R"({"start":1,"end":2})");
  // A Keyed entry points at its arrow's JSON, so the Values above must outlive the list.
  const std::vector<Keyed> arrows{{"a", 1, 3, &a}, {"b", 1, 0, &b}, {"c", 1, 2, &c}};
  struct Case {
    double width;
    double step;
  };
  // The step is 0.4 of the bar width in both cases: 20 gives 8 and 15 gives 6.
  for (const Case k : {Case{20, 8}, Case{15, 6}}) {
    const auto o = difference_offsets(arrows, false, k.width);
    // Sorted by the other ends "0:0", "2:0", "3:0": b, c, a.
    EXPECT_DOUBLE_EQ(o[1].start_shift, -k.step) << k.width;
    EXPECT_DOUBLE_EQ(o[2].start_shift, 0);
    EXPECT_DOUBLE_EQ(o[0].start_shift, k.step);
    EXPECT_DOUBLE_EQ(o[1].lift, -25);
    EXPECT_DOUBLE_EQ(o[0].lift, 25);
    // Bar 3 carries one arrow end only, so nothing there needs shifting.
    EXPECT_DOUBLE_EQ(o[0].end_shift, 0);
  }
  // An arrow with its own horizontalYOffset gets no automatic lift but still shares the bar. Two
  // arrows at a step of 8 stand at -4 and +4, and "a", whose other end sorts last, takes +4.
  const Value fixed = plv_json::must_parse(R"({"start":1,"end":3,"horizontalYOffset":12})");
  const std::vector<Keyed> pinned{{"a", 1, 3, &fixed}, {"b", 1, 0, &b}};
  const auto p = difference_offsets(pinned, false, 20);
  EXPECT_DOUBLE_EQ(p[0].lift, 0);
  EXPECT_DOUBLE_EQ(p[0].start_shift, 4);

  const Value to10 = plv_json::must_parse(R"({"start":1,"end":10})");
  const Value to2 = plv_json::must_parse(R"({"start":1,"end":2})");
  const auto t = difference_offsets({{"x", 1, 2, &to2}, {"y", 1, 10, &to10}}, false, 100);
  EXPECT_LT(t[1].start_shift, t[0].start_shift);  // "10:0" sorts before "2:0"
}

// Two grips are the same only if they hold the same alternative and equal fields. Comparison is by
// plain double equality, so a grip with a NaN differs even from a copy of itself, and two
// default-built grips of different types still differ.
TEST(AnnotationsGrips, KindEquality) {
  const grip::ArrowEnd start{{1, std::nullopt}, {2, 0}, false, true};
  grip::ArrowEnd end = start;
  end.is_start = false;
  EXPECT_TRUE(same_kind(start, start));
  EXPECT_FALSE(same_kind(start, end));
  const LevelRef line = LevelRef::of(plv_json::must_parse(R"({"kind":"levelLine","lineId":"a","positionIndex":3})"));
  EXPECT_TRUE(same_kind(grip::LevelAnchor{line, line, true}, grip::LevelAnchor{line, line, true}));
  EXPECT_FALSE(same_kind(grip::LevelAnchor{line, line, true}, grip::LevelAnchor{line, line, false}));
  // A reference without a "kind" is read as a data point, not as a level line.
  const LevelRef point = LevelRef::of(plv_json::must_parse(R"({"columnIndex":3})"));
  EXPECT_FALSE(same_kind(grip::LevelAnchor{line, point, true}, grip::LevelAnchor{line, line, true}));
  const double nan = std::nan("");
  EXPECT_FALSE(same_kind(grip::CagrBoth{nan, 0, 0, 0}, grip::CagrBoth{nan, 0, 0, 0}));
  EXPECT_FALSE(same_kind(grip::CagrBoth{}, grip::CagrEnd{}));
  EXPECT_EQ(drag_kind(grip::LevelSpine{}), "level_arrow_spine");
}

// Covers what is kept, what is dropped and what is clamped between the JSON and the arrow inputs.
// "c" starts and ends in the same category but at different series, which is enough to keep it.
TEST(AnnotationsInputs, KeyedDefaultsAndFilters) {
  const Loaded doc(doc_of("clusteredBar", R"({"annotations":{"differenceArrows":{
      "b":{"start":0,"end":2,"labelPositionIndex":6,"lineWidth":"2"},
      "a":{"start":1,"end":1,"startSeries":7,"endSeries":0},
      "c":{"start":1,"end":1,"startSeries":0,"endSeries":2,"labelPositionIndex":-1},
      "d":{"start":0,"end":9}},
    "cagrs":{"z":{"start":3,"end":0,"startYOffset":4}}}})"),
                   0, 20, 400, 400, -5, 10);
  arrow_geometry::Ctx ctx;
  const KeyedInputs keyed = keyed_inputs(doc.inputs(), ctx);
  // "a" names series 7 of 3 (read as 0) against 0: dropped; "d" ends beyond the categories.
  ASSERT_EQ(keyed.differences.size(), 2u);
  EXPECT_EQ(keyed.differences[0].key, "b");
  // Label positions are clamped to 0..1: 6 becomes 1 here and -1 becomes 0 for "c". The width
  // given as text leaves 1.5.
  EXPECT_DOUBLE_EQ(keyed.differences[0].input.label_at, 1.0);
  EXPECT_DOUBLE_EQ(keyed.differences[0].input.line_width, 1.5);
  EXPECT_EQ(keyed.differences[1].key, "c");
  EXPECT_DOUBLE_EQ(keyed.differences[1].input.label_at, 0.0);
  EXPECT_EQ(keyed.differences[1].input.end_series, 2u);
  ASSERT_EQ(keyed.cagrs.size(), 1u);
  EXPECT_EQ(keyed.cagrs[0].input.start_offset, 4);
  EXPECT_GT(keyed.cagrs[0].input.label_along, 0);
  // Differences come first, then growth arrows, and one of the two members is set to tell them
  // apart. The two flags choose which sort is included, so switching differences off leaves the
  // single growth arrow.
  const auto both = arrow_inputs(doc.inputs(), ctx, true, true);
  ASSERT_EQ(both.size(), 3u);
  EXPECT_TRUE(both[0].difference && !both[0].cagr);
  EXPECT_TRUE(both[2].cagr && !both[2].difference);
  EXPECT_EQ(arrow_inputs(doc.inputs(), ctx, false, true).size(), 1u);
}

// The arrow runs from A (2) to C (3) while B (8) stands between, so B sets the height of the
// connector, not the ends.
TEST(AnnotationsDraw, DifferenceArrowClearsTheTallerColumnBetween) {
  const Loaded doc(plv_json::must_parse(R"({"chartType":"stackedBar","canvas":{"width":800,"height":500},
    "seriesData":[["", "A", "B", "C"], ["S1", 2, 8, 3]],
    "annotations":{"differenceArrows":{"k":{"start":0,"end":2}}}})"),
                   50, 20, 700, 400, 0, 10);
  const auto all = draw(doc.laid, doc.inputs(), flags::Switches{false, false});
  ASSERT_EQ(all.size(), 1u);
  const Drawn& d = all[0];
  ASSERT_GE(d.elements.size(), 4u);
  EXPECT_EQ(d.elements[0].id, "annotation-k-line");
  EXPECT_EQ(d.elements[1].id, "annotation-k-head");
  EXPECT_EQ(d.elements[2].id, "annotation-k-pill");
  // Ends: 420 - 40 v - 6; column B's cleared top 94, the connector 8 above it.
  const auto& path = *d.elements[0].path;
  EXPECT_DOUBLE_EQ(path[0].y, 334 * 0.75);
  EXPECT_DOUBLE_EQ(path[3].y, 86 * 0.75);
  // The last leg stops short of its end at 294 to leave room for the head: 1.5 x 0.7 + 5.5 = 6.55
  // is within 6..8, and (6.55 x 0.6 + 0.6) x 1.18 is about 5.35 px.
  EXPECT_DOUBLE_EQ(path[5].y, (294 - (std::clamp(1.5 * 0.7 + 5.5, 6.0, 8.0) * 0.6 + 0.6) * 1.18) * 0.75);
  // The count is asserted first because the connector is taken by position, third in the list. Its
  // numbers stay in pixels, unlike the path above.
  ASSERT_EQ(d.grips.size(), 4u);
  const auto& connector = std::get<grip::DifferenceConnector>(d.grips[2].kind);
  EXPECT_DOUBLE_EQ(connector.level, 86);
  EXPECT_DOUBLE_EQ(connector.p1, 334);
  EXPECT_FALSE(connector.below);
  EXPECT_DOUBLE_EQ(d.grips[2].y, 86);
  // "+1" and "+50%" by default: the percentage line only.
  EXPECT_EQ(d.elements.back().text->content, "+50%");
}

// For negative ends the arrow hangs under the bars. Pixels grow downwards, so "below" means a
// level greater than both ends.
TEST(AnnotationsDraw, NegativeEndsHangBelowAndBadDocumentsDrawNothing) {
  const Loaded doc(plv_json::must_parse(R"({"chartType":"stackedBar","canvas":{"width":800,"height":500},
    "seriesData":[["", "A", "B"], ["S1", -2, -4]],
    "annotations":{"differenceArrows":{"k":{"start":0,"end":1}}}})"),
                   50, 20, 700, 400, -10, 0);
  const auto all = draw(doc.laid, doc.inputs(), flags::Switches{false, false});
  ASSERT_EQ(all.size(), 1u);
  const auto& c = std::get<grip::DifferenceConnector>(all[0].grips[2].kind);
  EXPECT_TRUE(c.below);
  EXPECT_GT(c.level, std::max(c.p1, c.p2));

  // An axis whose minimum equals its maximum has no scale to place values on, so neither the arrow
  // nor the level line is drawn and no drop targets are offered.
  const Loaded flat(plv_json::must_parse(R"({"chartType":"stackedBar","canvas":{"width":800,"height":500},
    "seriesData":[["", "A", "B"], ["S1", 1, 1]],
    "annotations":{"differenceArrows":{"k":{"start":0,"end":1}},"levelLines":{"l":{"value":1}}}})"),
                    50, 20, 700, 400, 1, 1);
  EXPECT_TRUE(draw(flat.laid, flat.inputs(), flags::Switches{false, false}).empty());
  EXPECT_TRUE(anchors(flat.laid, flat.inputs(), flags::Switches{false, false}).arrow_targets.empty());
}

// Feeds extreme sizes, indices and offsets through drawing and anchoring under both switch
// settings. What is pinned is that the calls return, draw something and offer a sane number of
// targets, not where things land.
TEST(AnnotationsDraw, HostileArrowCollectionsFinish) {
  Value doc = plv_json::must_parse(R"({"chartType":"clusteredBar","canvas":{"width":0,"height":0},
    "seriesData":[["", "A", "B"], ["S1", 1e308, -1e308], ["S2", 0, 0]]})");
  Value& arrows = doc["annotations"];
  // Two hundred arrows of three sorts. Category index 2 turns up too, one past the two categories,
  // and the level arrows refer to line "l", which is added after the loop.
  for (int i = 0; i < 200; ++i) {
    const std::string k = std::to_string(i);
    arrows["differenceArrows"][k] = {{"start", i % 3}, {"end", (i * 7) % 3}, {"startSeries", -i},
                                     {"endSeries", 1e300}, {"horizontalYOffset", 1e308}};
    arrows["cagrs"][k] = {{"start", 0}, {"end", 1}, {"startYOffset", -1e308}};
    arrows["levelArrows"][k] = {{"anchorPoints", plv_json::must_parse(R"([{"columnIndex":0,"seriesIndex":1e300},
      {"kind":"levelLine","lineId":"l"}])")}};
  }
  arrows["levelLines"]["l"] = {{"value", 1e308}, {"labelPositionIndex", 1e300}};
  // The span from -1e308 to 1e308 exceeds the largest double (about 1.8e308), so max - min is
  // infinite, over a plot without any area.
  const Loaded l(doc, 0, 0, 0, 0, -1e308, 1e308);
  for (const flags::Switches sw : {flags::Switches{false, false}, flags::Switches{true, true}}) {
    const auto all = draw(l.laid, l.inputs(), sw);
    EXPECT_FALSE(all.empty());
    const Anchors a = anchors(l.laid, l.inputs(), sw);
    // Two categories by two clustered series give four bars to aim at, however many arrows the
    // document holds.
    EXPECT_EQ(a.arrow_targets.size(), 4u);
  }
}

}  // namespace annotations_geo_test
}  // namespace plv_pptx_engine::annotations

namespace plv_pptx_engine::annotations {
namespace annotations_geo_test {

// Values cycle through -3..3 in A and -2..2 in B, so zeros and both signs occur in the stacks and
// the sums stay well inside the -300..300 axis.
TEST(AnnotationsAnchors, ManySeriesGiveTheSameStackEnds) {
  // 100 series of small integers: the per-column running sums used for wide
  // grids must agree with the per-point stack ends.
  Value doc = plv_json::must_parse(R"({"chartType":"stackedBar","canvas":{"width":800,"height":500}})");
  Value grid = Value::array();
  grid.push_back(plv_json::must_parse(R"(["", "A", "B"])"));
  for (int s = 0; s < 100; ++s) {
    grid.push_back(Value::array({"S" + std::to_string(s), (s % 7) - 3, (s % 5) - 2}));
  }
  doc["seriesData"] = grid;
  const Loaded l(doc, 50, 20, 700, 400, -300, 300);
  const Anchors a = anchors(l.laid, l.inputs(), flags::Switches{false, false});
  const bar::Inputs l_in = l.inputs();
  const auto g = geo(l.laid, l_in, flags::Switches{false, false});
  // Two columns by 100 series: points with the value zero have a target as well.
  ASSERT_EQ(a.level_targets.size(), 200u);
  for (const auto& [ref, point] : a.level_targets) {
    const auto& p = std::get<LevelRef::Point>(ref.ref);
    Value anchor = Value::object();
    anchor["columnIndex"] = p.column;
    anchor["seriesIndex"] = p.series;
    // The reference result comes from level_anchor, asked for one point at a time through the same
    // JSON form a document would use.
    const auto want = level_anchor(*g, anchor);
    ASSERT_TRUE(want);
    EXPECT_DOUBLE_EQ(point.second, want->across) << p.column << " " << p.series;
  }
  // On a stacked chart difference arrows attach to whole columns, hence one entry per column and
  // not one per point.
  ASSERT_EQ(a.arrow_points.size(), 2u);
  EXPECT_TRUE(a.arrow_points[0]);
}

}  // namespace annotations_geo_test
}  // namespace plv_pptx_engine::annotations
