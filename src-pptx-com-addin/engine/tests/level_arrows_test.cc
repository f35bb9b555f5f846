/*
 * Checks level arrows from their values to the drawn shapes and the room they reserve beside the
 * plot. Most tests start from one small data set, patch annotations into it and load it with a
 * fixed plot size and value range. Anchors are turned into values first; arrows with enough valid
 * anchors are then drawn, and those that lie close together at one position are moved apart
 * sideways. The lane and band helpers are pure arithmetic and are tested with plain numbers.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "annotations_fixture.h"
#include "plv_pptx_engine/annotations/draw.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/level_arrows/level_arrows.h"

namespace plv_pptx_engine::level_arrows {
namespace level_arrows_test {

using plv_json::Value;
using testing_ann::Loaded;

// Column A holds 3, -2 and 4, column B -1, -1 and 0, so the signs are mixed in one column and
// there is nothing positive in the other.
Value chart(const char* type, const char* extra = "{}") {
  Value doc = plv_json::must_parse(R"({"canvas":{"width":800,"height":500},
    "seriesData":[["", "A", "B"], ["S1", 3, -1], ["S2", -2, -1], ["S3", 4, 0]]})");
  doc["chartType"] = type;
  // Merged last, so `extra` can add annotations and would also win over the keys set before it.
  doc.merge_patch(plv_json::must_parse(extra));
  return doc;
}

TEST(LevelArrowsValues, CumulativeAndColumnTotals) {
  const Loaded stacked(chart("stackedBar"), 50, 20, 700, 400, -5, 10);
  // The pair is the series' own value and the end of its stack: 4, and 3 + 4 = 7. The -2 between
  // them does not count, because negative values stack separately.
  EXPECT_EQ(cumulative(stacked.laid.chart, 0, 2), (std::pair<double, double>{4, 7}));
  EXPECT_EQ(cumulative(stacked.laid.chart, 0, 1), (std::pair<double, double>{-2, -2}));
  // There are three series, so index 3 gives no value.
  EXPECT_FALSE(cumulative(stacked.laid.chart, 0, 3));
  const Value total = plv_json::must_parse(R"({"columnIndex":0})");
  // An anchor without a series index stands for the column total. In column A that is the positive
  // stack, 7, not the net sum of 5; column B has no positive value and gives its negative stack,
  // -2.
  EXPECT_EQ(anchor_values(stacked.laid.chart, total, 0, 1), (std::pair<double, double>{7, 7}));
  EXPECT_EQ(anchor_values(stacked.laid.chart, plv_json::must_parse(R"({"columnIndex":1})"), 0, 1),
            (std::pair<double, double>{-2, -2}));

  const Loaded percent(chart("stackedBar100"), 50, 20, 700, 400, 0, 100);
  EXPECT_EQ(anchor_values(percent.laid.chart, total, 0, 1), (std::pair<double, double>{100, 100}));
  const auto c = cumulative(percent.laid.chart, 0, 1);
  // Shares are taken of the absolute values, 3 + 2 + 4 = 9. The -2 therefore becomes a positive
  // 22.2 and ends on top of the first series at 55.6.
  EXPECT_DOUBLE_EQ(c->first, 2.0 / 9 * 100);
  EXPECT_DOUBLE_EQ(c->second, 2.0 / 9 * 100 + 3.0 / 9 * 100);

  const Loaded clustered(chart("clusteredBar"), 50, 20, 700, 400, -5, 10);
  // Clustered bars do not stack, so the end is the value itself.
  EXPECT_EQ(cumulative(clustered.laid.chart, 0, 2), (std::pair<double, double>{4, 4}));
}

TEST(LevelArrowsValues, LevelLineAnchors) {
  const Loaded doc(chart("stackedBar", R"({"annotations":{"levelLines":{
    "on":{"value":12},"off":{"value":3,"visible":false},"bad":{"value":"3"}}}})"),
                   50, 20, 700, 400, 0, 10);
  auto line = [](const char* id) {
    Value a = plv_json::must_parse(R"({"kind":"levelLine"})");
    a["lineId"] = id;
    return a;
  };
  // The first number keeps the line's value of 12, while the second is held to the upper end of
  // the range, 10.
  EXPECT_EQ(anchor_values(doc.laid.chart, line("on"), 0, 10), (std::pair<double, double>{12, 10}));
  EXPECT_FALSE(anchor_values(doc.laid.chart, line("off"), 0, 10));
  EXPECT_FALSE(anchor_values(doc.laid.chart, line("bad"), 0, 10));
  EXPECT_FALSE(anchor_values(doc.laid.chart, line("missing"), 0, 10));
  // A line that does not exist still makes a valid anchor, although it yields no values. Callers
  // therefore have to handle both outcomes. A column index, in contrast, must lie within the two
  // columns, so -1 and 2 are refused.
  EXPECT_TRUE(valid_anchor(doc.laid.chart, line("missing")));
  EXPECT_FALSE(valid_anchor(doc.laid.chart, plv_json::must_parse(R"({"columnIndex":-1})")));
  EXPECT_FALSE(valid_anchor(doc.laid.chart, plv_json::must_parse(R"({"columnIndex":2})")));
}

TEST(LevelArrowsLanes, NeighboursSpreadFiftyFiveApart) {
  const Value two_arrows = plv_json::must_parse(R"({"annotations":{"levelArrows":{
    "a":{"anchorPoints":[{"columnIndex":0,"seriesIndex":0},{"columnIndex":0,"seriesIndex":2}],
         "verticalLinePositionIndex":2},
    "b":{"anchorPoints":[{"columnIndex":1,"seriesIndex":0},{"columnIndex":1,"seriesIndex":2}],
         "verticalLinePositionIndex":2}}}})");
  // Plot 400 px tall over -5..10: S1 at 3 vs S3 stack end 7 (column A) and
  // -1 vs -2 (column B); spans 160..266.7 and 320..346.7 px from the top lie
  // more than 60 px apart, so no spreading at the shared position.
  const Loaded doc(chart("stackedBar", plv_json::dump(two_arrows).c_str()), 50, 20, 700, 400, -5, 10);
  const bar::Inputs doc_in = doc.inputs();
  const auto g = annotations::geo(doc.laid, doc_in, flags::Switches{false, false});
  ASSERT_TRUE(g);
  const auto drawn = annotations::level_arrows(*g);
  ASSERT_EQ(drawn.size(), 2u);
  const auto spine_of = [](const annotations::Drawn& d) {
    // The first two grips belong to the arrow's ends; the third sits on its vertical line.
    return d.grips.at(2).x;
  };
  const std::vector<double> positions = g->positions();
  EXPECT_DOUBLE_EQ(spine_of(drawn[0]), spine_of(drawn[1]));

  // The spans are 50 px apart and count as neighbours, so they move 27.5 px to either side of the
  // shared position. With 70 px between them, in the next call, both stay put.
  EXPECT_EQ(lane_offsets({{100, 150}, {200, 250}}), (std::vector<double>{-27.5, 27.5}));
  EXPECT_EQ(lane_offsets({{100, 150}, {220, 250}}), (std::vector<double>{0, 0}));
  // Neighbours are found by vertical order, but offsets come back in the order of the input. The
  // span at 320 is 70 px below the one ending at 250, so it stays at 0.
  EXPECT_EQ(lane_offsets({{320, 330}, {100, 150}, {200, 250}}),
            (std::vector<double>{0, -27.5, 27.5}));
  // Being neighbours carries on through a chain: 300 is far from the first span but 50 px from the
  // middle one. All three form one group, spread over -55, 0 and 55 from top to bottom.
  EXPECT_EQ(lane_offsets({{300, 310}, {100, 150}, {200, 250}}),
            (std::vector<double>{55, -55, 0}));
}

TEST(LevelArrowsDraw, ElementsGripsAndUnusableArrows) {
  // In "a" the invalid middle anchor is dropped and the two left are enough to draw. In "b" column
  // 5 does not exist, which leaves a single anchor and no arrow.
  const Value arrows = plv_json::must_parse(R"({"annotations":{"levelArrows":{
    "a":{"anchorPoints":[{"columnIndex":0},{"columnIndex":-1},{"columnIndex":1}],
         "verticalLinePositionIndex":99},
    "b":{"anchorPoints":[{"columnIndex":0},{"columnIndex":5}]},
    "c":{"anchorPoints":[{"columnIndex":0},{"columnIndex":1}],"verticalLinePositionIndex":-3}}}})");
  const Loaded doc(chart("stackedBar", plv_json::dump(arrows).c_str()), 50, 20, 700, 400, -5, 10);
  const bar::Inputs doc_in = doc.inputs();
  const auto g = annotations::geo(doc.laid, doc_in, flags::Switches{false, false});
  const auto drawn = annotations::level_arrows(*g);
  ASSERT_EQ(drawn.size(), 2u);  // "b" has one valid anchor only
  EXPECT_EQ(drawn[0].key, "a");
  EXPECT_EQ(drawn[1].key, "c");
  const std::vector<double> positions = g->positions();
  // Two columns give five positions, index 0 to 4. The indexes 99 and -3 above are pulled to those
  // ends instead of making the arrow unusable.
  ASSERT_EQ(positions.size(), 5u);
  std::vector<std::string> ids;
  for (const auto& e : drawn[0].elements) ids.push_back(e.id);
  EXPECT_EQ(ids.front(), "annotation-a-level1");
  EXPECT_NE(std::find(ids.begin(), ids.end(), "annotation-a-line"), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), "annotation-a-head"), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), "annotation-a-pill"), ids.end());
  ASSERT_EQ(drawn[0].grips.size(), 3u);
  // `get_if` gives null when the grip is of another kind, so the assertion has to come before the
  // pointer is used.
  const auto* spine = std::get_if<annotations::grip::LevelSpine>(&drawn[0].grips[2].kind);
  ASSERT_TRUE(spine);
  EXPECT_EQ(spine->position_index, 4u);  // beyond the last: the last
  const auto* first = std::get_if<annotations::grip::LevelAnchor>(&drawn[0].grips[0].kind);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->first);
  EXPECT_EQ(std::get<annotations::grip::LevelSpine>(drawn[1].grips[2].kind).position_index, 0u);
  // Arms start beside the bar and carry the straight hover outline.
  const auto& arm = drawn[0].elements.front();
  EXPECT_EQ(arm.dash, (std::vector<double>{5.714285714285714, 4.285714285714286}));
  ASSERT_TRUE(arm.hover_path);
}

TEST(LevelArrowsEdges, OnlyFirstAndLastPositionsReserve) {
  // No position index is given, and the checks below show that such an arrow reserves room on the
  // right, as one at the last position does.
  const char* arrows = R"({"annotations":{"levelArrows":{
    "a":{"anchorPoints":[{"columnIndex":0},{"columnIndex":1}]}}}})";
  const Loaded doc(chart("stackedBar", arrows), 50, 20, 700, 400, -5, 10);
  const bar::Stack empty;
  const bar::Inputs in = doc.inputs();
  // Not asked for yet: nothing.
  EXPECT_EQ(edges_at(in, EdgeFrame{false, 420, 20}, empty, empty), plv_pptx_scene::Edges{});
  const plv_pptx_scene::Edges e = edges_at(in, EdgeFrame{true, 420, 20}, empty, empty);
  EXPECT_EQ(e.left, 0);
  EXPECT_GT(e.right, 0);
  // Reserved room is a whole number of pixels.
  EXPECT_EQ(e.right, std::trunc(e.right));

  // Position 2 of 0 to 4 lies inside the plot, so nothing is reserved at either side. An area
  // chart with the first arrow reserves nothing either.
  const Loaded inner(chart("stackedBar", R"({"annotations":{"levelArrows":{
    "a":{"anchorPoints":[{"columnIndex":0},{"columnIndex":1}],"verticalLinePositionIndex":2}}}})"),
                     50, 20, 700, 400, -5, 10);
  EXPECT_EQ(edges_at(inner.inputs(), EdgeFrame{true, 420, 20}, empty, empty),
            plv_pptx_scene::Edges{});
  const Loaded area(chart("stackedArea", arrows), 50, 20, 700, 400, -5, 10);
  EXPECT_EQ(edges_at(area.inputs(), EdgeFrame{true, 420, 20}, empty, empty),
            plv_pptx_scene::Edges{});
}

TEST(LevelArrowsBand, PaddedSlots) {
  // Four slots between 0 and 430 with 0.3 of a step as padding. Each band is 0.7 x 100 = 70 wide;
  // the starts are 30, 130, 230 and 330, and the last band ends at 400, which leaves the same 30
  // at both ends.
  const auto [starts, width] = padded_band(4, 0, 430, 0.3);
  // step = 430 / 4.3 = 100; first = (430 - 3.7 x 100) / 2 = 30.
  ASSERT_EQ(starts.size(), 4u);
  // The tolerance is needed because 0.3 and 4.3 have no exact double.
  EXPECT_NEAR(starts[0], 30, 1e-9);
  EXPECT_NEAR(starts[3], 330, 1e-9);
  EXPECT_NEAR(width, 70, 1e-9);
}

}  // namespace level_arrows_test
}  // namespace plv_pptx_engine::level_arrows
