// Labels the user dragged by hand: reading their offsets from the document and
// placing the other labels around them.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/label_placement/placement.h"

namespace plv_pptx_engine::label_placement {

using ManualOffset = std::optional<std::pair<double, double>>;

// The offset (dx, dy) in pixels kept under a label override's
// "manualPlacement" (null when the key is missing): ratios of the plot width
// and height win over pixel offsets; none when neither is usable.
ManualOffset manual_offset(const plv_json::Value& placement, double width, double height);

// Places the labels, keeping those with an offset where the user put them
// (clamped so their centre stays half their size inside the frame
// frame_w x frame_h); the others avoid them. `offsets` matches the labels by
// position and may be shorter.
std::vector<State> layout_labels_with_manual(std::span<const Label> labels,
                                             std::span<const ManualOffset> offsets,
                                             std::span<const Obstacle> obstacles,
                                             const plv_pptx_scene::Edges& bounds,
                                             const Preset& preset, double frame_w, double frame_h);

}  // namespace plv_pptx_engine::label_placement
