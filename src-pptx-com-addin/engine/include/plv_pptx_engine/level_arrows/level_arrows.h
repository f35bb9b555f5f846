// Level arrows: the label shape box every arrow label stands in, the label
// lines of a level arrow, the values its anchors refer to, and the room level
// arrows at the first or last position need beyond the plot.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/annotations/elements.h"
#include "plv_pptx_engine/bar/inputs.h"

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::bar {
struct Stack;
}  // namespace plv_pptx_engine::bar
namespace plv_pptx_engine::solver {
struct Frame;
}

namespace plv_pptx_engine::level_arrows {

// (font size, text width, line height) of one label line, pixels.
struct PartSize {
  double size = 0;
  double width = 0;
  double height = 0;
};

// (width, height) of the label shape around the lines. "pill", "circle" and
// "none" have their own rules; every other name is a plain box.
std::pair<double, double> pill(const std::vector<PartSize>& parts, std::string_view shape);
std::vector<PartSize> sizes_of(const std::vector<annotations::Part>& parts);

// The label lines of a level arrow between two values (kind "level"),
// stacked around 0.
std::vector<annotations::Part> label_lines(const bar::Inputs& inputs, const plv_json::Value& arrow,
                                           double first_value, double second_value);
// (width, height) of that label; (0, 0) without lines.
std::pair<double, double> label_size(const bar::Inputs& inputs, const plv_json::Value& arrow,
                                     double first_value, double second_value);

// Spine offsets of arrows that share a position, given their value-axis
// spans (low, high): neighbours within 60 px spread 55 px apart.
std::vector<double> lane_offsets(const std::vector<std::pair<double, double>>& spans);

// Category slot starts and the slot width of `count` slots over from..to.
std::pair<std::vector<double>, double> padded_band(std::size_t count, double from, double to,
                                                   double padding);

// (own value, stack end) of one data point; nothing when it does not exist.
std::optional<std::pair<double, double>> cumulative(const model::Chart& chart, std::size_t column,
                                                    std::size_t series);
// (value, effective value) of one anchor object; axis_a and axis_b clamp a
// level line's value.
std::optional<std::pair<double, double>> anchor_values(const model::Chart& chart,
                                                       const plv_json::Value& anchor, double axis_a,
                                                       double axis_b);

// Whether an anchor object counts among an arrow's anchors.
bool valid_anchor(const model::Chart& chart, const plv_json::Value& anchor);

// The solver's view of the frame being tried: whether reservations are asked
// for yet, the value range's pixel ends (minimum first) and the stacks
// before and after the plot along the category axis.
struct EdgeFrame {
  bool reserve = false;
  double value_start = 0;
  double value_end = 0;
};

// Room (left, right, top, bottom), whole pixels, for level arrows at the
// first or last position. `inputs` carries the chart and the value bounds
// being tried.
plv_pptx_scene::Edges edges_at(const bar::Inputs& inputs, const EdgeFrame& frame,
                               const bar::Stack& first_side, const bar::Stack& last_side);
// The same for a frame under solution (reserve = frame.built).
plv_pptx_scene::Edges edges_at(const bar::Inputs& inputs, const solver::Frame& frame,
                               const bar::Stack& first_side, const bar::Stack& last_side);

}  // namespace plv_pptx_engine::level_arrows
