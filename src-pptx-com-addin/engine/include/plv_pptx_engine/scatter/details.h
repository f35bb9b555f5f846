// The scene elements of a laid-out scatter or bubble chart: the x axis's
// vertical gridlines and tick labels, one marker per visible point and the
// point data labels with their leader lines.
#pragma once
#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>
#include <cstddef>
#include <vector>

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::seed {
struct Laid;
}

namespace plv_pptx_engine::scatter {

// Appends the scatter detail elements to `out` in painting order: gridlines,
// tick labels, markers, the labels the cap leaves out (hidden), then each
// placed label after its leader. Does nothing without a scatter model or
// without solved x values.
void details(const seed::Laid& laid, const bar::Inputs& inputs,
             std::vector<plv_pptx_scene::Element>& out);

// The data-label patch of one point: "scatter"."dataLabels"."overrides"
// indexed by the point index when it is an array, else its member named by
// the index in decimal; null when absent.
const plv_json::Value& label_override(const plv_json::Value& document, std::size_t point);

}  // namespace plv_pptx_engine::scatter
