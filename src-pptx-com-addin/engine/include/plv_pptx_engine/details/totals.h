// Total labels of stacked, 100%, waterfall and clustered charts. Most sit at
// a fixed home box and become obstacles for the data-label placement; totals
// of stacked areas, dragged totals and every clustered-bar total wait for the
// label placement engine instead.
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

// A total label that the placement engine places later.
struct WaitingTotal {
  label_placement::Label label;      // box at its home position, 4 px wider
  plv_pptx_scene::Element element;   // bounds = the home box (points)
  bool manual = false;               // dragged by the user: read its offset
};

struct Totals {
  // Placed at their home box: appended to the scene at once, in this order.
  std::vector<plv_pptx_scene::Element> direct;
  // One role-1 obstacle per direct total (its box widened by 2 px a side).
  std::vector<label_placement::Obstacle> obstacles;
  // Placement and manual totals, in the order the families produced them.
  std::vector<WaitingTotal> waiting;
};

// All total labels of the chart: horizontal then vertical stacked and percent
// charts, waterfalls, then clustered bars. Empty when the value scale has no
// range. Never fails on document content.
Totals totals(const seed::Laid& laid, const bar::Inputs& inputs);

}  // namespace plv_pptx_engine::details
