// The chart primitives on screen: colours, arcs, polylines, bands, rectangles and anchored
// text as the shapes they become.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cellwright_ui/chartview.h"
#include "cellwright_ui/grid.h"
#include "headless.h"

namespace cellwright_ui {
namespace chartview_test {

using cellwright_chart::Prim;
using cellwright_chart::Rgba;
using cellwright_chart::Stroke;
using Kind = tk::Shape::Kind;

std::vector<tk::Shape> painted(const std::vector<Prim>& prims, float scale = 1,
                               tk::Context* ctx = nullptr) {
  grid::Canvas cv({0, 0, 1000, 1000}, ctx);
  chartview::paint_prims(cv, prims, 10, 20, scale);
  return cv.shapes();
}

std::size_t count(const std::vector<tk::Shape>& s, Kind k) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [&](const auto& x) { return x.kind == k; }));
}

TEST(ChartView, ColoursArePremultipliedByTheirAlpha) {
  struct Case {
    Rgba in;
    tk::Color out;
  };
  const Case cases[] = {
      {{0x40, 0x80, 0xFF, 0}, {0, 0, 0, 0}},
      {{0x40, 0x80, 0xFF, 255}, {0x40, 0x80, 0xFF, 255}},
      {{0x40, 0x80, 0xFF, 128}, {32, 64, 128, 128}},
  };
  for (const Case& c : cases) EXPECT_EQ(chartview::rgba(c.in), c.out) << int(c.in.a);
}

TEST(ChartView, ArcsAreMeshedByTheirSpan) {
  const float pi = std::numbers::pi_v<float>;
  EXPECT_EQ(chartview::arc_segments(0, pi), 63);
  EXPECT_EQ(chartview::arc_segments(0, 2 * pi), 126);
  EXPECT_EQ(chartview::arc_segments(1, 1), 2);
  EXPECT_EQ(chartview::arc_segments(0, 100), 400);
  EXPECT_EQ(chartview::arc_segments(0, NAN), 2);
  // A half-circle wedge of radius 10 is one shape: the 64 points of its arc clockwise from
  // 12 o'clock, then the centre. Drawn as a fan of small shapes it showed seams.
  const Prim::Arc wedge{0, 0, 10, 0, 0, pi, {255, 0, 0, 255}, Stroke{{0, 0, 0, 255}, 1}};
  const auto s = painted({wedge});
  ASSERT_EQ(count(s, Kind::Polygon), 1u);
  ASSERT_EQ(s[0].points.size(), 65u);
  EXPECT_NEAR(s[0].points[0].x, 10, 1e-4);  // 12 o'clock of the centre (10, 20)
  EXPECT_NEAR(s[0].points[0].y, 10, 1e-4);
  EXPECT_NEAR(s[0].points[63].y, 30, 1e-3);  // ends at 6 o'clock
  EXPECT_NEAR(s[0].points[64].x, 10, 1e-4);
  EXPECT_NEAR(s[0].points[64].y, 20, 1e-4);
  ASSERT_EQ(count(s, Kind::Polyline), 1u);
  EXPECT_TRUE(s.back().closed);
  EXPECT_EQ(s.back().points, s[0].points);
  // A ring segment runs out along the outer radius and back along the inner one.
  const Prim::Arc ring{0, 0, 10, 5, 0, pi / 2, {255, 0, 0, 255}, std::nullopt};
  const auto r = painted({ring});
  ASSERT_EQ(r.size(), 1u);
  ASSERT_EQ(r[0].points.size(), 66u);
  EXPECT_NEAR(r[0].points[32].x, 20, 1e-3);  // outer radius at 3 o'clock
  EXPECT_NEAR(r[0].points[33].x, 15, 1e-3);  // inner radius at 3 o'clock
  EXPECT_NEAR(r[0].points[65].y, 15, 1e-3);  // inner radius at 12 o'clock
}

TEST(ChartView, LinesBandsAndRectangles) {
  // One point draws nothing; a dashed line becomes dashes 4 long with gaps of 3 at scale 1.
  EXPECT_TRUE(painted({Prim::Line{{{0, 0}}, {0, 0, 0, 255}, 1, false}}).empty());
  const auto dashed = painted({Prim::Line{{{0, 0}, {70, 0}}, {0, 0, 0, 255}, 1, true}});
  EXPECT_EQ(dashed.size(), 10u);
  // A polygon is one shape whether convex or not (a band of six points), with its outline.
  EXPECT_EQ(
      painted({Prim::Polygon{{{0, 0}, {10, 0}, {10, 10}}, {0, 255, 0, 255}, std::nullopt}}).size(),
      1u);
  const Prim::Polygon band{{{0, 0}, {10, 5}, {20, 0}, {20, 3}, {10, 8}, {0, 3}},
                           {0, 255, 0, 255},
                           Stroke{{0, 0, 0, 255}, 2}};
  const auto b = painted({band});
  ASSERT_EQ(count(b, Kind::Polygon), 1u);
  EXPECT_EQ(b[0].points.size(), 6u);
  ASSERT_EQ(count(b, Kind::Polyline), 1u);
  EXPECT_FLOAT_EQ(b.back().width, 2);
  // Strokes scale, but never below half their width; the outline lies inside the rectangle.
  const auto rect = painted(
      {Prim::Rect{0, 0, 100, 50, 4, Rgba{255, 255, 255, 255}, Stroke{{0, 0, 0, 255}, 2}}}, 0.25f);
  ASSERT_EQ(rect.size(), 2u);
  EXPECT_EQ(rect[0].kind, Kind::FillRect);
  EXPECT_FLOAT_EQ(rect[0].points[1].x, 10 + 25);
  EXPECT_FLOAT_EQ(rect[0].radius, 1);
  EXPECT_FLOAT_EQ(rect[1].width, 1);
  EXPECT_FLOAT_EQ(rect[1].points[0].x, 10.5f);
}

TEST(ChartView, TextKeepsItsAnchorWhereverItTurns) {
  testing::Headless h;
  Prim::Text t;
  t.text = "Sales";
  t.x = 50;
  t.y = 40;
  t.size = 12;
  t.h_align = 1;
  t.v_align = 2;
  const auto flat = painted({t}, 1, &h.ctx);
  ASSERT_EQ(flat.size(), 1u);
  const tk::Vec2 size = h.ctx.text_size("Sales", tk::Font{"ui", 12});
  EXPECT_NEAR(flat[0].points[0].x, 60 - size.x / 2, 1e-3);
  EXPECT_NEAR(flat[0].points[0].y, 60 - size.y, 1e-3);
  t.rotation = std::numbers::pi_v<float> / 2;
  const auto turned = painted({t}, 1, &h.ctx);
  EXPECT_NEAR(turned[0].points[0].x, 60 + size.y, 1e-3);
  EXPECT_NEAR(turned[0].points[0].y, 60 - size.x / 2, 1e-3);
  EXPECT_FLOAT_EQ(turned[0].angle, t.rotation);
  // Widths come back in primitive units whatever the painting scale.
  const chartview::ScreenMeasure one(h.ctx, 1), two(h.ctx, 2);
  EXPECT_NEAR(one.text_width("Sales", true, 12), two.text_width("Sales", true, 12), 1.0);
  EXPECT_GT(one.text_width("Sales", true, 12), one.text_width("Sa", true, 12));
}

}  // namespace chartview_test
}  // namespace cellwright_ui
