// Hit tests of the slide adapter: a listed shape's frame turned by its
// rotation (or the ellipse inside it), plain boxes, and overlay pixels back
// to slide points.
#pragma once

#include <optional>
#include <utility>

namespace plv_pptx_mac_helper::overlay {

struct ShapeFrame {
  double x = 0, y = 0, width = 0, height = 0;
  double rotation = 0;  // degrees, clockwise as the slide turns shapes
  bool ellipse = false;
};

// Whether the slide point (px, py) lies on the shape: inside its frame turned
// about the frame's centre, or inside the ellipse that fills that frame.
bool hit(const ShapeFrame& shape, double px, double py);
// Whether the point lies in the box (edges included).
bool in_box(double x, double y, double width, double height, double px, double py);

// The slide map: pixel = origin + scale × point, per axis.
struct SlideMap {
  double origin_x = 0, origin_y = 0, scale_x = 1, scale_y = 1;
};
// The slide point of an overlay pixel (whole pixels); none when a scale is 0.
std::optional<std::pair<double, double>> slide_point(const SlideMap& map, int px, int py);

}  // namespace plv_pptx_mac_helper::overlay
