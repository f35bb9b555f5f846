// Boxes of the axes (line, ticks and labels), carried over from a recorded
// reference layout to the solved plot rectangle, and of the axis titles, from
// the spans of the title items in the side stacks.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/measured.h"

namespace plv_pptx_engine::solver {
struct Solved;
}  // namespace plv_pptx_engine::solver

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::bar {

struct AxisTitleBox {
  std::string side;  // "left", "right" or "bottom"
  plv_pptx_scene::Rect box;

  friend bool operator==(const AxisTitleBox&, const AxisTitleBox&) = default;
};

// "axis:bottom", "axis:left", "axis:right", "axis:top" as recorded; empty
// without a recorded plot area.
std::map<std::string, plv_pptx_scene::Rect, std::less<>> axis_boxes(const bar::Inputs& inputs,
                                                                    const solver::Solved& solved);

// Left, right and bottom title boxes, each only when the title is shown.
std::vector<AxisTitleBox> axis_titles(const bar::Inputs& inputs, const solver::Solved& solved);

}  // namespace plv_pptx_engine::bar
