// Total labels of stacked, 100%, waterfall and clustered charts. Most sit at
// a fixed home box and become obstacles for the data-label placement; totals
// of stacked areas, dragged totals and every clustered-bar total wait for the
// label placement engine instead.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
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

// The total labels that the placement engine places later, entry k of each
// list belonging to one total. A total's element is made only once its place
// is known, straight where it stays in the scene: on a long chart (one total
// a bar) a finished element moved on is several hundred bytes a label.
struct WaitingTotals {
  // What a waiting total's element is made from.
  struct Made {
    std::string id;
    std::size_t category = 0;
    std::optional<std::size_t> series;
    plv_pptx_scene::Rect home;  // the home box (points)
    std::string text;
    std::string_view align;  // a literal
  };

  std::vector<label_placement::Label> labels;  // box at its home position, 4 px wider
  std::vector<Made> made;
  std::vector<bool> manual;  // dragged by the user: read its offset
  // The style every total shares when none overrides it (content and
  // alignment are each total's own); else `styled` holds each total's text.
  std::optional<plv_pptx_scene::Text> plain;
  std::vector<plv_pptx_scene::Text> styled;

  std::size_t size() const { return made.size(); }
  bool empty() const { return made.empty(); }
  // Total k's element at its home box.
  plv_pptx_scene::Element element(std::size_t k) const;
  // The same, made in `e` (a fresh element) with total k's texts moved into
  // it: each total is taken once.
  void take(std::size_t k, plv_pptx_scene::Element& e);
};

struct Totals {
  // Placed at their home box: appended to the scene at once, in this order.
  std::vector<plv_pptx_scene::Element> direct;
  // One role-1 obstacle per direct total (its box widened by 2 px a side).
  std::vector<label_placement::Obstacle> obstacles;
  // Placement and manual totals, in the order the families produced them.
  WaitingTotals waiting;
};

// All total labels of the chart: horizontal then vertical stacked and percent
// charts, waterfalls, then clustered bars. Empty when the value scale has no
// range. Never fails on document content.
Totals totals(const seed::Laid& laid, const bar::Inputs& inputs);
// The same with the direct totals appended to `direct` instead (the scene's
// list, where they stay), and none in the result's own list.
Totals totals(const seed::Laid& laid, const bar::Inputs& inputs,
              std::vector<plv_pptx_scene::Element>& direct);

}  // namespace plv_pptx_engine::details
