/*
 * Turns the current selection into the handles shown over the chart. handles() chooses between bar
 * gaps, docking, label placement and axis handles, while spacing_handles and annotation_handles
 * answer separately for the same selection. Axis and annotation points are scaled by 0.75 and
 * shifted by the origin; boxes taken from placed elements for docking and labels are passed on
 * unchanged. A selection that does not apply gives an empty list.
 */
#include <algorithm>

#include "plv_pptx_ui/overlay/geom/hit.h"
#include "plv_pptx_ui/overlay/handles/part_handles.h"

namespace plv_pptx_ui::overlay_handles {

using overlay_geom::Placed;
using overlay_geom::Selection;

namespace {

// A Parts selection is not bar-like in itself, so callers unpack it with entries_of first.
bool bar_like(const Selection& s) {
  if (std::holds_alternative<Selection::Series>(s.value) || std::holds_alternative<Selection::Totals>(s.value)) {
    return true;
  }
  const auto* e = std::get_if<Selection::Element>(&s.value);
  return e && e->key.size() >= 8 && e->key.starts_with("segment-");
}

// Matches the totals as a whole or a single total bar, with a key such as "segment-2-total".
bool total_like(const Selection& s) {
  if (std::holds_alternative<Selection::Totals>(s.value)) return true;
  const auto* e = std::get_if<Selection::Element>(&s.value);
  return e && e->key.starts_with("segment-") && e->key.ends_with("-total");
}

// A selection that is not Parts becomes a list of itself, so callers handle one and many alike.
// The pointers refer into s and must not outlive it.
std::vector<const Selection*> entries_of(const Selection& s) {
  std::vector<const Selection*> out;
  if (const auto* parts = std::get_if<Selection::Parts>(&s.value)) {
    for (const auto& e : parts->entries) out.push_back(&e);
  } else {
    out.push_back(&s);
  }
  return out;
}

std::vector<Handle> wrap(std::vector<overlay_geom::GapHandle> gaps) {
  std::vector<Handle> out;
  out.reserve(gaps.size());
  for (auto& g : gaps) out.push_back(Handle{handle::Gap{std::move(g)}});
  return out;
}

std::optional<Rect> legend_box(const std::vector<Placed>& placed) {
  std::optional<Rect> box;
  for (const auto& e : placed) {
    if (!e.id.starts_with("legendIcon-") && !e.id.starts_with("legendText-")) continue;
    if (!box) {
      box = e.bounds;
      continue;
    }
    // The far edges are taken before x and y move, because they depend on the old origin. A box at
    // x 10, width 20, joined with one at x 5, width 10, has its right edge at 30 and becomes x 5,
    // width 25; moving x first would lose 5.
    const double x1 = std::max(box->x + box->w, e.bounds.x + e.bounds.w);
    const double y1 = std::max(box->y + box->h, e.bounds.y + e.bounds.h);
    box->x = std::min(box->x, e.bounds.x);
    box->y = std::min(box->y, e.bounds.y);
    box->w = x1 - box->x;
    box->h = y1 - box->y;
  }
  return box;
}

// Selecting one legend icon or text gives a dock handle for the whole legend. Label handles appear
// just for keys with an entry in labels, so a label that label_setup did not list gets none.
std::vector<Handle> element_handles(const std::vector<Placed>& placed, const std::string& k, const LabelSetup* labels) {
  std::vector<Handle> out;
  if (k.starts_with("legendIcon-") || k.starts_with("legendText-") || k == "legend" || k == "legend-labels" ||
      k == "legend-markers") {
    if (auto box = legend_box(placed)) out.push_back(Handle{handle::Dock{"legend", *box}});
  } else if (k.starts_with("sizeKey")) {
    if (auto area = size_key_area(placed)) out.push_back(Handle{handle::Dock{"sizeKey", *area}});
  } else if (labels && labels->path(k)) {
    for (const auto& e : placed) {
      if (e.id == k) out.push_back(Handle{handle::LabelPlacement{k, e.bounds}});
    }
  }
  return out;
}

std::vector<Handle> axis_handles(const ValueAxis& axis, const Bars& bars, double origin_x, double origin_y) {
  std::vector<Handle> out;
  const AxisGeometry& g = axis.geometry;
  const bool horizontal = g.side_code >= 2;
  if (axis.bounds_effective && !bars.percent) {
    for (std::uint8_t bound = 0; bound < 2; ++bound) {
      const double along = bound == 0 ? g.start_px : g.end_px;
      // Along a horizontal axis the pixel position runs in x and also takes offset_px; on a
      // vertical axis it runs in y and the offset is not applied.
      const double px = horizontal ? along + g.offset_px : g.line_x;
      const double py = horizontal ? g.line_y : along;
      out.push_back(Handle{handle::Bound{origin_x + 0.75 * px, origin_y + 0.75 * py, bound, horizontal}});
    }
  }
  // With fewer than two intervals left for the axis range there is nothing to choose between, so
  // no handle is made.
  const auto options = plv_pptx_handles::axis::filter_options_by_axis_range(axis.interval_options, g.min, g.max);
  if (options.size() >= 2) {
    // Each optional is passed as a flag and a value; the 0 is a filler that goes with a false
    // flag.
    const double interval = plv_pptx_handles::axis::current_interval(
        axis.preferred_interval.has_value(), axis.preferred_interval.value_or(0), axis.custom_interval.has_value(),
        axis.custom_interval.value_or(0), options);
    const auto [hx, hy] = plv_pptx_handles::axis::interval_handle(drag_geometry(g), interval);
    out.push_back(Handle{handle::TickInterval{origin_x + 0.75 * hx, origin_y + 0.75 * hy, interval, horizontal}});
  }
  return out;
}

}  // namespace

// The values are passed by position, so their order must match the fields of the target Geometry.
plv_pptx_handles::axis::Geometry drag_geometry(const AxisGeometry& g) {
  return plv_pptx_handles::axis::Geometry{g.min, g.max, g.start_px, g.end_px, g.line_x, g.line_y, g.offset_px,
                                          g.side_code};
}

std::vector<Handle> handles(const std::vector<Placed>& placed, const std::vector<std::string>& selected,
                            const std::optional<Selection>& selection, const ValueAxis* axis, const LabelSetup* labels,
                            const Bars& bars, double origin_x, double origin_y) {
  if (!selection) return {};
  const auto entries = entries_of(*selection);
  // Bar handles require every entry to be bar-like; one other entry in a Parts selection skips
  // this block and ends in the empty list. An empty Parts selection also passes this test.
  if (std::all_of(entries.begin(), entries.end(), [](const Selection* e) { return bar_like(*e); })) {
    // Waterfall is decided before the total check, so selected totals still get handles there. On
    // other bar charts a single total among the entries suppresses them all.
    if (bars.waterfall) return wrap(overlay_geom::bar_gap_handles(placed, selected, bars.horizontal));
    if (bars.mekko) return {};
    if (std::any_of(entries.begin(), entries.end(), [](const Selection* e) { return total_like(*e); })) return {};
    return wrap(overlay_geom::gap_handles(placed, selected, bars.horizontal));
  }
  if (const auto* e = std::get_if<Selection::Element>(&selection->value)) return element_handles(placed, e->key, labels);
  if (const auto* a = std::get_if<Selection::Axis>(&selection->value)) {
    // The caller supplies the geometry of one axis, so a selected axis on another side gets no
    // handles.
    if (axis && a->side == axis->side) return axis_handles(*axis, bars, origin_x, origin_y);
  }
  return {};
}

std::vector<Handle> spacing_handles(const std::vector<Placed>& placed, const std::optional<Selection>& selection,
                                    const std::vector<overlay_spacing::SpacingSetup>& setups, double origin_x,
                                    double origin_y, double scale) {
  std::vector<Handle> out;
  const auto* e = selection ? std::get_if<Selection::Element>(&selection->value) : nullptr;
  if (!e) return out;
  const auto element = overlay_spacing::element_of(e->key);
  if (!element) return out;
  const auto setup = std::find_if(setups.begin(), setups.end(), [&](const auto& s) { return s.id == *element; });
  if (setup == setups.end()) return out;
  std::optional<Rect> box;
  // The legend is drawn as separate icons and texts, so its box is their union; other elements are
  // looked up by one id.
  if (*element == "legend") {
    box = legend_area(placed);
  } else {
    std::string id = *element;
    // Setup ids write "axisTitle:" where placed ids have "axisTitle-". Both are 10 characters
    // long, so the position stays valid, and a replaced part no longer matches, which ends the
    // loop.
    for (std::size_t at = id.find("axisTitle:"); at != std::string::npos; at = id.find("axisTitle:", at)) {
      id.replace(at, 10, "axisTitle-");
    }
    for (const auto& p : placed) {
      if (p.id == id) {
        box = p.bounds;
        break;
      }
    }
  }
  if (!box) return out;
  const overlay_spacing::Rect element_box{box->x, box->y, box->w, box->h};
  const bool vertical = setup->side == "top" || setup->side == "bottom";
  // One element yields two handles, for the gap at its edge and the inner gap, each with its own
  // band and grip point.
  for (const char* gap : {"edge", "inner"}) {
    const auto [band, point] = overlay_spacing::place(*setup, gap, element_box, {origin_x, origin_y}, scale);
    out.push_back(Handle{handle::Spacing{*element, gap, Rect{band.x, band.y, band.w, band.h},
                                         point.first, point.second, vertical}});
  }
  return out;
}

std::vector<Handle> annotation_handles(const std::optional<Selection>& selection, const AnnotationSetup* setup,
                                       double origin_x, double origin_y) {
  std::vector<Handle> out;
  const auto* e = selection ? std::get_if<Selection::Element>(&selection->value) : nullptr;
  constexpr std::string_view kPrefix = "annotation-";
  if (!setup || setup->grips.empty() || !e || !e->key.starts_with(kPrefix)) return out;
  const std::string_view rest = std::string_view(e->key).substr(kPrefix.size());
  // The grip's key must be followed by "-" and at least one more character.
  const auto named = std::find_if(setup->grips.begin(), setup->grips.end(), [&](const auto& g) {
    // The size check comes before the index, which keeps rest[g.first.size()] in range. For the
    // key "annotation-a-0", rest is "a-0" and a grip keyed "a" matches; "annotation-a-" does not.
    return !g.first.empty() && rest.size() > g.first.size() + 1 && rest.starts_with(g.first) &&
           rest[g.first.size()] == '-';
  });
  if (named == setup->grips.end()) return out;
  const std::string key = named->first;
  // Several grips can share one key, so all of them are returned, not just the one that matched.
  for (const auto& [k, grip] : setup->grips) {
    if (k != key) continue;
    out.push_back(Handle{handle::AnnotationGrip{k, grip.kind, origin_x + 0.75 * grip.x, origin_y + 0.75 * grip.y,
                                                setup->horizontal}});
  }
  return out;
}

}  // namespace plv_pptx_ui::overlay_handles
