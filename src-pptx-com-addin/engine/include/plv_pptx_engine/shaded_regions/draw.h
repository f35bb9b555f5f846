// The scene elements of a chart's shaded regions: per region a translucent
// body, an optional border drawn inside the region's edge and an optional
// label, all of kind "annotation" keyed "shaded-region-{id}". The scene entry
// paints them right after the frame so that they lie behind the chart.
#pragma once

#include <vector>

#include <plv_pptx_scene/scene.h>

namespace plv_pptx_engine::seed {
struct Laid;
}
namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::shaded_regions {

// Regions in ascending id order, each as body, border, label. Only the
// context's recorded text sizes and live measurer are used (to wrap labels).
// Empty when the chart has no readable region or no region axes.
std::vector<plv_pptx_scene::Element> draw(const seed::Laid& laid, const bar::Inputs& inputs);

}  // namespace plv_pptx_engine::shaded_regions
