// Axis lines and tick marks of every side: zero-width or zero-height
// elements of kind other stroked in the side's axis colour. Ids
// "axisLine-{side}" (key "axisLine") and "tickMark-{side}-{n}" (key
// "tickMark {n}", n counted per side from 0).
#pragma once

#include <string>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

namespace plv_pptx_engine::seed {
struct Laid;
}  // namespace plv_pptx_engine::seed

namespace plv_pptx_engine::chart {

// The stroke settings of one side's "axes" object, with their defaults.
struct AxisStyle {
  bool shown = false;          // "visible" is true and "enabled" is not false
  bool ticks_visible = false;  // "tickMarks"."visible" is true
  std::string colour = "#666666";
  double width = 1;        // pixels
  double tick_length = 6;  // pixels
};

AxisStyle axis_style(const plv_json::Value& axis);

// The top axis line and its ticks, when the chart has a value side at the
// top (a horizontal chart whose secondary axis is the shown top axis).
std::vector<plv_pptx_scene::Element> top_axis(const seed::Laid& laid);

// The left and bottom axis lines and ticks in painting order: for horizontal
// bar charts the left (category) side then the bottom (value) side; for the
// others the left line, the bottom line, the bottom category ticks, the left
// value ticks and the bottom scatter ticks. (The bubble size key that
// follows is the caller's.)
std::vector<plv_pptx_scene::Element> side_axes(const seed::Laid& laid);

// The right axis line and its ticks, when a value side stands on the right
// and the right side is shown; nothing for horizontal bar charts.
std::vector<plv_pptx_scene::Element> right_axis(const seed::Laid& laid);

}  // namespace plv_pptx_engine::chart
