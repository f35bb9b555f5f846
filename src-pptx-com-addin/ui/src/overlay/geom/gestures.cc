/*
 * Works out the next selection from a clicked element and the current selection. select and
 * select_in turn a placed element into a Selection, the latter taking legend clicks step by step
 * from the whole to the part; toggle, range and expand then combine, span or widen selections.
 * They hold no state, so the caller passes in the current selection or the anchor and stores the
 * result. Selection::family decides which selections can be joined, and Selection::from_parts
 * builds the combined ones. It may yield nothing, which is why several results are optional or
 * fall back to the input.
 */
#include <algorithm>
#include <map>
#include <set>

#include "overlay/geom/keys.h"
#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "plv_pptx_ui/overlay/geom/gestures.h"
#include "plv_pptx_ui/series_labels.h"

namespace plv_pptx_ui::overlay_geom {

namespace {

using plv_pptx_scene::ElementKind;

Selection element(std::string key) { return Selection{Selection::Element{std::move(key)}}; }

// Lets callers treat a single selection and a combined one alike, as a list.
std::vector<Selection> entries_of(const Selection& s) {
  if (const auto* p = std::get_if<Selection::Parts>(&s.value)) return p->entries;
  return {s};
}

// True for the selection as a whole and for one of its parts.
bool contains(const Selection* current, const Selection& x) {
  if (!current) return false;
  if (*current == x) return true;
  const auto* p = std::get_if<Selection::Parts>(&current->value);
  return p && std::find(p->entries.begin(), p->entries.end(), x) != p->entries.end();
}

bool contains_element_prefix(const Selection* current, std::string_view prefix) {
  if (!current) return false;
  for (const auto& e : entries_of(*current)) {
    if (const auto* el = std::get_if<Selection::Element>(&e.value); el && el->key.starts_with(prefix)) return true;
  }
  return false;
}

// An element without a category may still be an axis label, whose number follows the second dash:
// axisLabel-bottom-3 gives 3.
std::optional<std::uint32_t> range_index(const Placed& p) {
  if (p.category) return p.category;
  if (!p.id.starts_with("axisLabel-")) return std::nullopt;
  const auto rest = std::string_view(p.id).substr(10);
  const auto dash = rest.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  return key_number(rest.substr(dash + 1));
}

// Inclusive, and the two ends may come in either order, as a range can be drawn backwards.
bool between(std::uint32_t v, std::uint32_t a, std::uint32_t b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// Sorted, so that two selections covering the same elements compare equal whatever their order.
std::vector<std::string> sorted_keys(const Selection& s, const std::vector<Placed>& placed) {
  auto k = Selection::keys(s, placed);
  std::sort(k.begin(), k.end());
  return k;
}

}  // namespace

// Sends decorations to the element they belong to: dataLabelBackground-1-2 selects dataLabel-1-2,
// and areaLine-3-0 selects area-3. Other keys select themselves.
Selection select(std::string_view key) {
  if (key.starts_with("dataLabelBackground-")) return element("dataLabel-" + std::string(key.substr(20)));
  if (key.starts_with("axisBreak-")) {
    const auto rest = key.substr(10);
    const auto n = rest.substr(0, rest.find('-'));
    // Without a plain number after the prefix, the key falls through to the cases below.
    if (!n.empty() && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return element("axisBreak-" + std::string(n));
  }
  if (const auto region = plv_pptx_engine::shaded_regions::region_id_of(key))
    return element(plv_pptx_engine::shaded_regions::element_key(*region));
  if (key.size() > 8 && key.starts_with("areaLine-")) {
    const auto rest = key.substr(9);
    return element("area-" + std::string(rest.substr(0, rest.find('-'))));
  }
  return element(std::string(key));
}

// As select, but with regard to what is selected already. Repeated clicks on a legend text lead
// from the legend to its labels and then to the single label. Marker clicks start the same way,
// but from the markers on they reach the series itself.
Selection select_in(const Placed& e, const Selection* current, const std::vector<std::string>& value_sides,
                    const std::vector<Placed>& placed) {
  const std::string_view key = e.id;
  const bool marker = key.size() > 10 && key.starts_with("legendIcon-");
  const bool text = key.size() > 10 && key.starts_with("legendText-");
  if (marker || text) {
    const std::string own = marker ? "legend-markers" : "legend-labels";
    const std::string other = marker ? "legend-labels" : "legend-markers";
    // The markers, or one of them, are selected already, so this click means the series behind the
    // marker. This has to come before the general legend steps, which would answer with the single
    // marker.
    if (marker && (contains(current, element("legend-markers")) || contains_element_prefix(current, "legendIcon-"))) {
      std::vector<Selection> entries;
      const std::string_view rest = key.substr(11);
      // A marker key that does not end in a number stands for the totals.
      if (const auto s = key_number(rest); !s) {
        entries.push_back(Selection{Selection::Totals{}});
      } else {
        // Looks for what draws the series in this chart: bar segments first, then a line, a slice,
        // or single points. If none is placed, the series is selected all the same.
        const bool has_segment = std::any_of(placed.begin(), placed.end(), [&](const Placed& p) {
          return p.kind == ElementKind::Segment && p.series == *s;
        });
        if (has_segment) {
          entries.push_back(Selection{Selection::Series{*s}});
        } else if (find_placed(placed, "line-" + std::to_string(*s))) {
          entries.push_back(element("line-" + std::to_string(*s)));
        } else if (find_placed(placed, "slice-" + std::to_string(*s))) {
          entries.push_back(element("slice-" + std::to_string(*s)));
        } else {
          for (const auto& p : placed) {
            if (p.kind == ElementKind::Point && p.series == *s) entries.push_back(element(p.id));
          }
          if (entries.empty()) entries.push_back(Selection{Selection::Series{*s}});
        }
      }
      // The marker joins the entries, and legend_series_click later recognises the selection by
      // it.
      entries.push_back(element(std::string(key)));
      return *Selection::from_parts(std::move(entries));
    }
    if (!current) return element("legend");
    // A click on the other kind of legend part switches groups at the same level: from markers to
    // labels or back.
    if (contains(current, element(other))) return element(own);
    if (contains(current, element(own))) return element(std::string(key));
    if (contains_element_prefix(current, "legendText-") || contains_element_prefix(current, "legendIcon-"))
      return element(std::string(key));
    if (contains(current, element("legend"))) return element(own);
    return element("legend");
  }
  if (const auto side = axis_side(key);
      side && std::find(value_sides.begin(), value_sides.end(), *side) != value_sides.end()) {
    // Tick labels on a value axis stay selectable by themselves; other parts of the axis select
    // the whole axis.
    if (e.kind == ElementKind::TickLabel) return select(key);
    return Selection{Selection::Axis{*side}};
  }
  return select(key);
}

// Adds the clicked selection or takes it out if present. With nothing selected, or something of
// another family, the click replaces it and the flag is true. Taking out entries can leave
// nothing, hence the optional.
std::pair<std::optional<Selection>, bool> toggle(const Selection* current, const Selection& clicked) {
  if (!current || Selection::family(*current) != Selection::family(clicked)) return {clicked, true};
  auto entries = entries_of(*current);
  auto it = std::find(entries.begin(), entries.end(), clicked);
  if (it != entries.end()) {
    entries.erase(it);
  } else {
    entries.push_back(clicked);
  }
  return {Selection::from_parts(std::move(entries)), false};
}

// Collects the block between two elements as drawn: the categories from one to the other, and
// within them the same span of ranks. The pointers in the result are those of candidates. An
// element without a category, or not among the candidates, gives nullopt.
std::optional<std::vector<const Placed*>> drawn_range(const std::vector<const Placed*>& candidates, const Placed& a,
                                                      const Placed& c, bool horizontal) {
  std::map<std::uint32_t, std::vector<const Placed*>> groups;
  for (const auto* p : candidates) {
    if (p->category) groups[*p->category].push_back(p);
  }
  auto along = [&](const Placed* p) { return horizontal ? p->bounds.y + p->bounds.h / 2 : p->bounds.x + p->bounds.w / 2; };
  auto across = [&](const Placed* p) { return horizontal ? p->bounds.x + p->bounds.w / 2 : p->bounds.y + p->bounds.h / 2; };
  struct Cat {
    std::uint32_t index;
    std::vector<const Placed*> members;
    double mean;
  };
  std::vector<Cat> cats;
  for (auto& [index, members] : groups) {
    std::stable_sort(members.begin(), members.end(), [&](const Placed* l, const Placed* r) {
      if (std::abs(along(l) - along(r)) > 0.5) return along(l) < along(r);
      // Members at the same place along the category axis are stacked, and are ranked from left to
      // right in horizontal charts and from bottom to top otherwise, where a larger y is lower.
      return horizontal ? across(l) < across(r) : across(l) > across(r);
    });
    double sum = 0;
    for (const auto* m : members) sum += along(m);
    cats.push_back(Cat{index, members, sum / static_cast<double>(members.size())});
  }
  // Ordered by position on screen rather than by index, so the block is what lies between the two
  // elements even when the categories are drawn in another order.
  std::stable_sort(cats.begin(), cats.end(), [](const Cat& l, const Cat& r) {
    if (l.mean != r.mean) return l.mean < r.mean;
    return l.index < r.index;
  });
  auto locate = [&](const Placed& p) -> std::optional<std::pair<std::size_t, std::size_t>> {
    if (!p.category) return std::nullopt;
    for (std::size_t i = 0; i < cats.size(); ++i) {
      if (cats[i].index != *p.category) continue;
      for (std::size_t j = 0; j < cats[i].members.size(); ++j) {
        if (cats[i].members[j]->id == p.id) return std::pair{i, j};
      }
      return std::nullopt;
    }
    return std::nullopt;
  };
  const auto la = locate(a), lc = locate(c);
  if (!la || !lc) return std::nullopt;
  std::vector<const Placed*> out;
  for (std::size_t i = std::min(la->first, lc->first); i <= std::max(la->first, lc->first); ++i) {
    const auto& m = cats[i].members;
    // Ranks, not series numbers: from rank 2 in one category to rank 0 in another takes ranks 0 to
    // 2 in those between. A category with two members gives two, which the size check ensures.
    for (std::size_t j = std::min(la->second, lc->second); j <= std::max(la->second, lc->second) && j < m.size(); ++j)
      out.push_back(m[j]);
  }
  return out;
}

// Spans from the anchor to the clicked selection. The attempts go from special to general: series
// labels, the drawn block, a comparison by series and category numbers, and whole series if one
// side is no placed element. As in toggle, the flag is true when there is no anchor or its family
// differs.
std::pair<Selection, bool> range(const Selection* anchor, const Selection& clicked, const std::vector<Placed>& placed,
                                 bool horizontal) {
  if (!anchor || Selection::family(*anchor) != Selection::family(clicked)) return {clicked, true};
  // An empty list of keys may give no selection; the clicked one then stands in.
  auto parts_of_keys = [&](const std::vector<std::string>& keys) -> Selection {
    std::vector<Selection> entries;
    for (const auto& k : keys) entries.push_back(element(k));
    if (auto s = Selection::from_parts(std::move(entries))) return std::move(*s);
    return clicked;
  };
  const auto* ea = std::get_if<Selection::Element>(&anchor->value);
  const auto* ec = std::get_if<Selection::Element>(&clicked.value);
  const Placed* A = ea ? find_placed(placed, ea->key) : nullptr;
  const Placed* C = ec ? find_placed(placed, ec->key) : nullptr;
  if (A && C) {
    if (auto labels = series_labels::range(horizontal, placed, A->id, C->id)) {
      std::vector<std::string> keys;
      for (const auto& l : *labels) keys.push_back(l.id);
      return {parts_of_keys(keys), false};
    }
    const std::string family = Selection::family(clicked);
    const bool total = C->id.ends_with("-total");
    std::vector<const Placed*> candidates;
    for (const auto& p : placed) {
      // Totals and other elements are kept apart, so a range ending on a total does not take in
      // ordinary segments.
      if (Selection::family(element(p.id)) == family && p.id.ends_with("-total") == total) candidates.push_back(&p);
    }
    auto blocky = [](std::string_view k) {
      return k.starts_with("segment-") || k.starts_with("dataLabel-") || k.starts_with("totalLabel-");
    };
    // These kinds are laid out as a grid of categories and stacks, so the block on screen counts.
    // If drawn_range finds no place for either end, the number comparison below takes over.
    if (blocky(A->id) && blocky(C->id)) {
      if (auto block = drawn_range(candidates, *A, *C, horizontal)) {
        std::vector<std::string> keys;
        for (const auto* p : *block) keys.push_back(p->id);
        return {parts_of_keys(keys), false};
      }
    }
    const auto ia = range_index(*A), ic = range_index(*C);
    std::vector<std::string> keys;
    for (const auto* p : candidates) {
      // Without a series on both ends the test is passed; with one on just a single end nothing
      // matches. The index test below works the same way.
      const bool series_ok = (p->series && A->series && C->series && between(*p->series, *A->series, *C->series)) ||
                             (!A->series && !C->series);
      const auto ip = range_index(*p);
      const bool index_ok = (ip && ia && ic && between(*ip, *ia, *ic)) || (!ia && !ic);
      if (series_ok && index_ok) keys.push_back(p->id);
    }
    return {parts_of_keys(keys), false};
  }
  const auto a = Selection::bar_series(*anchor), c = Selection::bar_series(clicked);
  if (a.empty() || c.empty()) return {clicked, false};
  std::vector<Selection> entries;
  // Runs over numbers in either direction: from series 4 to series 2 gives 2, 3 and 4.
  for (std::uint32_t s = std::min(a[0], c[0]); s <= std::max(a[0], c[0]); ++s) {
    entries.push_back(Selection{Selection::Series{s}});
    // At the greatest 32-bit number ++s would wrap to 0 and the loop would not end.
    if (s == 0xFFFFFFFFu) break;
  }
  return {*Selection::from_parts(std::move(entries)), false};
}

// Handles the combined selection of series and marker that select_in builds. For any other click
// it returns nullopt, which leaves the decision to the caller.
std::optional<Selection> legend_series_click(const Selection* current, const Selection& clicked, bool shift) {
  const auto* parts = std::get_if<Selection::Parts>(&clicked.value);
  if (!parts) return std::nullopt;
  const bool marker = std::any_of(parts->entries.begin(), parts->entries.end(), [](const Selection& e) {
    const auto* el = std::get_if<Selection::Element>(&e.value);
    return el && el->key.starts_with("legendIcon-");
  });
  if (!marker) return std::nullopt;
  if (shift && current && Selection::family(*current) == Selection::family(clicked)) {
    auto entries = entries_of(*current);
    // Shift merges entries not yet present. Unlike toggle, it takes nothing out.
    for (const auto& e : parts->entries) {
      if (std::find(entries.begin(), entries.end(), e) == entries.end()) entries.push_back(e);
    }
    return Selection::from_parts(std::move(entries));
  }
  return clicked;
}

// Widens a selection by one step, so repeated calls go from single elements to their series and
// then to everything of the family. Families other than series and element: are returned as they
// are.
Selection expand(const Selection& selection, const std::vector<Placed>& placed) {
  const std::string family = Selection::family(selection);
  if (family == "series") {
    std::vector<Selection> entries;
    for (auto s : Selection::bar_series(selection)) entries.push_back(Selection{Selection::Series{s}});
    bool totals = false;
    for (const auto& e : entries_of(selection)) {
      if (std::holds_alternative<Selection::Totals>(e.value)) totals = true;
      if (const auto* el = std::get_if<Selection::Element>(&e.value);
          el && el->key.starts_with("segment-") && el->key.ends_with("-total"))
        totals = true;
    }
    if (totals) entries.emplace_back(Selection{Selection::Totals{}});
    // The first step takes the whole of the series touched. If that covers the same keys as
    // before, the selection was already that wide, and the second step below takes in every series
    // with a segment.
    if (auto first = Selection::from_parts(entries); first && sorted_keys(*first, placed) != sorted_keys(selection, placed))
      return *first;
    // The set drops repeats, as a series has a segment per category, and gives the series in
    // ascending order.
    std::set<std::uint32_t> series;
    bool any_total = false;
    for (const auto& p : placed) {
      if (p.kind != ElementKind::Segment) continue;
      if (p.series) {
        series.insert(*p.series);
      } else if (p.id.ends_with("-total")) {
        any_total = true;
      }
    }
    std::vector<Selection> all;
    for (auto s : series) all.push_back(Selection{Selection::Series{s}});
    if (any_total) all.push_back(Selection{Selection::Totals{}});
    if (auto result = Selection::from_parts(std::move(all))) return std::move(*result);
    return selection;
  }
  if (family.starts_with("element:")) {
    const auto keys = Selection::keys(selection, placed);
    const std::set<std::string> selected(keys.begin(), keys.end());
    std::vector<const Placed*> members;
    for (const auto& p : placed) {
      if (Selection::family(element(p.id)) == family) members.push_back(&p);
    }
    std::set<std::uint32_t> selected_series;
    for (const auto* m : members) {
      if (selected.count(m->id) && m->series) selected_series.insert(*m->series);
    }
    std::vector<const Placed*> same;
    for (const auto* m : members) {
      if (m->series && selected_series.count(*m->series)) same.push_back(m);
    }
    // Widens to the touched series as long as one of their members is unselected. With one of
    // three members of series 1 selected, the result is those three; with all three selected, it
    // is the whole family, series 2 included. Members without a series go straight to the family.
    const bool widen_to_series =
        !same.empty() && (keys.empty() || std::any_of(same.begin(), same.end(), [&](const Placed* m) {
                            return !selected.count(m->id);
                          }));
    const auto& covered = widen_to_series ? same : members;
    std::vector<Selection> entries;
    for (const auto* m : covered) entries.push_back(element(m->id));
    if (auto result = Selection::from_parts(std::move(entries))) return std::move(*result);
    return selection;
  }
  return selection;
}

}  // namespace plv_pptx_ui::overlay_geom
