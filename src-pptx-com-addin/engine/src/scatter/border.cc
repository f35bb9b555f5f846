/*
 * Finds the border point of a rectangle for a given point: one outside is clamped to the
 * rectangle, and one inside moves straight to the nearest edge.
 */
#include "plv_pptx_engine/scatter/border.h"

#include <algorithm>

namespace plv_pptx_engine::scatter {

label_placement::Point border_point(const label_placement::Rect& rect,
                                    const label_placement::Point& point) {
  const bool inside = point.x >= rect.x0 && point.x <= rect.x1 && point.y >= rect.y0 &&
                      point.y <= rect.y1;
  if (!inside) {
    // std::clamp requires its low bound not to exceed the high one, hence the min and max for
    // rectangles whose corners are swapped.
    return {std::clamp(point.x, std::min(rect.x0, rect.x1), std::max(rect.x0, rect.x1)),
            std::clamp(point.y, std::min(rect.y0, rect.y1), std::max(rect.y0, rect.y1))};
  }
  const double left = point.x - rect.x0;
  const double right = rect.x1 - point.x;
  const double top = point.y - rect.y0;
  const double bottom = rect.y1 - point.y;
  // In a rectangle from (0, 0) to (10, 4), the point (3, 1) has distances 3, 7, 1 and 3, so it
  // goes to (3, 0) on the top edge.
  const double nearest = std::min({left, right, top, bottom});
  // Ties go to the first edge in left, right, top, bottom order.
  if (left == nearest) return {rect.x0, point.y};
  if (right == nearest) return {rect.x1, point.y};
  if (top == nearest) return {point.x, rect.y0};
  return {point.x, rect.y1};
}

}  // namespace plv_pptx_engine::scatter
