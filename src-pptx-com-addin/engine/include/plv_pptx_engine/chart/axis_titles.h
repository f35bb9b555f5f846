// Axis titles: each reserved title box turned into a wrapped, clamped and,
// on the left and right, rotated text element.
#pragma once

#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"

namespace plv_pptx_engine::chart {

// "axisTitle-{side}" elements in the order of the reserved boxes.
std::vector<plv_pptx_scene::Element> axis_titles(const seed::Laid& laid, const bar::Inputs& inputs);

}  // namespace plv_pptx_engine::chart
