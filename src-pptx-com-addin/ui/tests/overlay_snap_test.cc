// Snapping of frame moves and resizes, guide dashes, and the grip arithmetic
// of corner resizes.
#include "plv_pptx_ui/overlay/snap.h"

#include <gtest/gtest.h>

#include <limits>

#include "plv_pptx_ui/overlay/resize.h"

namespace overlay_snap_test {

namespace sn = plv_pptx_ui::overlay_snap;
namespace rs = plv_pptx_ui::overlay_resize;
using rs::Corner;
using sn::Anchor;
using sn::Rect;

sn::SnapParams params(bool snap_on, std::optional<double> grid = std::nullopt, double w = 960, double h = 540) {
  return sn::SnapParams{grid, 7, w, h, snap_on};
}

sn::Mapping identity() {
  return [](double x, double y) { return std::pair{x, y}; };
}

TEST(OverlaySnap, TargetsInOrder) {
  // Two charts side by side, 20 points apart, overlapping vertically.
  const std::vector<Rect> rects = {{100, 100, 200, 100}, {320, 120, 100, 100}};
  const auto t = sn::targets(rects, 0, 960, 540, 50);
  const std::vector<sn::SnapTarget> want = {
      {std::nullopt, 0, Anchor::Any},   {std::nullopt, 480, Anchor::Any}, {std::nullopt, 960, Anchor::Any},
      {0, 100, Anchor::Any},            {0, 200, Anchor::Any},            {0, 300, Anchor::Any},
      {1, 320, Anchor::Any},            {1, 370, Anchor::Any},            {1, 420, Anchor::Any},
      {0, 100 - 20 - 50, Anchor::Start}, {1, 440, Anchor::Start},          {1, 310, Anchor::Centre},
  };
  EXPECT_EQ(t, want);
}

TEST(OverlaySnap, GapTargetsNeedOverlapAndAGap) {
  struct Case {
    const char* name;
    std::vector<Rect> rects;
    double slide_w;
    std::size_t count;
  };
  const Case cases[] = {
      {"no vertical overlap", {{100, 0, 100, 50}, {220, 50, 100, 50}}, 960, 9},
      {"gap of half a point", {{100, 0, 100, 50}, {200.5, 0, 100, 50}}, 960, 9},
      {"gap just above half a point", {{100, 0, 100, 50}, {200.6, 0, 100, 50}}, 960, 12},
      {"zero-wide slide", {{100, 0, 100, 50}, {220, 50, 100, 50}}, 0, 6},
      {"overlapping charts", {{100, 0, 100, 50}, {150, 0, 100, 50}}, 960, 9},
  };
  for (const auto& c : cases) {
    const auto t = sn::targets(c.rects, 0, c.slide_w, 540, 40);
    EXPECT_EQ(t.size(), c.count) << c.name;
    if (c.slide_w == 0 && !t.empty()) {
      EXPECT_TRUE(t.front().chart.has_value()) << c.name;
    }
  }
}

TEST(OverlaySnap, MoveGridWithoutSnapping) {
  struct Case {
    double left;
    double dx;
  };
  // Halves round away from zero: 475 lies half way between 470 and 480.
  const Case cases[] = {{484, -4}, {485, 5}, {480, 0}, {475, -5}, {476, 4}, {474, -4}, {-5, -5}};
  for (const auto& c : cases) {
    const auto got = sn::snap_move({c.left, 33, 100, 50}, params(false, 10), {}, true, true);
    EXPECT_DOUBLE_EQ(got.dx, c.dx) << c.left;
    EXPECT_DOUBLE_EQ(got.dy, -3) << c.left;  // 33 to 30, the grid running from 270
    EXPECT_TRUE(got.guides.empty()) << c.left;
  }
  // Neither snapping nor a grid: nothing moves. A zero or NaN grid is no grid.
  for (const auto grid : {std::optional<double>{}, std::optional<double>{0.0},
                          std::optional<double>{std::numeric_limits<double>::quiet_NaN()}}) {
    const auto none = sn::snap_move({484, 33, 100, 50}, params(false, grid), {}, true, true);
    EXPECT_EQ(none, sn::MoveSnap{});
  }
}

TEST(OverlaySnap, MoveToEqualGapAfterSecondChart) {
  const std::vector<Rect> rects = {{100, 100, 200, 100}, {320, 100, 100, 100}};
  // The dragged chart's left edge lies 3 points short of 420 + 20.
  const Rect frame{437, 300, 80, 60};
  const auto got = sn::snap_move(frame, params(true), rects, true, false);
  EXPECT_DOUBLE_EQ(got.dx, 3);
  EXPECT_DOUBLE_EQ(got.dy, 0);
  ASSERT_EQ(got.guides.size(), 1u);
  EXPECT_EQ(got.guides[0], (sn::Guide{0, 440, 100, 360}));
}

TEST(OverlaySnap, MoveCases) {
  struct Case {
    const char* name;
    Rect frame;
    std::vector<Rect> rects;
    bool allow_x, allow_y;
    sn::MoveSnap want;
  };
  const Case cases[] = {
      // Left edge 3 from the slide's middle, centre 3 from the chart's left.
      {"start beats an equally near centre",
       {477, 300, 40, 40},
       {{500, 0, 300, 100}},
       true,
       false,
       {3, 0, {{0, 480, 0, 540}}}},
      {"nearer centre wins",
       {476, 300, 40, 40},
       {{498, 0, 300, 100}},
       true,
       false,
       {2, 0, {{0, 498, 0, 340}}}},
      {"end edge to slide right",
       {855, 300, 100, 40},
       {},
       true,
       true,
       {5, 0, {{0, 960, 0, 540}}}},
      {"both axes, x guide first",
       {3, 2, 100, 40},
       {},
       true,
       true,
       {-3, -2, {{0, 0, 0, 540}, {1, 0, 0, 960}}}},
      {"x not allowed",
       {3, 2, 100, 40},
       {},
       false,
       true,
       {0, -2, {{1, 0, 0, 960}}}},
      {"out of tolerance", {20, 20, 100, 40}, {}, true, true, {0, 0, {}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sn::snap_move(c.frame, params(true), c.rects, c.allow_x, c.allow_y), c.want) << c.name;
  }
  // Without a target in reach, the grid decides.
  const auto grid = sn::snap_move({23, 23, 100, 40}, params(true, 10), {}, true, true);
  EXPECT_DOUBLE_EQ(grid.dx, -3);
  EXPECT_DOUBLE_EQ(grid.dy, -3);
  EXPECT_TRUE(grid.guides.empty());
}

TEST(OverlaySnap, AxisSnaps) {
  const std::vector<Rect> rects = {{600, 50, 150, 203}};
  // A Right drag whose right edge is 4 points short of the chart's left.
  const auto edge = sn::axis({400, 100, 196, 100}, Corner::Right, false, 0, params(true), rects);
  EXPECT_EQ(edge.kind, 0);
  EXPECT_DOUBLE_EQ(edge.pos, 600);
  EXPECT_DOUBLE_EQ(edge.size, 200);
  EXPECT_DOUBLE_EQ(edge.distance, 4);
  EXPECT_DOUBLE_EQ(edge.from, 50);
  EXPECT_DOUBLE_EQ(edge.to, 253);
  // A Left grip never snaps the y axis.
  EXPECT_EQ(sn::axis({400, 100, 196, 100}, Corner::Left, false, 1, params(true, 10), rects).kind, 3);
  EXPECT_EQ(sn::axis({400, 100, 196, 100}, Corner::Top, false, 0, params(true, 10), rects).kind, 3);
  // Size matching: a height 3 from the chart's 203 beats no target.
  const auto same = sn::axis({100, 120, 100, 200}, Corner::Bottom, false, 1, params(true), rects);
  EXPECT_EQ(same.kind, 2);
  EXPECT_DOUBLE_EQ(same.size, 203);
  EXPECT_DOUBLE_EQ(same.distance, 3);
  // Centred: the size difference counts half; it beats an edge 2 away.
  const auto centred = sn::axis({100, 122, 100, 199}, Corner::Bottom, true, 1, params(true), rects);
  EXPECT_EQ(centred.kind, 2);
  EXPECT_DOUBLE_EQ(centred.size, 203);
  EXPECT_DOUBLE_EQ(centred.distance, 2);
  // Centred edge match: the start edge 2 above the chart's top at 50 pulls
  // both sides in.
  const auto both = sn::axis({100, 48, 100, 100}, Corner::Bottom, true, 1, params(true), {{600, 50, 150, 300}});
  EXPECT_EQ(both.kind, 1);
  EXPECT_DOUBLE_EQ(both.size, 96);
  // The grid for a centred resize takes the smaller correction.
  const auto grid = sn::axis({23, 100, 108, 100}, Corner::Right, true, 0, params(false, 10), {});
  EXPECT_EQ(grid.kind, 2);
  EXPECT_DOUBLE_EQ(grid.distance, 1);  // the end edge 131 goes to 130
  EXPECT_DOUBLE_EQ(grid.size, 106);
  EXPECT_EQ(sn::axis({23, 100, 108, 100}, Corner::Right, false, 0, params(false), {}).kind, 3);
}

TEST(OverlaySnap, ResizeCases) {
  // Snap off, no grid: unchanged.
  const Rect start{100, 100, 200, 100};
  const Rect prop{100, 100, 223, 100};
  EXPECT_EQ(sn::snap_resize(start, Corner::Right, false, false, prop, params(false), {}),
            (std::pair<Rect, std::vector<sn::Guide>>{prop, {}}));
  // Below 36 the width stays 36 and the right edge where it started.
  const auto narrow = sn::snap_resize(start, Corner::Left, false, false, {290, 100, 10, 100}, params(false, 10), {});
  EXPECT_DOUBLE_EQ(narrow.first.w, 36);
  EXPECT_DOUBLE_EQ(narrow.first.x + narrow.first.w, 300);
  EXPECT_DOUBLE_EQ(narrow.first.h, 100);
  // Left grip with a grid: the y axis keeps the height.
  const auto left = sn::snap_resize(start, Corner::Left, false, false, {77, 100, 223, 100}, params(false, 10), {});
  EXPECT_EQ(left.first, (Rect{80, 100, 220, 100}));
  // Keep aspect: x within 2 of the slide's middle, y 3 of a chart's bottom;
  // x leads and the height follows the proposed ratio.
  const std::vector<Rect> rects = {{700, 0, 100, 303}};
  const auto aspect = sn::snap_resize({100, 100, 200, 100}, Corner::BottomRight, true, false, {100, 100, 378, 200},
                                      params(true), rects);
  EXPECT_DOUBLE_EQ(aspect.first.w, 380);
  EXPECT_NEAR(aspect.first.h, 200 * 380 / 378.0, 1e-9);
  ASSERT_EQ(aspect.second.size(), 2u);
  EXPECT_EQ(aspect.second[0].axis, 0);
  EXPECT_DOUBLE_EQ(aspect.second[0].pos, 480);
  EXPECT_EQ(aspect.second[1].axis, 1);
  EXPECT_DOUBLE_EQ(aspect.second[1].pos, 303);
  // Now y nearer: y leads.
  const auto ylead = sn::snap_resize({100, 100, 200, 100}, Corner::BottomRight, true, false, {100, 100, 376, 202},
                                     params(true), rects);
  EXPECT_DOUBLE_EQ(ylead.first.h, 203);
  EXPECT_NEAR(ylead.first.w, 376 * 203 / 202.0, 1e-9);
  // The guide widens to the final frame.
  const auto right = sn::snap_resize({100, 400, 200, 100}, Corner::Right, false, false, {100, 400, 377, 100},
                                     params(true), {});
  ASSERT_EQ(right.second.size(), 1u);
  EXPECT_EQ(right.second[0], (sn::Guide{0, 480, 0, 540}));
  const auto below = sn::snap_resize({100, 400, 200, 100}, Corner::Right, false, false, {100, 400, 377, 100},
                                     params(true, std::nullopt, 960, 450), {});
  ASSERT_EQ(below.second.size(), 1u);
  EXPECT_DOUBLE_EQ(below.second[0].to, 500);
}

TEST(OverlaySnap, Dashes) {
  using D = std::vector<sn::Dash>;
  EXPECT_EQ(sn::dashes({1, 5, 0, 10}, identity(), 2), (D{{0, 4, 4, 6}, {7, 4, 10, 6}}));
  EXPECT_EQ(sn::dashes({0, 5, 0, 10}, identity(), 2), (D{{4, 0, 6, 4}, {4, 7, 6, 10}}));
  EXPECT_EQ(sn::dashes({0, 5, 0, 14}, identity(), 1), (D{{4.5f, 0, 5.5f, 4}, {4.5f, 7, 5.5f, 11}}));
  EXPECT_TRUE(sn::dashes({1, 5, 10, 10}, identity(), 2).empty());
  EXPECT_TRUE(sn::dashes({1, 5, 10, 0}, identity(), 2).empty());
  // A mapping with origin and scale.
  const sn::Mapping scaled = [](double x, double y) { return std::pair{10 + 2 * x, 20 + 2 * y}; };
  EXPECT_EQ(sn::dashes({1, 5, 0, 5}, scaled, 2), (D{{10, 29, 14, 31}, {17, 29, 20, 31}}));
  // Absurd lengths stay bounded; NaN draws nothing.
  EXPECT_LE(sn::dashes({1, 0, -1e300, 1e300}, identity(), 2).size(), (1u << 20) / 7 + 1);
  EXPECT_TRUE(sn::dashes({1, std::numeric_limits<double>::quiet_NaN(), 0,
                          std::numeric_limits<double>::quiet_NaN()},
                         identity(), 2)
                  .empty());
}

TEST(OverlayResize, CornerNamesAndGrips) {
  const Rect f{10, 20, 100, 50};
  const std::tuple<Corner, const char*, double, double> cases[] = {
      {Corner::TopLeft, "TopLeft", 10, 20},         {Corner::TopRight, "TopRight", 110, 20},
      {Corner::BottomLeft, "BottomLeft", 10, 70},   {Corner::BottomRight, "BottomRight", 110, 70},
      {Corner::Top, "Top", 60, 20},                 {Corner::Bottom, "Bottom", 60, 70},
      {Corner::Left, "Left", 10, 45},               {Corner::Right, "Right", 110, 45},
  };
  for (const auto& [c, text, x, y] : cases) {
    EXPECT_EQ(rs::name(c), text);
    EXPECT_EQ(rs::parse(text), c);
    EXPECT_EQ(rs::grip_point(f, c), (std::pair{x, y})) << text;
  }
  EXPECT_EQ(rs::parse("topLeft"), std::nullopt);
  EXPECT_EQ(rs::name(static_cast<Corner>(8)), "");
}

TEST(OverlayResize, ProposedFrames) {
  struct Case {
    const char* name;
    Rect start;
    Corner corner;
    double dx, dy;
    bool centred, aspect;
    Rect want;
  };
  const Case cases[] = {
      {"Right by -500", {100, 100, 200, 100}, Corner::Right, -500, 0, false, false, {100, 100, 36, 100}},
      {"primary BottomRight by 10", {100, 100, 200, 100}, Corner::BottomRight, 10, 0, true, false,
       {90, 100, 220, 100}},
      {"Shift TopLeft by -50", {100, 100, 200, 100}, Corner::TopLeft, -50, 0, false, true, {50, 75, 250, 125}},
      {"Top keeps width", {100, 100, 200, 100}, Corner::Top, 40, -30, false, false, {100, 70, 200, 130}},
      {"Shift on an edge grip", {100, 100, 200, 100}, Corner::Bottom, 0, 20, false, true, {100, 100, 200, 120}},
      {"Shift floor of 36", {100, 100, 200, 50}, Corner::BottomRight, -300, -300, false, true,
       {100, 100, 144, 36}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rs::proposed(c.start, c.corner, c.dx, c.dy, c.centred, c.aspect), c.want) << c.name;
  }
}

TEST(OverlayResize, FollowersAndMatchSize) {
  // Three charts, one dragged down by its Bottom grip by 30: all 30 taller,
  // tops kept.
  const std::vector<Rect> others = {{0, 0, 100, 50}, {200, 80, 40, 40}};
  for (const auto& o : others) {
    EXPECT_EQ(rs::follow(o, Corner::Bottom, false, 0, 30), (Rect{o.x, o.y, o.w, o.h + 30}));
  }
  EXPECT_EQ(rs::follow({0, 0, 100, 50}, Corner::TopLeft, false, 10, 20), (Rect{-10, -20, 110, 70}));
  EXPECT_EQ(rs::follow({0, 0, 100, 50}, Corner::BottomLeft, false, 10, 20), (Rect{-10, 0, 110, 70}));
  EXPECT_EQ(rs::follow({0, 0, 100, 50}, Corner::TopRight, false, 10, 20), (Rect{0, -20, 110, 70}));
  EXPECT_EQ(rs::follow({0, 0, 100, 50}, Corner::Left, true, -100, 20), (Rect{32, 0, 36, 50}));
  using F = std::vector<Rect>;
  const F frames = {{0, 0, 100, 10}, {50, 60, 300, 70}};
  EXPECT_EQ(rs::matched(frames, 0, 0), (F{{0, 0, 100, 10}, {50, 60, 100, 70}}));
  EXPECT_EQ(rs::matched(frames, 1, 1), (F{{0, 0, 100, 70}, {50, 60, 300, 70}}));
  EXPECT_EQ(rs::matched(frames, 1, 2), (F{{0, 0, 300, 70}, {50, 60, 300, 70}}));
  EXPECT_EQ(rs::matched(frames, 2, 2), frames);
}

}  // namespace overlay_snap_test
