// The bubble size key as scene elements: its reference circles, compact
// leaders, title and value labels, drawn from the key's top-left corner.
#pragma once

#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/inputs.h"

namespace plv_pptx_engine::scatter {

// "sizeKeyCircle-{}" (largest first), "sizeKeyLeader-{}", "sizeKeyTitle" and
// "sizeKeyLabel-{}" with the key's corner at (x, y) pixels; empty when the
// chart has no size key.
std::vector<plv_pptx_scene::Element> draw_size_key(const bar::Inputs& inputs, double x, double y);

}  // namespace plv_pptx_engine::scatter
