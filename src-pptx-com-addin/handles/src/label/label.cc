/*
 * Drags a label away from its automatic position and stores the result as an offset from that
 * position. Coming within kSnapRadius of the automatic position switches the label back to
 * automatic, which on_up writes as null.
 */
#include <cmath>

#include "plv_pptx_handles/label.h"
#include "plv_pptx_handles/readout.h"

namespace plv_pptx_handles::label {

LabelPlacementDrag::LabelPlacementDrag(std::optional<std::string> p, std::optional<std::pair<double, double>> start,
                                       double ax, double ay, double nx, double ny, double press_x, double press_y)
    : start_custom(start.has_value()),
      start_dx(start ? start->first : 0),
      start_dy(start ? start->second : 0),
      custom(start_custom),
      dx(start_dx),
      dy(start_dy),
      path(std::move(p)),
      auto_x(ax),
      auto_y(ay),
      anchor_x(nx),
      anchor_y(ny),
      grab_x(press_x - nx),
      grab_y(press_y - ny) {}

std::pair<double, double> LabelPlacementDrag::on_move(double x, double y) {
  // Subtracting the grab offset keeps the label from jumping: pressed at 105 with its anchor at
  // 100, a pointer at 125 puts it at 120.
  const double nx = x - grab_x;
  const double ny = y - grab_y;
  const double ox = nx - auto_x;
  const double oy = ny - auto_y;
  if (std::hypot(ox, oy) <= kSnapRadius) {
    // dx and dy keep their last values here, so `custom` decides whether they count.
    custom = false;
    snapped = true;
  } else {
    dx = ox;
    dy = oy;
    custom = true;
    snapped = false;
  }
  moved = true;
  return {nx, ny};
}

Writes LabelPlacementDrag::on_up() const {
  // Without a path there is nowhere to store the offset, so the drag only moves the label.
  if (!path || !moved) return {};
  const bool changed = start_custom != custom ||
                       (custom && (std::abs(start_dx - dx) >= 0.001 || std::abs(start_dy - dy) >= 0.001));
  if (!changed) return {};
  if (custom) return {Write::offset(*path, dx, dy)};
  return {Write::null(*path)};
}

std::string LabelPlacementDrag::readout() const {
  if (snapped || !custom) return "Automatic position";
  return "x " + readout::signed_whole(dx) + " px, y " + readout::signed_whole(dy) + " px";
}

}  // namespace plv_pptx_handles::label
