// After a relayout, selected parts that are no longer drawn move to the
// nearest drawn member of their indexed family (a waterfall column to its
// own key of the type it now has), or are dropped.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "plv_pptx_ui/overlay/geom/hit.h"
#include "plv_pptx_ui/overlay/model/state.h"

namespace plv_pptx_ui::overlay_model {

using overlay_geom::Selection;

namespace {

// A waterfall column whose type changes is drawn under another key of the
// same category ("segment-2-0" becomes the total "segment-2-total", and back
// again): the drawn key of the column the user selected, none for any other.
std::optional<std::string> same_column(const std::vector<overlay_geom::Placed>& placed, std::string_view key) {
  constexpr std::string_view kSegment = "segment-";
  if (!key.starts_with(kSegment)) return std::nullopt;
  const std::string_view rest = key.substr(kSegment.size());
  const auto dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 ||
      !std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(dash),
                   [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const std::string column = std::string(kSegment) + std::string(rest.substr(0, dash + 1));
  const bool total = rest.substr(dash + 1) == "total";
  for (const auto& p : placed) {
    if (p.kind != plv_pptx_scene::ElementKind::Segment || !p.id.starts_with(column)) continue;
    const std::string_view own = std::string_view(p.id).substr(column.size());
    if (total ? !own.empty() && std::all_of(own.begin(), own.end(), [](char c) { return c >= '0' && c <= '9'; })
              : own == "total")
      return p.id;
  }
  return std::nullopt;
}

}  // namespace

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
    if (auto n = same_column(placed, e->key); n || (n = overlay_geom::nearest_drawn(placed, e->key))) {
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
