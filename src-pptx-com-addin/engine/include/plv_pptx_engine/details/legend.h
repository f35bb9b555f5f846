// The legend entries of a chart: per entry of the legend grid its icon and/or
// line marker, the point marker of line and area series, and its text, placed
// inside the legend box of the chart's furniture.
#pragma once

#include <vector>

#include <plv_pptx_scene/scene.h>

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar
namespace plv_pptx_engine::seed {
struct Laid;
}  // namespace plv_pptx_engine::seed

namespace plv_pptx_engine::details {

// Appends every legend entry's elements to `out`; nothing when the chart has
// no legend box.
void legend_entries(const seed::Laid& laid, const bar::Inputs& inputs,
                    std::vector<plv_pptx_scene::Element>& out);

}  // namespace plv_pptx_engine::details
