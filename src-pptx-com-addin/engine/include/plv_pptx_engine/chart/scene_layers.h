// Painting layers of finished scene elements, the tick positions between
// categories, and the per-segment override lookup of waterfall strokes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::chart {

// 0 (frame) to 9 (titles and text boxes); the scene is stably sorted by it,
// so higher layers are painted on top.
std::uint8_t layer(const plv_pptx_scene::Element& element);
// The same from an element's kind and id alone, for callers holding no scene
// element (the overlay's hit test asks it of every part under a press).
std::uint8_t layer(plv_pptx_scene::ElementKind kind, std::string_view id);

// Tick positions (pixels) halfway between neighbouring category slots along
// the axis from `start` to `end`; one fewer than the categories.
std::vector<double> category_ticks(const model::Chart& chart, double start, double end);

// A copy of a waterfall segment's entry in an override container
// ("seriesStrokes", "seriesStrokeWidths"): "total" for the total segment,
// else the array element or the member keyed by the index in decimal.
std::optional<plv_json::Value> waterfall_segment_override(bool is_total, std::size_t index,
                                                          const plv_json::Value& overrides);

}  // namespace plv_pptx_engine::chart
