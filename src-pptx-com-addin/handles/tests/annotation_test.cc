/*
 * Checks the drags for chart annotations: offsets kept within pixel ranges, arrow ends that jump
 * to the nearest anchor, and labels or spines that snap to listed positions. The usual pattern is
 * to build a drag with its press position, call on_move with pointer positions, then compare the
 * state and the writes from on_up. Several tests set public fields directly to reach a state
 * without a pointer move.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plv_pptx_handles/annotation.h"

namespace annotation_test {

using namespace plv_pptx_handles;
using namespace plv_pptx_handles::annotation;

// The range is asymmetric and mirrored between the orientations. A vertical chart allows 50 px
// towards larger coordinates, a horizontal one 50 px towards smaller ones, and the far side ends
// 10 px from the chart's edge: 10 - 100 = -90 and 590 - 400 = 190.
TEST(OffsetDrag, CagrEndRanges) {
  // Vertical chart, anchor at y 100: positions 10 to 150.
  auto v = OffsetDrag::cagr_end("c1", true, false, 100, 600, 0, 100);
  EXPECT_EQ(v.path, "annotations.cagrs.c1.endYOffset");
  v.on_move(-500);
  EXPECT_EQ(v.offset, -90);
  v.on_move(500);
  EXPECT_EQ(v.offset, 50);
  EXPECT_EQ(v.on_up(), Writes{Write::number("annotations.cagrs.c1.endYOffset", 50)});
  // Horizontal chart 600 wide, anchor at x 400: offsets -50 to +190.
  auto h = OffsetDrag::cagr_end("c1", false, true, 400, 600, 0, 400);
  EXPECT_EQ(h.path, "annotations.cagrs.c1.startYOffset");
  h.on_move(0);
  EXPECT_EQ(h.offset, -50);
  h.on_move(1000);
  EXPECT_EQ(h.offset, 190);
}

TEST(OffsetDrag, CagrReadoutFromThePress) {
  struct {
    double offset;
    // Halves round upwards, so -12.5 gives floor(-12) = -12 while 12.5 gives 13. A value that
    // rounds to zero has no sign.
    const char* text;
  } cases[] = {{-12.5, "Offset -12 px"}, {12.5, "Offset +13 px"}, {0.4, "Offset 0 px"}, {12, "Offset +12 px"}};
  for (const auto& c : cases) {
    auto d = OffsetDrag::cagr_end("k", true, false, 100, 600, c.offset, 0);
    EXPECT_EQ(d.readout(), c.text);
  }
  auto unmoved = OffsetDrag::cagr_end("k", true, false, 100, 600, 4, 0);
  EXPECT_TRUE(unmoved.on_up().empty());
}

// The connector stays 10 px away from the chart's edges and from the nearer of the two values at
// 120 and 80. That gives 10 to 70 on one side, and 130 to limit - 10 on the other.
TEST(OffsetDrag, DifferenceConnectorRanges) {
  struct {
    bool horizontal, smaller;
    double limit, lo, hi;
  } cases[] = {
      {false, false, 400, 10, 70},    // vertical, larger-values side
      {false, true, 400, 130, 390},   // vertical, smaller-values side
      {true, false, 600, 130, 590},   // horizontal, larger-values side
      {true, true, 600, 10, 70},
  };
  for (const auto& c : cases) {
    auto d = OffsetDrag::difference_connector("d", {0, 120, 80, c.smaller}, c.horizontal, c.limit, 0, 0);
    EXPECT_EQ(d.lo, c.lo);
    EXPECT_EQ(d.hi, c.hi);
    EXPECT_FALSE(d.readout());
    EXPECT_EQ(d.path, "annotations.differenceArrows.d.horizontalYOffset");
  }
  // An empty range leaves the lower bound.
  auto empty = OffsetDrag::difference_connector("d", {0, 395, 390, true}, false, 400, 0, 0);
  empty.on_move(200);
  EXPECT_EQ(empty.offset, 405);
}

TEST(CagrBothDrag, FirstEndAtItsBoundStopsBoth) {
  // Vertical: the start may reach 150 (anchor 100 + 50), the end 250.
  CagrBothDrag d("c", false, 100, 200, 600, 0, 0, 300);
  EXPECT_EQ(d.readout(), "Moved 0 px");
  // The pointer asks for 400 - 300 = 100, but the start end has only 50 left, and both ends must
  // move by the same amount.
  d.on_move(400);
  EXPECT_EQ(d.shift, 50);
  EXPECT_EQ(d.readout(), "Moved +50 px");
  EXPECT_EQ(d.on_up(), (Writes{Write::number("annotations.cagrs.c.startYOffset", 50),
                               Write::number("annotations.cagrs.c.endYOffset", 50)}));
  d.on_move(0);
  // The start allows 10 - 100 = -90 and the end 10 - 200 = -190, so the tighter limit applies.
  EXPECT_EQ(d.shift, -90);  // the start reaches 10 first
  // The shift is measured from the press at 300, not added up, so returning there cancels the
  // drag.
  d.on_move(300);
  EXPECT_TRUE(d.on_up().empty());
}

TEST(ArrowEndDrag, NearestAnchorAndSeriesOnlyWrite) {
  std::vector<ColumnAnchor> anchors = {{{0, std::nullopt}, 50, 0}, {{1, std::nullopt}, 150, 0}, {{1, 2}, 150, 0}};
  ArrowEndDrag d(false, "a", 0, {ArrowEnd{1, std::nullopt}, ArrowEnd{0, std::nullopt}}, anchors, false);
  // Both anchors of column 1 are 10 px away. The first has no series and equals the current end,
  // so nothing changes.
  EXPECT_FALSE(d.on_move(140, 0));  // the first of equally near anchors
  d.ends[0] = {1, 2};
  // The column is the same as at the start, so only the series is written.
  EXPECT_EQ(d.on_up(), Writes{Write::number("annotations.cagrs.a.startSeries", 2)});
  ArrowEndDrag diff(true, "a", 1, {ArrowEnd{1, 2}, ArrowEnd{0, 3}}, anchors, false);
  EXPECT_TRUE(diff.on_move(160, 999));
  // The new anchor has no series, so the old series 3 must be cleared with null or it would stay
  // beside the new column.
  EXPECT_EQ(diff.on_up(), (Writes{Write::number("annotations.differenceArrows.a.end", 1),
                                  Write::null("annotations.differenceArrows.a.endSeries")}));
  ArrowEndDrag none(false, "a", 0, {}, {}, true);
  EXPECT_FALSE(none.on_move(1, 1));
}

TEST(SnapDrag, ClosestPositions) {
  const auto spine = spine_positions({0, 50, 100, 150, 200});
  struct {
    double c;
    // The cases sit 1 px on either side of the halfway points 25 and 175.
    std::size_t index;
  } cases[] = {{176, 4}, {24, 0}, {120, 2}, {174, 3}, {26, 1}};
  for (const auto& c : cases) EXPECT_EQ(closest_position(spine, c.c), c.index) << c.c;
  const auto two = spine_positions({0, 100});
  EXPECT_EQ(closest_position(two, 49), 0u);
  EXPECT_EQ(closest_position(two, 51), 1u);
  EXPECT_FALSE(closest_position({}, 1));
  EXPECT_EQ(spine_positions({5})[0].kind, SnapKind::before);

  auto label = SnapDrag::difference_label("d", std::nullopt, 100, 160);
  // An assert, because the next line indexes the list and must not run on a shorter one.
  ASSERT_EQ(label.positions.size(), 7u);
  EXPECT_EQ(label.positions[3].value, 130);
  // Seven positions with 130 in the middle fit steps of 10, which puts 115 midway between 110 and
  // 120; the lower index is expected.
  EXPECT_TRUE(label.on_move(115));
  EXPECT_EQ(label.current, 1u);
  EXPECT_EQ(label.on_up(), Writes{Write::number("annotations.differenceArrows.d.labelPositionIndex", 1)});

  auto s = SnapDrag::spine("L", spine, 2);
  EXPECT_FALSE(s.on_move(110));
  EXPECT_TRUE(s.on_up().empty());
  EXPECT_TRUE(s.on_move(190));
  EXPECT_EQ(s.on_up(), Writes{Write::number("annotations.levelArrows.L.verticalLinePositionIndex", 4)});
}

// An arrow end can sit on a column point or on a level line, and the two use different keys.
// Switching kind must therefore clear the keys of the old kind with null as well as set the new
// ones.
TEST(LevelAnchorDrag, NeverTheOtherEndsAnchor) {
  const LevelEnd a = LevelPoint{0, 0}, b = LevelPoint{1, 0};
  const LevelEnd line = LevelLinePosition{"L1", 2};
  std::vector<LevelAnchor> anchors = {{a, 0, 0}, {b, 100, 0}, {line, 50, 200}};
  LevelAnchorDrag d("k", 0, {a, b}, anchors);
  ASSERT_EQ(d.candidates.size(), 2u);
  EXPECT_FALSE(d.on_move(95, 0));  // b is not offered: a stays nearest
  // The line's anchor at (50, 200) is about 14 px away, a about 199 px.
  EXPECT_TRUE(d.on_move(60, 190));
  EXPECT_EQ(d.on_up(), (Writes{
                           Write::text("annotations.levelArrows.k.anchorPoints.0.kind", "levelLine"),
                           Write::text("annotations.levelArrows.k.anchorPoints.0.lineId", "L1"),
                           Write::number("annotations.levelArrows.k.anchorPoints.0.positionIndex", 2),
                           Write::text("annotations.levelArrows.k.anchorPoints.0.type", "levelLine"),
                           Write::null("annotations.levelArrows.k.anchorPoints.0.columnIndex"),
                           Write::null("annotations.levelArrows.k.anchorPoints.0.seriesIndex"),
                       }));
  // Dragging end 1 leaves out a, the anchor of end 0, so b is available this time.
  LevelAnchorDrag back("k", 1, {a, line}, anchors);
  back.on_move(100, 0);
  EXPECT_EQ(back.on_up(), (Writes{
                              Write::null("annotations.levelArrows.k.anchorPoints.1.kind"),
                              Write::null("annotations.levelArrows.k.anchorPoints.1.lineId"),
                              Write::null("annotations.levelArrows.k.anchorPoints.1.positionIndex"),
                              Write::null("annotations.levelArrows.k.anchorPoints.1.type"),
                              Write::number("annotations.levelArrows.k.anchorPoints.1.columnIndex", 1),
                              Write::number("annotations.levelArrows.k.anchorPoints.1.seriesIndex", 0),
                          }));
}

}  // namespace annotation_test
