// The tick labels of the value and category axes, placed inside the solved
// frame with the same fitting decisions (rotation, stacking levels, wrapping)
// the layout used when it reserved their room. Each painter appends its
// tickLabel elements to `out`; hidden labels keep their index in the ids.
#pragma once

#include <utility>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar
namespace plv_pptx_engine::seed {
struct Laid;
}  // namespace plv_pptx_engine::seed

namespace plv_pptx_engine::details {

// (value, pixel position along the axis).
using AxisTicks = std::vector<std::pair<double, double>>;

// Value labels of a vertical chart's left or right side ("axisLabel-left-{i}" /
// "axisLabel-right-{i}"): `ticks` and `format` are the side's ticks and
// resolved tick format; `side` is Left or Right (other sides draw nothing).
void side_value_labels(const seed::Laid& laid, const bar::Inputs& inputs, plv_pptx_scene::Side side,
                       const AxisTicks& ticks, const plv_json::Value& format,
                       std::vector<plv_pptx_scene::Element>& out);

// Bottom value labels of a horizontal chart whose bottom axis is not the
// category axis ("axisLabel-bottom-{i}"); `ticks` are the chart's value ticks.
void bottom_value_labels(const seed::Laid& laid, const bar::Inputs& inputs, const AxisTicks& ticks,
                         std::vector<plv_pptx_scene::Element>& out);

// Top value labels of a horizontal chart ("axisLabel-top-{i}"): the ticks and
// format of its top value side.
void top_value_labels(const seed::Laid& laid, const bar::Inputs& inputs, const AxisTicks& ticks,
                      const plv_json::Value& format, std::vector<plv_pptx_scene::Element>& out);

// Category labels under (or above) a vertical chart whose bottom axis is the
// category axis ("axisLabel-bottom-{category position}").
void bottom_category_labels(const seed::Laid& laid, const bar::Inputs& inputs,
                            std::vector<plv_pptx_scene::Element>& out);

// Category labels left of a horizontal chart, wrapped when a name is too wide
// ("axisLabel-left-{category position}").
void left_category_labels(const seed::Laid& laid, const bar::Inputs& inputs,
                          std::vector<plv_pptx_scene::Element>& out);

}  // namespace plv_pptx_engine::details
