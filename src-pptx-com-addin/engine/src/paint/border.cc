/*
 * Finds the border point of a rectangle nearest to a given point, clamping from outside and moving
 * to the closest edge from inside.
 */
#include "plv_pptx_engine/paint/border.h"

#include <algorithm>

namespace plv_pptx_engine::scatter {

label_placement::Point border_point(const plv_pptx_scene::Edges& rect,
                                    const label_placement::Point& point) {
  const bool inside = point.x >= rect.left && point.x <= rect.right && point.y >= rect.top &&
                      point.y <= rect.bottom;
  if (!inside) {
    return {std::clamp(point.x, std::min(rect.left, rect.right), std::max(rect.left, rect.right)),
            std::clamp(point.y, std::min(rect.top, rect.bottom), std::max(rect.top, rect.bottom))};
  }
  const double left = point.x - rect.left;
  const double right = rect.right - point.x;
  const double top = point.y - rect.top;
  const double bottom = rect.bottom - point.y;
  // In a 100 by 50 rect at the origin, (90, 20) has the distances 90, 10, 20 and 30, so it moves
  // to (100, 20).
  const double nearest = std::min({left, right, top, bottom});
  // Ties go to the first edge in left, right, top, bottom order.
  if (left == nearest) return {rect.left, point.y};
  if (right == nearest) return {rect.right, point.y};
  if (top == nearest) return {point.x, rect.top};
  return {point.x, rect.bottom};
}

}  // namespace plv_pptx_engine::scatter
