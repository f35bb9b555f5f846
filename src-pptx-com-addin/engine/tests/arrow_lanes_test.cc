/*
 * Tests how arrows on a chart are kept apart. Hand-built bars and arrow requests go into the
 * placing functions, and the checks read back order, lift, lane and label position. lift_needed
 * measures one conflict in pixels; place_arrows settles difference arrows and CAGR arrows
 * together; place_level_arrows and levels_in_order shift level arrows sideways off their spine.
 * Coordinates are canvas pixels with y growing downwards, so a negative lift moves an arrow up.
 */
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/arrow_geometry/lanes.h"

namespace plv_pptx_engine::arrow_geometry {
namespace arrow_lanes_test {

// The column is 40 px wide with mid at its centre. Tops and bottoms are passed as y positions,
// independent of v, whose sign decides whether a difference arrow goes above or below.
Bar column(std::int64_t category, double x0, double top, double bottom, double v) {
  Bar b;
  b.category = category;
  b.x0 = x0;
  b.x1 = x0 + 40;
  b.mid = x0 + 20;
  b.top = top;
  b.bottom = bottom;
  b.value = v;
  return b;
}

// Leaves bar_offset unset, so the arrow is free to be lifted. Tests that want a pinned one set the
// offset afterwards.
DiffEntry entry(std::string key, std::size_t from, std::size_t to) {
  DiffEntry e;
  e.key = std::move(key);
  e.input.start_column = from;
  e.input.end_column = to;
  e.input.label_along = 40;
  e.input.label_across = 16;
  return e;
}

// Equal tops put difference arrows over these columns at the same height, so arrows with shared
// spans are sure to collide.
Ctx three_columns() {
  Ctx ctx;
  ctx.top = 0;
  ctx.bottom = 500;
  ctx.lane_margin = 125;
  ctx.pair_margin = 200;
  ctx.bars = {column(0, 100, 300, 400, 5), column(1, 200, 300, 400, 5),
              column(2, 300, 300, 400, 5)};
  return ctx;
}

TEST(ArrowLanesLift, LabelsAndSegmentsAgainstLabels) {
  At a;
  a.side = Side::Above;
  a.label = plv_pptx_scene::Rect{0, 100, 40, 16};
  a.line_width = 2;
  Shape b;
  b.label = plv_pptx_scene::Rect{10, 108, 40, 16};
  // Labels overlap by 8 px: 4 px of gap more.
  EXPECT_DOUBLE_EQ(lift_needed(a, b, true, 4), 4 + (116 - 108));
  // Moved to x 100, b's label starts right of a's, which ends at x 40, so equal heights no longer
  // matter.
  b.label = plv_pptx_scene::Rect{100, 100, 40, 16};
  EXPECT_EQ(lift_needed(a, b, true, 4), 0);
  // A segment of a through b's label counts unless only labels are compared.
  a.segments = {Segment{90, 110, 150, 110}};
  // The segment's lower edge counts, not its centre: y 110 plus half the 2 px line is 111, which
  // is 11 px below the label's top at 100, and the 4 px gap makes 15.
  EXPECT_DOUBLE_EQ(lift_needed(a, b, false, 4), 4 + 1 + (110 - 100));
  EXPECT_EQ(lift_needed(a, b, true, 4), 0);
  // Any positive need is at least 1.
  b.label = plv_pptx_scene::Rect{10, 115.9, 40, 16};
  a.segments.clear();
  // The overlap is 116 - 115.9 = 0.1 px with no gap asked, and the result is raised to 1.
  EXPECT_DOUBLE_EQ(lift_needed(a, b, true, 0), 1);
}

// The entries go in as b, a and come out as a, b: with equal spans the key decides, not the input
// order. The first keeps its place and the second rises until its label ends 4 px above the
// other's top.
TEST(ArrowLanesPlace, EqualSpansLiftTheLaterKeyClearOfTheFirst) {
  const Ctx ctx = three_columns();
  const Placed placed = place_arrows(ctx, {entry("b", 0, 1), entry("a", 0, 1)}, {});
  ASSERT_EQ(placed.differences.size(), 2u);
  EXPECT_EQ(placed.differences[0].first, "a");
  EXPECT_EQ(placed.differences[0].second.offsets.lift, 0);
  const PlacedDiff& b = placed.differences[1].second;
  EXPECT_EQ(placed.differences[1].first, "b");
  EXPECT_LT(b.offsets.lift, 0);
  EXPECT_DOUBLE_EQ(b.label.y + b.label.h + 4, placed.differences[0].second.label.y);
  EXPECT_FALSE(b.overlaps);
}

TEST(ArrowLanesPlace, PinnedArrowsGoFirstAndStay) {
  const Ctx ctx = three_columns();
  DiffEntry pinned = entry("z", 0, 1);
  // A manual offset is what pins an arrow. It puts "z" ahead of "a" despite the later key, and "a"
  // has to do the lifting.
  pinned.input.bar_offset = -3;
  const Placed placed = place_arrows(ctx, {entry("a", 0, 1), pinned}, {});
  ASSERT_EQ(placed.differences.size(), 2u);
  EXPECT_EQ(placed.differences[0].first, "z");
  EXPECT_TRUE(placed.differences[0].second.pinned);
  EXPECT_EQ(placed.differences[0].second.lifts, 0u);
  EXPECT_GT(placed.differences[1].second.lifts, 0u);
}

TEST(ArrowLanesPlace, AboveAndBelowNeverMeet) {
  Ctx ctx = three_columns();
  // Negative values send the second arrow below its bars, so neither arrow has to give way.
  ctx.bars.push_back(column(3, 400, 400, 450, -5));
  ctx.bars.push_back(column(4, 500, 400, 450, -5));
  const Placed placed = place_arrows(ctx, {entry("a", 0, 1), entry("b", 3, 4)}, {});
  ASSERT_EQ(placed.differences.size(), 2u);
  EXPECT_EQ(placed.differences[0].second.lifts, 0u);
  EXPECT_EQ(placed.differences[1].second.lifts, 0u);
  EXPECT_EQ(placed.differences[1].second.side, Side::Below);
}

TEST(ArrowLanesPlace, CagrSlidesItsLabelBeforeLifting) {
  Ctx ctx = three_columns();
  ctx.bars.push_back(column(3, 400, 300, 400, 5));
  // A difference label sits at the CAGR's middle; 0.42 and 0.58 still meet
  // it, 0.34 is the first free spot.
  DiffEntry d = entry("d", 1, 2);
  // The CAGR runs between the column centres 120 and 420, and the difference label covers about x
  // 250 to 290. At 0.42 the 30 px label spans 231 to 261 and still meets it; at 0.34 it spans 207
  // to 237 and is clear.
  CagrEntry c;
  c.key = "c";
  c.input.start_column = 0;
  c.input.end_column = 3;
  c.input.label_along = 30;
  c.input.label_across = 16;
  const Placed placed = place_arrows(ctx, {d}, {c});
  ASSERT_EQ(placed.cagrs.size(), 1u);
  const PlacedCagr& p = placed.cagrs[0].second;
  EXPECT_EQ(p.lifts, 0u);
  EXPECT_DOUBLE_EQ(p.label_at, 0.34);
}

TEST(ArrowLevelPlace, SearchOrderAndLanes) {
  Ctx ctx;
  // A fixed label right of the spine at +2 and at 0 blocks both; -2 is free.
  LevelInput l;
  l.key = "a";
  l.spine = 100;
  l.start_level = 100;
  l.end_level = 200;
  l.label_along = 10;
  l.label_across = 10;
  l.side = 2;
  // Direction 2 lets the arrow move to either side, 1 keeps it to the right and 0 to the left.
  l.direction = 2;
  LevelObstacles obs;
  obs.labels = {plv_pptx_scene::Rect{102.5, 140, 10, 20}};
  auto placed = place_level_arrows(ctx, {l}, obs);
  ASSERT_EQ(placed.size(), 1u);
  // Padded by 4 px, the label meets the obstacle from 0 to +20 and down to
  // -6; trying +2, -2, +4, -4, ... finds -8 first.
  EXPECT_EQ(placed[0].second.offset, -8);
  EXPECT_EQ(placed[0].second.lane, 1u);

  // Three arrows pushed out of the same spot: two right, one left.
  LevelInput r1 = l;
  r1.key = "r1";
  r1.direction = 1;
  LevelInput r2 = r1;
  r2.key = "r2";
  LevelInput left = l;
  left.key = "x";
  left.direction = 0;
  // Lanes are numbered per side: r1 and r2 take lanes 1 and 2 on the right, while x starts again
  // at 1 on the left. The second part of the result counts arrows that found no room.
  const auto run = levels_in_order(ctx.bars, {r1, r2, left}, obs);
  ASSERT_EQ(run.first.size(), 3u);
  EXPECT_EQ(run.first[0].second.lane, 1u);
  EXPECT_EQ(run.first[1].second.lane, 2u);
  EXPECT_EQ(run.first[2].second.lane, 1u);
  EXPECT_EQ(run.second, 0u);
}

TEST(ArrowLevelPlace, NoRoomKeepsTheSpine) {
  Ctx ctx;
  LevelInput l;
  l.key = "a";
  l.spine = 100;
  l.start_level = 0;
  l.end_level = 100;
  l.label_along = 10;
  l.label_across = 10;
  l.direction = 1;
  LevelObstacles obs;
  // The obstacle covers x 0 to 1000, so no shift to the right frees the label. The arrow then
  // stays at offset 0 in lane 0 and is counted as unplaced instead of being dropped.
  obs.labels = {plv_pptx_scene::Rect{0, 0, 1000, 200}};
  const auto run = levels_in_order(ctx.bars, {l}, obs);
  EXPECT_EQ(run.second, 1u);
  EXPECT_EQ(run.first[0].second.offset, 0);
  EXPECT_EQ(run.first[0].second.lane, 0u);
}

TEST(ArrowLevelPlace, LevelLinePiecesStopBeforeLabels) {
  Ctx ctx;
  Bar b = column(0, 100, 100, 200, 5);
  b.total_box = plv_pptx_scene::Rect{130, 40, 40, 20};
  ctx.bars = {b};
  // The line at y 50 crosses the total box, which spans x 130 to 170 and y 40 to 60. It is cut 2
  // px before and after the box, at 128 and 172.
  const auto pieces = level_line_segments(ctx, 0, 300, 50);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], (std::pair<double, double>{0, 128}));
  EXPECT_EQ(pieces[1], (std::pair<double, double>{172, 300}));
  // A piece shorter than 3 px is left out.
  EXPECT_EQ(level_line_segments(ctx, 126, 300, 50).size(), 1u);
  // At y 10 the line passes above the box and stays in one piece.
  EXPECT_EQ(level_line_segments(ctx, 0, 300, 10).size(), 1u);
}

}  // namespace arrow_lanes_test
}  // namespace plv_pptx_engine::arrow_geometry
