// Data-label specifications of the line series of a combination (or line)
// chart: the obstacles their lines and markers make, one placement label per
// shown label, and the unplaced label elements. The data-label step places
// them together with the other labels.
#pragma once

#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/label_placement/placement.h"

namespace plv_pptx_engine::seed {
struct Laid;
}  // namespace plv_pptx_engine::seed

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::details {

struct LineLabelSpecs {
  // Role 3 samples along each line piece and a role 2 box per marker, each
  // with its category index.
  std::vector<label_placement::Obstacle> obstacles;
  // One per shown label; `own_obstacle` indexes `obstacles` above (shift it
  // when appending these obstacles to a longer list).
  std::vector<label_placement::Label> labels;
  // One per label, same order; bounds (0, 0, w, h) in points until placed.
  std::vector<plv_pptx_scene::Element> elements;
};

// Who reads the obstacles: a combination's bar labels avoid its lines
// whether or not a line label shows (`always`); a line chart's obstacles
// serve its own labels only, so with none shown there are none to make
// (`for_labels`), which spares a long chart a box per point.
enum class LineObstacles { always, for_labels };

LineLabelSpecs line_label_specs(const seed::Laid& laid, const bar::Inputs& inputs,
                                LineObstacles obstacles = LineObstacles::always);

}  // namespace plv_pptx_engine::details
