// Waterfall connectors: the thin lines joining each waterfall bar to the
// next, with colour, width and dash from the document and its per-connector
// overrides.
#pragma once

#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/laid.h"

namespace plv_pptx_engine::chart {

// "waterfallConnector-{i}" elements; empty unless the chart is a waterfall.
std::vector<plv_pptx_scene::Element> waterfall_connectors(const seed::Laid& laid);

}  // namespace plv_pptx_engine::chart
