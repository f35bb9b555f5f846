#include "plv_pptx_mac_helper/overlay/hit.h"

#include <cmath>

namespace plv_pptx_mac_helper::overlay {

bool hit(const ShapeFrame& s, double px, double py) {
  if (s.width <= 0 && s.height <= 0) return false;
  const double cx = s.x + s.width / 2, cy = s.y + s.height / 2;
  const double dx = px - cx, dy = py - cy;
  // The point turned back by the shape's rotation, into the unturned frame.
  const double a = -s.rotation * 3.14159265358979323846 / 180;
  const double ux = dx * std::cos(a) - dy * std::sin(a);
  const double uy = dx * std::sin(a) + dy * std::cos(a);
  if (!s.ellipse) {
    // A straight line's frame is as thin as the line: as PowerPoint does, a
    // press within two points of it takes it, so the chart beneath does not.
    auto reach = [](double side) { return side < 4 ? side / 2 + 2 : side / 2; };
    return std::fabs(ux) <= reach(s.width) && std::fabs(uy) <= reach(s.height);
  }
  if (s.width <= 0 || s.height <= 0) return false;
  const double ex = ux / (s.width / 2), ey = uy / (s.height / 2);
  return ex * ex + ey * ey <= 1;
}

bool in_box(double x, double y, double width, double height, double px, double py) {
  return x <= px && px <= x + width && y <= py && py <= y + height;
}

std::optional<std::pair<double, double>> slide_point(const SlideMap& m, int px, int py) {
  if (m.scale_x == 0 || m.scale_y == 0) return std::nullopt;
  return std::pair{(px - m.origin_x) / m.scale_x, (py - m.origin_y) / m.scale_y};
}

}  // namespace plv_pptx_mac_helper::overlay
