// The placement entry with the choice of worker threads made explicit, so the
// threaded and the one-after-another runs can be compared, and likewise the
// neighbour walks along ordered anchors and obstacles against the buckets.
#pragma once

#include <span>
#include <vector>

#include "plv_pptx_engine/label_placement/placement.h"

namespace plv_pptx_engine::label_placement::detail {

std::vector<State> layout_labels_with(std::span<const Label> labels,
                                      std::span<const Obstacle> obstacles,
                                      const plv_pptx_scene::Edges& bounds, const Preset& preset,
                                      bool allow_threads, bool allow_sweeps = true);

}  // namespace plv_pptx_engine::label_placement::detail
