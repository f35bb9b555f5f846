// Data labels of bars and area segments, and the placement of every label
// that the detail pass does not put at a fixed spot: waiting total labels,
// labels of line and stacked-area charts, bar and area data labels and the
// labels of combination line series. The placement engine decides the final
// boxes; labels it moves away from their marks get leader lines.
#pragma once

#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/details/totals.h"
#include "plv_pptx_engine/label_placement/placement.h"

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::seed {
struct Laid;
}

namespace plv_pptx_engine::details {

// The labels prepared before placement. `obstacles` is the shared obstacle
// list: one per bar or area segment (role 5), then those of the combination
// line labels; the labels' own-obstacle positions index into it.
struct PreparedLabels {
  std::vector<label_placement::Obstacle> obstacles;
  std::vector<label_placement::Label> labels;       // bar and area data labels
  std::vector<plv_pptx_scene::Element> elements;    // one per label, same order
  std::vector<label_placement::Label> line_labels;  // combination line series
  std::vector<plv_pptx_scene::Element> line_elements;
  label_placement::Preset preset;  // for the data labels
};

// The data labels of the chart's segments, not yet placed.
PreparedLabels prepare_data_labels(const seed::Laid& laid, const bar::Inputs& inputs);

// The placement preset of the chart's data labels.
label_placement::Preset data_label_preset(const seed::Laid& laid);

// Places the waiting totals of `totals`, the line and stacked-area chart
// labels, the data labels and the combination line labels, in that order,
// and appends them with their leader lines to `out`. The obstacles of the
// directly placed totals join the shared list once the waiting totals are
// placed; `totals.direct` itself is not appended here.
// The waiting totals' elements are moved out of `totals`, not copied.
void place_labels(const seed::Laid& laid, const bar::Inputs& inputs, PreparedLabels prepared,
                  Totals totals, std::vector<plv_pptx_scene::Element>& out);

// Both steps at once.
void data_labels(const seed::Laid& laid, const bar::Inputs& inputs, Totals totals,
                 std::vector<plv_pptx_scene::Element>& out);

}  // namespace plv_pptx_engine::details
