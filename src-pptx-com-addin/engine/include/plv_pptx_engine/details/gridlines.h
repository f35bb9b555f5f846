// Line settings of the chart document turned into strokes: gridline dashes,
// gridline elements for a given tick list, and the stroke of a combination
// chart's line series.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/details/value_sides.h"

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::details {

// Dash list of a gridline style ("width", "dashArray") in multiples of the
// width; nothing for a solid line.
std::optional<std::vector<double>> gridline_dash(const plv_json::Value& style);

// The resolved look of one gridline: whether it is drawn, its colour text,
// width in px and dash list. `gridlines` is an axis's "gridlines" object and
// `key` the tick's number key.
struct GridlineLook {
  bool visible = false;
  std::string colour;
  double width = 0.5;
  std::optional<std::vector<double>> dash;
};
GridlineLook gridline_look(const plv_json::Value& gridlines, std::string_view key);
// The look every line of `gridlines` shares when none has an override of its
// own (then no line's key need be made to find its look); none otherwise.
std::optional<GridlineLook> shared_gridline_look(const plv_json::Value& gridlines);

// Vertical gridlines through `ticks` (value, x px), from `top` down `height`
// px, ids "gridline-{side}-{i}" counting hidden ticks.
std::vector<plv_pptx_scene::Element> gridlines(const plv_json::Value& gridlines,
                                               const std::vector<Tick>& ticks,
                                               plv_pptx_scene::Side side, double top,
                                               double height);

struct LineStyle {
  double width = 2;                         // px
  std::optional<std::vector<double>> dash;  // raw dash numbers
};

// Stroke of line series `series` of a combination chart.
LineStyle combo_line_style(const model::Chart& chart, std::size_t series);

}  // namespace plv_pptx_engine::details
