/*
 * Moves, resizes, copies and nudges the shaded regions of a chart and describes them in text.
 * RegionDrag::make takes a snapshot of the region and axes, on_move updates current, preview shows
 * it in a copy of the document, and finish turns it into a command. nudge does the same work for
 * key presses without a drag. Charts with category slots move in steps between snap positions;
 * other charts shift the x range by an amount in axis values.
 */
#include <algorithm>
#include <chrono>
#include <cmath>

#include "plv_pptx_ui/overlay/region.h"
#include "plv_pptx_ui_model/delete_action.h"
#include "plv_pptx_ui_model/shaded_regions.h"

namespace plv_pptx_ui::overlay_region {
namespace {

using plv_json::Value;
using plv_pptx_ui_model::commands::Command;
namespace commands_sr = plv_pptx_ui_model::shaded_regions;

constexpr const char* kDash = " \u2013 ";

// The subtraction is valid only because nearest_snap returns a pointer into this same vector.
std::optional<std::size_t> nearest_index(const std::vector<sr::CategorySnap>& snaps, double px) {
  const sr::CategorySnap* s = sr::nearest_snap(snaps, px);
  if (!s) return std::nullopt;
  return static_cast<std::size_t>(s - snaps.data());
}

// Orders the limits, since an axis scale may hold its min above its max; shift_value_edges is
// given the low end first.
std::pair<double, double> range_of(const sr::ValueAxis& axis) {
  return {std::min(axis.scale.min, axis.scale.max), std::max(axis.scale.min, axis.scale.max)};
}

// Null when the chart lacks the axis the range refers to; callers then leave the y range alone.
// The pointer reaches into axes.
const sr::ValueAxis* y_axis(const sr::RegionAxes& axes, const sr::YRange& y) {
  const bool secondary = y.range_axis == sr::RangeAxis::Secondary;
  const auto& axis = secondary ? axes.secondary : axes.primary;
  return axis ? &*axis : nullptr;
}

// A scatter region's x edges as value edges and back; a category edge does
// not belong on a value axis and stays as it is.
std::optional<sr::ValueEdge> as_value(const sr::RegionEdge& e) {
  if (const auto* v = std::get_if<sr::RegionEdge::Value>(&e.edge)) return sr::ValueEdge{sr::ValueEdge::Value{v->number}};
  if (const auto* end = std::get_if<sr::RegionEdge::End>(&e.edge)) return sr::ValueEdge{sr::ValueEdge::End{end->at_end}};
  return std::nullopt;
}
sr::RegionEdge as_region(const sr::ValueEdge& e) {
  if (const auto* v = std::get_if<sr::ValueEdge::Value>(&e.edge)) return sr::RegionEdge{sr::RegionEdge::Value{v->number}};
  if (const auto* end = std::get_if<sr::ValueEdge::End>(&e.edge)) return sr::RegionEdge{sr::RegionEdge::End{end->at_end}};
  // Any other kind of value edge has no counterpart on x and falls back to the axis start.
  return sr::RegionEdge{sr::RegionEdge::End{false}};
}

// Empty when either edge is a category edge, which tells the caller to keep the x range unchanged.
std::optional<sr::XRange> shift_x_values(const sr::XRange& x, const sr::ValueAxis& axis, double delta) {
  const auto from = as_value(x.from), to = as_value(x.to);
  if (!from || !to) return std::nullopt;
  const auto [lo, hi] = range_of(axis);
  const auto moved = sr::shift_value_edges(*from, *to, delta, lo, hi);
  return sr::XRange{as_region(moved.first), as_region(moved.second)};
}

std::string end_label(bool at_end) { return at_end ? "Axis end" : "Axis start"; }

// How a stored x edge reads without category snaps.
std::string plain_x_label(const sr::RegionEdge& e) {
  if (const auto* v = std::get_if<sr::RegionEdge::Value>(&e.edge)) return sr::format_value(v->number);
  if (const auto* end = std::get_if<sr::RegionEdge::End>(&e.edge)) return end_label(end->at_end);
  return "";
}

}  // namespace

int64_t system_millis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Builds the digits from the last to the first, so 36 gives "10" and 1295 gives "zz". The loop
// body runs at least once, which makes zero "0"; negative times count as zero.
std::string base36(int64_t millis) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  uint64_t n = millis < 0 ? 0 : static_cast<uint64_t>(millis);
  std::string out;
  do {
    out.insert(out.begin(), kDigits[n % 36]);
    n /= 36;
  } while (n > 0);
  return out;
}

// Empty when the document has no region with this id or its JSON cannot be read. Modes 0 and 1
// drag the x edges, 2 and 3 the y edges, and 4 or more the whole region. The clock can be passed
// in so that the ids of copies are predictable.
std::optional<RegionDrag> RegionDrag::make(const Value& document, std::string_view id, uint8_t mode,
                                           const sr::RegionAxes& axes, double press_x, double press_y, Clock clock) {
  const Value* all = document.is_object() && document.contains("annotations") && document["annotations"].is_object() &&
                             document["annotations"].contains("shadedRegions")
                         ? &document["annotations"]["shadedRegions"]
                         : nullptr;
  if (!all || !all->is_object() || !all->contains(id)) return std::nullopt;
  auto region = sr::ShadedRegion::from_json((*all)[id]);
  if (!region) return std::nullopt;
  RegionDrag d;
  d.id = std::string(id);
  // Set only for an axis with category slots; on_move later tests snaps to choose between category
  // steps and value shifts.
  if (axes.slots) d.snaps = sr::category_snaps(*axes.slots, axes.categories);
  for (auto it = all->begin(); it != all->end(); ++it) d.existing_ids.push_back(it.key());
  // stored keeps the region as it was at the press, while current follows the pointer.
  d.stored = d.current = *region;
  d.axes = axes;
  d.press_x = press_x, d.press_y = press_y;
  d.mode = mode > 4 ? 4 : mode;
  d.clock = clock ? std::move(clock) : Clock(system_millis);
  return d;
}

bool RegionDrag::on_move(bool copy_flag, double x, double y) {
  // Small jitters never move a region.
  if (!started && std::hypot(x - press_x, y - press_y) < 3) return false;
  bool forced = false;
  // Copying is decided once, on the move that starts the drag, and only for the whole region.
  // Changing the flag later has no effect.
  if (!started && copy_flag && mode == 4) {
    const std::string t = base36(clock());
    std::string candidate = id + "-copy-" + t;
    // If the id is taken, a counter is appended: "r-copy-k5", then "r-copy-k51", "r-copy-k52".
    for (int counter = 1; std::find(existing_ids.begin(), existing_ids.end(), candidate) != existing_ids.end();
         ++counter) {
      candidate = id + "-copy-" + t + std::to_string(counter);
    }
    // The source id must be saved before id is replaced; a set copy_of is also what marks the drag
    // as a copy from here on.
    copy_of = id;
    id = candidate;
    forced = true;
  }
  started = true;
  const sr::ShadedRegion before = current;
  const bool h = axes.horizontal;
  // c is the pointer along the category or x axis and v along the value axis; horizontal charts
  // swap the two screen directions. pc and pv are the same for the press.
  const double c = h ? y : x, v = h ? x : y;
  const double pc = h ? press_y : press_x, pv = h ? press_x : press_y;
  if (mode <= 1) {
    const auto snapped = sr::RegionAxes::snap(axes, current, static_cast<sr::EdgeSelector>(mode), c);
    const auto* edge = snapped ? std::get_if<sr::RegionEdge>(&snapped->edge) : nullptr;
    if (edge && current.x) {
      (mode == 0 ? current.x->from : current.x->to) = *edge;
      // current has to be updated first, because category_readout reads the span from it and not
      // just from the edge.
      readout = snaps ? category_readout(*edge) : snapped->label;
    }
  } else if (mode <= 3) {
    const auto snapped = sr::RegionAxes::snap(axes, current, static_cast<sr::EdgeSelector>(mode), v);
    const auto* edge = snapped ? std::get_if<sr::ValueEdge>(&snapped->edge) : nullptr;
    if (edge && current.y) {
      (mode == 2 ? current.y->from : current.y->to) = *edge;
      readout = snapped->label;
    }
  } else {
    // A whole move is worked out from stored and the total distance since the press, not from the
    // previous step. Rounding and limits therefore do not add up, and going back restores the
    // start.
    if (stored.x) {
      if (snaps) {
        const auto i_from = snap_index(*snaps, stored.x->from, axes);
        const auto i_to = snap_index(*snaps, stored.x->to, axes);
        // The shift is the number of snaps between press and pointer: nearest snaps 4 and 7 move
        // both edges by 3.
        const auto k0 = nearest_index(*snaps, pc), k1 = nearest_index(*snaps, c);
        if (i_from && i_to && k0 && k1) {
          const auto shifted = sr::shift_category_edges(*snaps, *i_from, *i_to,
                                                        static_cast<int64_t>(*k1) - static_cast<int64_t>(*k0));
          if (shifted) current.x = sr::XRange{shifted->first, shifted->second};
        }
      } else if (axes.x_axis) {
        // Both positions are converted to axis values before subtracting, so the shift is in the
        // units of the edges.
        const double delta = sr::ValueAxis::to_value(*axes.x_axis, c) - sr::ValueAxis::to_value(*axes.x_axis, pc);
        if (auto moved = shift_x_values(*stored.x, *axes.x_axis, delta)) current.x = *moved;
      }
    }
    if (stored.y) {
      if (const sr::ValueAxis* axis = y_axis(axes, *stored.y)) {
        const auto [lo, hi] = range_of(*axis);
        const double delta = sr::ValueAxis::to_value(*axis, v) - sr::ValueAxis::to_value(*axis, pv);
        const auto moved = sr::shift_value_edges(stored.y->from, stored.y->to, delta, lo, hi);
        current.y = sr::YRange{moved.first, moved.second, stored.y->range_axis};
      }
    }
    std::vector<std::string> parts;
    if (current.x) {
      // category_readout already covers both edges, so one call is enough; value edges are joined
      // here. A full text reads like "Copy: Q1 – Q3, Axis start – Axis end".
      parts.push_back(snaps ? category_readout(current.x->from)
                            : plain_x_label(current.x->from) + kDash + plain_x_label(current.x->to));
    }
    if (current.y) {
      const bool secondary = current.y->range_axis == sr::RangeAxis::Secondary;
      parts.push_back(value_edge_label(axes.level_lines, current.y->from, secondary) + kDash +
                      value_edge_label(axes.level_lines, current.y->to, secondary));
    }
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
    readout = (copy_of ? "Copy: " : "") + text;
  }
  // Becoming a copy counts as a change even when the region itself has not moved, because the id
  // is new.
  return forced || !(current == before);
}

// Works on a full copy, so the caller's document stays untouched. Levels that are missing or not
// objects are replaced by empty objects. For a copy, id is the new one and the source region
// remains beside it.
Value RegionDrag::preview(const Value& document) const {
  Value copy = document;
  if (!copy.is_object()) copy = Value::object();
  Value& annotations = copy["annotations"];
  if (!annotations.is_object()) annotations = Value::object();
  Value& all = annotations["shadedRegions"];
  if (!all.is_object()) all = Value::object();
  all[id] = sr::ShadedRegion::to_json(current);
  return copy;
}

Finish RegionDrag::finish(const Value& document) const {
  const std::string key = commands_sr::key(id);
  // Must come before the other cases: the new id is not among the ids read at the press, so there
  // is nothing to update or remove.
  if (copy_of) return {commands_sr::add(document, id, sr::ShadedRegion::to_json(current)), key};
  if (started && !sr::RegionAxes::geometry(axes, current)) {
    // Dragged until it has no area: the region goes.
    if (auto removed = commands_sr::remove(document, id)) return {std::move(*removed), std::nullopt};
    return {std::nullopt, key};
  }
  auto updated = commands_sr::update(document, id, sr::ShadedRegion::to_json(current));
  // No command for a plain press or for a drag that ended where it began; the key is still
  // returned.
  if (!updated || !started || current == stored) return {std::nullopt, key};
  return {std::move(*updated), key};
}

// Names the first and last category whose centre lies in the current x span, or one name if there
// is just one. With centres at 50, 150 and 250, a span from 100 to 300 gives the second and third.
// If no centre is covered, the edge's own label is used.
std::string RegionDrag::category_readout(const sr::RegionEdge& edge) const {
  if (!axes.slots || !current.x) return edge_label(edge, snaps);
  const auto span = sr::sorted_span(sr::category_edge_px(current.x->from, *axes.slots),
                                    sr::category_edge_px(current.x->to, *axes.slots));
  std::vector<std::string> covered;
  if (span) {
    const auto& centres = axes.slots->centres;
    for (std::size_t i = 0; i < centres.size(); ++i) {
      // Half a pixel of tolerance keeps a centre that lies exactly on an edge from being lost to
      // rounding.
      if (centres[i] >= span->first - 0.5 && centres[i] <= span->second + 0.5) {
        covered.push_back(i < axes.categories.size() ? axes.categories[i] : "Category " + std::to_string(i + 1));
      }
    }
  }
  if (covered.empty()) return edge_label(edge, snaps);
  if (covered.size() == 1) return covered.front();
  return covered.front() + kDash + covered.back();
}

// Gives the draggable lines of a region, numbered as the modes of RegionDrag, or none if the
// region has no area on these axes.
std::vector<EdgeLine> edges(const sr::RegionAxes& axes, const sr::ShadedRegion& region) {
  std::vector<EdgeLine> out;
  const auto g = sr::RegionAxes::geometry(axes, region);
  if (!g) return out;
  std::vector<uint8_t> candidates;
  if (region.x) candidates.insert(candidates.end(), {0, 1});
  if (region.y) candidates.insert(candidates.end(), {2, 3});
  for (uint8_t e : candidates) {
    const auto p = sr::RegionAxes::edge_px(axes, region, static_cast<sr::EdgeSelector>(e));
    if (!p) continue;
    // The x edges are upright lines and the y edges level ones, unless the chart is horizontal,
    // where it is the reverse.
    const bool vertical = (e < 2) != axes.horizontal;
    EdgeLine line;
    line.edge = e;
    line.vertical = vertical;
    if (vertical) {
      // The grip takes 80% of the edge, at most 24 px: an edge of 20 px gets 16, one of 100 px
      // gets 24. The hit area is 8 px across and runs the full edge.
      const double m = (g->y0 + g->y1) / 2, l = std::min(0.8 * (g->y1 - g->y0), 24.0);
      line.hit = {*p - 4, g->y0, *p + 4, g->y1};
      line.grip = {*p - 2, m - l / 2, *p + 2, m + l / 2};
    } else {
      const double m = (g->x0 + g->x1) / 2, l = std::min(0.8 * (g->x1 - g->x0), 24.0);
      line.hit = {g->x0, *p - 4, g->x1, *p + 4};
      line.grip = {m - l / 2, *p - 2, m + l / 2, *p + 2};
    }
    out.push_back(line);
  }
  return out;
}

// Takes a fifth of the range and rounds it to 1, 2, 5 or 10 times a power of ten. A range of 100
// gives 20; a range of 30 gives 6, which becomes 5. An empty or infinite range gives 1, as the
// logarithm would be of no use.
double nudge_step(double a, double b) {
  const double r = std::abs(b - a);
  if (r == 0 || !std::isfinite(r)) return 1;
  const double f = r / 5;
  const double e = std::pow(10.0, std::floor(std::log10(f)));
  const double m = f / e;
  if (m >= 7.07) return e * 10;
  if (m >= 3.16) return e * 5;
  if (m >= 1.41) return e * 2;
  return e;
}

// NotHandled means that none of the ids is a region of this document; Unchanged means regions were
// found but nothing moved. Otherwise the result is one command, a composite if several regions
// changed.
Nudge nudge(const Value& document, const sr::RegionAxes& axes, const std::vector<std::string>& ids, int key,
            bool large) {
  std::vector<std::pair<std::string, sr::ShadedRegion>> chosen;
  for (auto& [id, region] : sr::regions(document)) {
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) chosen.emplace_back(id, std::move(region));
  }
  if (chosen.empty()) return NotHandled{};
  // dx and dy count steps along the region's x and y ranges, not across the screen, so a
  // horizontal chart swaps which keys drive them. Any other key leaves both at 0 and ends in
  // Unchanged.
  int dx = 0, dy = 0;
  const bool h = axes.horizontal;
  switch (key) {
    case 37:
      (h ? dy : dx) = -1;
      break;
    case 38:
      h ? (dx = -1) : (dy = 1);
      break;
    case 39:
      (h ? dy : dx) = 1;
      break;
    case 40:
      h ? (dx = 1) : (dy = -1);
      break;
    default:
      break;
  }
  // On a value axis a large nudge is a whole nudge_step and a normal one a fifth of it: 20 and 4
  // for a range of 100. Category moves ignore it.
  const double k = large ? 1 : 5;
  std::vector<Command> commands;
  for (const auto& [id, stored] : chosen) {
    sr::ShadedRegion changed = stored;
    if (dx != 0 && changed.x) {
      if (axes.slots) {
        const auto snaps = sr::category_snaps(*axes.slots, axes.categories);
        const auto i_from = snap_index(snaps, changed.x->from, axes), i_to = snap_index(snaps, changed.x->to, axes);
        if (i_from && i_to) {
          // One press moves two snap positions: boundaries stay boundaries.
          if (auto s = sr::shift_category_edges(snaps, *i_from, *i_to, 2 * dx)) changed.x = sr::XRange{s->first, s->second};
        }
      } else if (axes.x_axis) {
        const auto [lo, hi] = range_of(*axes.x_axis);
        if (auto moved = shift_x_values(*changed.x, *axes.x_axis, nudge_step(lo, hi) / k * dx)) changed.x = *moved;
      }
    }
    if (dy != 0 && changed.y) {
      if (const sr::ValueAxis* axis = y_axis(axes, *changed.y)) {
        const auto [lo, hi] = range_of(*axis);
        const auto moved = sr::shift_value_edges(changed.y->from, changed.y->to, nudge_step(lo, hi) / k * dy, lo, hi);
        changed.y->from = moved.first;
        changed.y->to = moved.second;
      }
    }
    // A region already held at its limit may come back the same; it then adds no command.
    if (changed == stored) continue;
    if (auto c = commands_sr::update(document, id, sr::ShadedRegion::to_json(changed))) commands.push_back(std::move(*c));
  }
  if (commands.empty()) return Unchanged{};
  if (commands.size() == 1) return std::move(commands.front());
  return Command::composite(std::move(commands));
}

std::string edge_label(const sr::RegionEdge& edge, const std::optional<std::vector<sr::CategorySnap>>& snaps) {
  if (const auto* v = std::get_if<sr::RegionEdge::Value>(&edge.edge)) return sr::format_value(v->number);
  const auto* end = std::get_if<sr::RegionEdge::End>(&edge.edge);
  if (end && !snaps) return end_label(end->at_end);
  if (!snaps) return "";
  for (const auto& s : *snaps) {
    // With snaps, axis ends are looked up here as well and take the name of the matching snap.
    if (s.edge == edge) return s.name;
  }
  return "";
}

std::string value_edge_label(const std::vector<sr::LevelLineRef>& level_lines, const sr::ValueEdge& edge,
                             bool secondary) {
  if (const auto* v = std::get_if<sr::ValueEdge::Value>(&edge.edge)) return sr::format_value(v->number);
  if (const auto* end = std::get_if<sr::ValueEdge::End>(&edge.edge)) return end_label(end->at_end);
  // Only a level line is left after the two tests above; std::get would throw for any further kind
  // of edge.
  const auto& line = std::get<sr::ValueEdge::LevelLine>(edge.edge);
  for (const auto& l : level_lines) {
    // The id must match on the same axis side. A line that is not found, or has no label, reads
    // just "Level line".
    if (l.id == line.id && l.secondary == secondary) return l.label.empty() ? "Level line" : "Level line " + l.label;
  }
  return "Level line";
}

// Prefers the snap that equals the edge and otherwise takes the one nearest to the edge's pixel
// position. Empty without slots or when the edge has no position.
std::optional<std::size_t> snap_index(const std::vector<sr::CategorySnap>& snaps, const sr::RegionEdge& edge,
                                      const sr::RegionAxes& axes) {
  for (std::size_t i = 0; i < snaps.size(); ++i) {
    if (snaps[i].edge == edge) return i;
  }
  if (!axes.slots) return std::nullopt;
  const auto px = sr::category_edge_px(edge, *axes.slots);
  if (!px) return std::nullopt;
  return nearest_index(snaps, *px);
}

// Region elements get the same key that finish returns; other elements are left to the general
// lookup.
std::optional<std::string> engine_delete_key(const Value& document, std::string_view element_id) {
  if (const auto region = sr::region_id_of(element_id)) return commands_sr::key(*region);
  return plv_pptx_ui_model::delete_action::engine_delete_key(document, element_id);
}

}  // namespace plv_pptx_ui::overlay_region
