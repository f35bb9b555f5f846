// The horizontal value axis of scatter and bubble charts as the frame solver
// sees it: bounds and tick interval per frame, the niced scale used to map x
// to pixels, the ticks, and the room the first and last x labels ask for.
#pragma once

#include <utility>
#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/values_axis.h"

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model
namespace plv_pptx_engine::bar {
struct Inputs;
struct Stack;
}  // namespace plv_pptx_engine::bar
namespace plv_pptx_engine::scatter {

// x bounds for a tick interval (a non-positive or NaN interval counts as 1).
bar::Values x_values(const model::Chart& chart, double interval);

// The tick interval for the range lo..hi with the given side stacks.
double x_interval_between(const bar::Inputs& inputs, const bar::Stack& left,
                          const bar::Stack& right, bool has_custom, double lo, double hi,
                          double custom);

// The x values of one solver frame, from the previous frame (its interval and,
// with custom bounds, its bounds stay put while the solver iterates).
bar::Values frame_x(const bar::Inputs& inputs, const solver::Frame& previous);

// `values` with the interval chosen again for new side stacks.
bar::Values retick_x(const bar::Inputs& inputs, const solver::Frame& previous,
                     const bar::Stack& left, const bar::Stack& right, const bar::Values& values);

// A copy whose bounds are niced with ten ticks, for mapping x to pixels.
bar::Values x_scale(const bar::Values& values);

// (value, x pixel) of every tick, counted on the unniced bounds and placed on
// the niced scale; plot is (left, top, width, height).
std::vector<std::pair<double, double>> x_ticks(const bar::Values& values,
                                               const plv_pptx_scene::Rect& plot);

// Registers "continuous-edge-label-left" and "-right", the room that keeps the
// first and last x labels inside the chart.
void edge_requests(const bar::Inputs& inputs, const bar::Values& values,
                   const solver::Frame& previous, const bar::Stack& left, const bar::Stack& right,
                   requests::RequestTable& table);

}  // namespace plv_pptx_engine::scatter
