// The boxes of a frame's visible texts, which arrow placement keeps clear of.
#pragma once

#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/records.h"

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::solver {

// Lays the chart out provisionally at `frame` (its stacks, plot, tick
// interval and scatter scale), asks scene generation for the detail elements
// and returns the boxes of those that show text, in pixels.
std::vector<plv_pptx_scene::Rect> text_boxes_of(const bar::Inputs& inputs, const Frame& frame);

}  // namespace plv_pptx_engine::solver
