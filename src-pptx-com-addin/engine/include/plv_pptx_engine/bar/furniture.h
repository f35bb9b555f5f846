// Places the chart's furniture (title, subtitle, footnote, legend) from the
// solved layout and the recorded sizes of the chart's last rendering.
#pragma once

#include <map>
#include <string>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/measured.h"

namespace plv_pptx_engine::solver {
struct Solved;
}  // namespace plv_pptx_engine::solver

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::bar {

// Name ("title", "subtitle", "footnote", "legend") to box, only those placed.
std::map<std::string, plv_pptx_scene::Rect, std::less<>> furniture(const bar::Inputs& inputs,
                                                                   const solver::Solved& solved);

// The furniture's margin at the canvas edge: a third of the base font size in
// half pixels, at least 1 (4 without a base size).
double edge_margin(double base_font_pt);

}  // namespace plv_pptx_engine::bar
