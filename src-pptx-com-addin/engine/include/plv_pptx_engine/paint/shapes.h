// Outlines of the non-round marker shapes, shared by scatter points, line and
// area markers and legend markers so that a shape looks the same everywhere.
// They stand with the paint, which draws every marker.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <plv_pptx_scene/scene.h>

namespace plv_pptx_engine::scatter {

// The outline, in pixels, of a marker of radius `r` centred at (cx, cy):
// two open strokes for "cross", closed outlines for "square", "diamond" and
// "triangle"; none for "circle" and every other name.
std::optional<std::vector<plv_pptx_scene::PathSeg>> shape_path(std::string_view shape, double cx,
                                                               double cy, double r);

}  // namespace plv_pptx_engine::scatter
