/*
 * Exercises docking of a movable chart part. zones lays out twelve strips along the chart's sides,
 * hovered_zone and hovered choose one for a pointer, and DockDrag turns pointer moves into a slot
 * or a free place. A free place is kept as fractions of the plot area, so the frame is needed to
 * turn it back into pixels. A drag ignores its first four moves, which is why the tests make four
 * idle calls before the one they check.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plv_pptx_handles/dock.h"

namespace dock_test {

using namespace plv_pptx_handles;
using namespace plv_pptx_handles::dock;

// 800 × 450 with the plot from (60, 40) to (740, 400).
const Frame kFrame{800, 450, 60, 60, 40, 50};

TEST(DockZones, GeometryAndNames) {
  const auto z = zones(800, 450, 10, 100, 30);
  ASSERT_EQ(z.size(), 12u);
  // The strips of a side share 800 - 40 pixels, a third being 253.33, and the middle one starts at
  // 20 + 253.33.
  EXPECT_NEAR(z[1].hover.x, 273.3333333, 1e-6);
  EXPECT_EQ(z[1].hover.y, 430);
  EXPECT_NEAR(z[1].hover.w, 253.3333333, 1e-6);
  EXPECT_EQ(z[1].hover.h, 20);
  // The sticky rectangle is deeper than the hover strip: 50 is the height 30 plus 20, and 680
  // below leaves the width 100 plus 20.
  EXPECT_EQ(z[1].sticky, (plv_pptx_scene::Rect{z[1].hover.x, 400, z[1].hover.w, 50}));
  EXPECT_EQ(z[4].hover.y, 10);
  EXPECT_EQ(z[10].sticky.x, 680);
  EXPECT_EQ(Dock::parse("topRight"), 5);
  // Names are matched by case, and an unknown one means free.
  EXPECT_EQ(Dock::parse("topright"), kFree);
  EXPECT_EQ(Position::parse("free"), kFree);
  EXPECT_EQ(name(11), "rightBottom");
  EXPECT_EQ(name(kFree), "free");
}

// The second argument is the slot held now. A held slot is kept over its larger sticky rectangle
// and 12 pixels around it, so the part does not flicker at a strip's edge: y 392 is 8 pixels off
// and stays, 385 is 15 off and lets go.
TEST(DockZones, HoverStickyAndNearest) {
  const auto z = zones(800, 450, 10, 100, 30);
  EXPECT_EQ(hovered_zone(z, kFree, 400, 440), 1);
  EXPECT_EQ(hovered_zone(z, kFree, 400, 200), kFree);
  EXPECT_EQ(hovered_zone(z, 1, 400, 405), 1);  // in the sticky rectangle
  EXPECT_EQ(hovered_zone(z, 1, 400, 392), 1);  // within 12 pixels of it
  EXPECT_EQ(hovered_zone(z, 1, 400, 385), kFree);
  EXPECT_EQ(hovered(z, kFree, 400, 200, 800, 450), kFree);
  EXPECT_EQ(hovered(z, kFree, 900, 100, 800, 450), 9);  // outside: the nearest strip
  EXPECT_EQ(hovered_zone(z, kFree, 900, 100), kFree);
}

TEST(DockDrag, DeadZoneThenUndocks) {
  // Docked top right, origin at (600, 12), pressed at (610, 20).
  DockDrag d("legend", {0.5, 0.5, 5, true}, kFrame, 600, 12, 610, 20);
  const auto z = zones(800, 450, 10, 100, 30);
  // The dead zone counts calls, not distance: these moves are far from the press and still
  // ignored.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.on_move(kFrame, z, 400, 200), kIgnored);
  EXPECT_TRUE(d.on_up().empty());
  EXPECT_EQ(d.on_move(kFrame, z, 400, 200), kMoved);  // undocking happens before the slot is compared
  EXPECT_EQ(d.current.slot, kFree);
  EXPECT_EQ(d.on_move(kFrame, z, 410, 200), kMoved);
  // The grip, 610 - 600 = 10 and 20 - 12 = 8, is taken off first. Then (400 - 60) / 680 = 0.5 is
  // the fraction across the plot, and free_origin reverses the sum.
  EXPECT_NEAR(d.current.fx, (410 - 10 - 60) / 680.0, 1e-12);
  EXPECT_NEAR(d.current.fy, (200 - 8 - 40) / 360.0, 1e-12);
  EXPECT_NEAR(d.free_origin(kFrame).first, 400, 1e-9);
  EXPECT_NEAR(d.free_origin(kFrame).second, 192, 1e-9);
  const auto w = d.on_up();
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[2], Write::text("legend.position", "free"));
  EXPECT_EQ(w[3], Write::text("legend.orientation", "horizontal"));
}

TEST(DockDrag, OverTheChartDocksOverTheSlideStaysOutside) {
  const auto z = zones(800, 450, 10, 100, 30);
  DockDrag chart("legend", {0, 0, kFree, false}, kFrame, 100, 100, 100, 100);
  DockDrag slide = chart;
  for (int i = 0; i < 4; ++i) chart.on_move(kFrame, z, 0, 0), slide.on_move(kFrame, z, 0, 0);
  // The pointer is right of the 800 pixel chart, so on_move takes the nearest slot, and a side
  // slot turns the part upright.
  EXPECT_EQ(chart.on_move(kFrame, z, 900, 240), kSlotChanged);
  EXPECT_EQ(chart.current.slot, 10);
  EXPECT_FALSE(chart.current.horizontal);
  // The origin is held inside the chart.
  EXPECT_NEAR(chart.current.fx, (800 - 60) / 680.0, 1e-12);
  // The added pixel shows that the origin comes from this callback and is not held inside the
  // chart: 901, not 800.
  const OverSlide place = [](double x, double y) { return std::pair{x + 1, y}; };
  EXPECT_EQ(slide.on_move_over_slide(kFrame, z, place, 900, 240), kMoved);
  EXPECT_EQ(slide.current.slot, kFree);
  EXPECT_NEAR(slide.current.fx, (901 - 60) / 680.0, 1e-12);
  EXPECT_GT(slide.current.fx, 1);
  EXPECT_EQ(slide.on_move_over_slide(kFrame, z, place, 780, 240), kSlotChanged);
  EXPECT_EQ(slide.current.slot, 10);
}

TEST(DockDrag, NoRoomAndUnchangedEnd) {
  // The margins 60 + 60 exceed the width 100, so no plot is left to take fractions of.
  const Frame none{100, 100, 60, 60, 10, 10};
  const auto z = zones(100, 100, 0, 10, 10);
  DockDrag d("sizeKey", {0.2, 0.3, kFree, true}, none, 0, 0, 0, 0);
  for (int i = 0; i < 4; ++i) d.on_move(none, z, 50, 50);
  EXPECT_EQ(d.on_move(none, z, 50, 50), kNoRoom);
  EXPECT_TRUE(d.on_up().empty());

  const auto docked = zones(800, 450, 10, 100, 30);
  DockDrag same("legend", {0, 0, 5, true}, kFrame, 600, 12, 610, 20);
  for (int i = 0; i < 5; ++i) same.on_move(kFrame, docked, 610, 20);
  EXPECT_EQ(same.current.slot, 5);
  // Undocking recomputed the fractions from the pointer. Putting them back leaves nothing
  // different from the start, so nothing is written.
  same.current.fx = same.initial.fx;
  same.current.fy = same.initial.fy;
  EXPECT_TRUE(same.on_up().empty());
}

}  // namespace dock_test
