// Hit tests of listed shapes: turned frames, ellipses, boxes and the slide map.
#include <gtest/gtest.h>

#include "plv_pptx_mac_helper/overlay/hit.h"

namespace overlay_hit_test {

namespace o = plv_pptx_mac_helper::overlay;

TEST(OverlayHit, TurnedFramesEllipsesAndBoxes) {
  // A 100 × 20 chart centred on (150, 110).
  o::ShapeFrame flat{100, 100, 100, 20, 0, false};
  o::ShapeFrame turned = flat;
  turned.rotation = 90;
  struct Case {
    const o::ShapeFrame& shape;
    double x, y;
    bool hit;
  } cases[] = {
      {flat, 150, 110, true},  {flat, 190, 110, true},    {flat, 150, 70, false},  {flat, 200, 120, true},
      {flat, 200.01, 110, false},
      // Turned a quarter, it stands upright: hit 40 above its centre, missed 40 to its right.
      {turned, 150, 70, true}, {turned, 190, 110, false}, {turned, 150, 161, false},
  };
  for (const auto& c : cases) EXPECT_EQ(o::hit(c.shape, c.x, c.y), c.hit) << c.shape.rotation << " " << c.x << "," << c.y;

  o::ShapeFrame oval{0, 0, 40, 20, 0, true};
  EXPECT_TRUE(o::hit(oval, 20, 10));
  EXPECT_TRUE(o::hit(oval, 39.9, 10));
  EXPECT_FALSE(o::hit(oval, 1, 1));  // the frame's corner lies outside the ellipse
  EXPECT_FALSE(o::hit(o::ShapeFrame{0, 0, 40, 20, 0, false}, 41, 1));
  EXPECT_FALSE(o::hit(o::ShapeFrame{5, 5, 0, 0, 0, false}, 5, 5));
  EXPECT_FALSE(o::hit(o::ShapeFrame{5, 5, 10, 0, 0, true}, 10, 5));

  // A straight line's frame, flat or upright, takes presses within two
  // points of it.
  const o::ShapeFrame flat_line{100, 200, 200, 0, 0, false}, upright_line{50, 20, 0, 80, 0, false};
  const struct {
    const o::ShapeFrame& shape;
    double x, y;
    bool hit;
  } lines[] = {
      {flat_line, 150, 200, true},     {flat_line, 150, 201.5, true},  {flat_line, 150, 198, true},
      {flat_line, 150, 202.5, false},  {flat_line, 301.5, 200, false}, {upright_line, 51.9, 60, true},
      {upright_line, 47.5, 60, false}, {upright_line, 50, 10, false},
  };
  for (const auto& c : lines) EXPECT_EQ(o::hit(c.shape, c.x, c.y), c.hit) << c.x << "," << c.y;

  EXPECT_TRUE(o::in_box(0, 0, 10, 5, 10, 5));
  EXPECT_FALSE(o::in_box(0, 0, 10, 5, 10.5, 5));
}

TEST(OverlayHit, PixelsBackToSlidePoints) {
  o::SlideMap map{20, 10, 2, 4};
  EXPECT_EQ(o::slide_point(map, 20, 10), (std::pair{0.0, 0.0}));
  EXPECT_EQ(o::slide_point(map, 120, 410), (std::pair{50.0, 100.0}));
  EXPECT_FALSE(o::slide_point(o::SlideMap{0, 0, 0, 1}, 1, 1));
}

}  // namespace overlay_hit_test
