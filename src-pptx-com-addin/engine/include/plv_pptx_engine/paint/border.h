// The point of a rectangle nearest to a given point: where a leader line or a
// connector meets the outline of the mark it points at.
// It stands with the paint, below the details and the scatter module, which
// both draw leaders to it.
#pragma once

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/label_placement/placement.h"

namespace plv_pptx_engine::scatter {

// The rectangle (x0 <= x1, y0 <= y1) clamps a point outside it; a point
// inside moves to the nearest edge, the first smallest of the distances to
// the left, right, top and bottom edges deciding.
label_placement::Point border_point(const plv_pptx_scene::Edges& rect,
                                    const label_placement::Point& point);

}  // namespace plv_pptx_engine::scatter
