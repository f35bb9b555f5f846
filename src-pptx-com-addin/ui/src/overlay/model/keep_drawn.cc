// After a relayout, selected parts that are no longer drawn move to the
// nearest drawn member of their indexed family, or are dropped.
#include <algorithm>

#include "plv_pptx_ui/overlay/geom/hit.h"
#include "plv_pptx_ui/overlay/model/state.h"

namespace plv_pptx_ui::overlay_model {

using overlay_geom::Selection;

void OverlayState::keep_selection_drawn() {
  if (!view || view->chart.placed.empty() || !part_selection || part_selection->first != view->chart.key) return;
  const auto& placed = view->chart.placed;
  std::vector<Selection> entries;
  if (const auto* parts = std::get_if<Selection::Parts>(&part_selection->second.value)) {
    entries = parts->entries;
  } else {
    entries.push_back(part_selection->second);
  }
  std::vector<Selection> kept;
  std::vector<std::pair<std::string, std::string>> renames;
  bool changed = false;
  for (auto& entry : entries) {
    const auto* e = std::get_if<Selection::Element>(&entry.value);
    if (!e || e->key == "plotArea" || !Selection::keys(entry, placed).empty()) {
      kept.push_back(std::move(entry));
      continue;
    }
    changed = true;
    if (auto n = overlay_geom::nearest_drawn(placed, e->key)) {
      renames.emplace_back(e->key, *n);
      Selection moved{Selection::Element{*n}};
      if (std::find(kept.begin(), kept.end(), moved) == kept.end()) kept.push_back(std::move(moved));
    }
  }
  if (changed) {
    auto next = Selection::from_parts(std::move(kept));
    if (next) {
      part_selection->second = std::move(*next);
    } else {
      part_selection.reset();
    }
  }
  if (!part_selection) {
    clicked_key.reset();
    return;
  }
  if (clicked_key &&
      std::none_of(placed.begin(), placed.end(), [&](const overlay_geom::Placed& p) { return p.id == *clicked_key; })) {
    auto r = std::find_if(renames.begin(), renames.end(), [&](const auto& x) { return x.first == *clicked_key; });
    if (r != renames.end()) {
      clicked_key = r->second;
    } else if (auto n = overlay_geom::nearest_drawn(placed, *clicked_key)) {
      clicked_key = *n;
    }
  }
  dirty = dirty || changed;
}

}  // namespace plv_pptx_ui::overlay_model
