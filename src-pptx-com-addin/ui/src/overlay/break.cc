/*
 * Lets value axis breaks be opened, dragged and written back on a laid-out chart. A BreakSetup
 * gathers the scale, the axis rectangle, the breaks as the document stores them, and the snaps,
 * values taken from bar ends that bound a drag. y_of turns values into coordinates and invert
 * turns offsets back into values, both resting on the engine's own offset calculation. A BreakDrag
 * copies a setup, changes lo and hi as the pointer moves, and at the end yields the document
 * changes.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_ui/overlay/break.h"
#include "plv_pptx_ui/overlay/handles/handles.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui::overlay_break {
namespace {

using plv_json::Value;
using plv_pptx_engine::bar::AxisBreak;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Hands breaks and range to the engine's Values instead of repeating its formula, so marks and
// drags follow the engine's scale.
double offset_of(const std::vector<AxisBreak>& breaks, double min, double max, double value,
                 double length) {
  plv_pptx_engine::bar::Values values;
  values.breaks = breaks;
  values.min = min;
  values.max = max;
  return values.offset(value, length);
}

// Relative to the range, with ranges under 1 counted as 1: for 0 to 500 and a scale of 0.000001 it
// is 0.0005.
double tolerance(const BreakSetup& s, double scale) {
  return std::max(std::abs(s.max - s.min), 1.0) * scale;
}

// The largest snap below `v` and the smallest not below it.
std::pair<double, double> gap_around(const std::vector<double>& snaps, double v) {
  // A side without a snap stays infinite, which on_move tests for. A snap equal to v counts as
  // above: with snaps 0, 10 and 20, v = 10 gives 0 and 10.
  double below = -kInf, above = kInf;
  for (double s : snaps) {
    if (s < v) below = std::max(below, s);
    if (!(s < v)) above = std::min(above, s);
  }
  return {below, above};
}

double pointer(const BreakSetup& s, double x, double y) { return s.horizontal ? x : y; }

// The offset from the axis' minimum end of a pointer coordinate.
double offset_at(const BreakSetup& s, double c) {
  // A vertical axis has its minimum at the bottom while y grows down, so the offset is counted
  // back from the far end.
  return s.horizontal ? c - s.axis_start : s.axis_start + s.axis_len - c;
}

overlay_geom::Point point(const BreakSetup& s, double cross, double along) {
  return s.horizontal ? overlay_geom::Point{along, cross} : overlay_geom::Point{cross, along};
}

}  // namespace

std::optional<std::vector<DocBreak>> doc_breaks(const Value& document, std::string_view side) {
  const Value* array =
      plv_pptx_ui_model::path::get(document, "axes." + std::string(side) + ".breaks");
  if (!array || !array->is_array()) return std::nullopt;
  std::vector<DocBreak> out;
  // Malformed entries are skipped, but i stays the position in the document's array, because
  // BreakDrag::writes builds its paths from it.
  for (std::size_t i = 0; i < array->size(); ++i) {
    const Value& b = (*array)[i];
    if (!b.is_object() || !b.contains("domainStart") || !b.contains("domainEnd") ||
        !b["domainStart"].is_number() || !b["domainEnd"].is_number()) {
      continue;
    }
    const bool styled = b.contains("style") && b["style"].is_string();
    out.push_back({styled ? b["style"].get<std::string>() : "slashPair", i,
                   plv_json::as_double(b["domainStart"]), plv_json::as_double(b["domainEnd"])});
  }
  return out;
}

// The inverse of offset_of: it interpolates between knots at the range ends and at both ends of
// the breaks. Offsets outside the axis give min or max. The breaks have to be in ascending order,
// since the knots are searched front to back.
double invert(const std::vector<AxisBreak>& breaks, double min, double max, double offset,
              double length) {
  struct Knot {
    double value, px;
    bool gap_end;  // the knot ends a cut-out gap
  };
  std::vector<Knot> knots{{min, offset_of(breaks, min, max, min, length), false}};
  for (const auto& b : breaks) {
    knots.push_back({b.start, offset_of(breaks, min, max, b.start, length), false});
    knots.push_back({b.end, offset_of(breaks, min, max, b.end, length), true});
  }
  knots.push_back({max, offset_of(breaks, min, max, max, length), false});
  if (offset <= knots.front().px) return min;
  if (offset > knots.back().px) return max;
  for (std::size_t i = 1; i < knots.size(); ++i) {
    if (knots[i].px < offset) continue;
    const Knot& a = knots[i - 1];
    const Knot& b = knots[i];
    // A cut-out gap has no values of its own, so the nearer end is taken: with 40 at 80 px and 60
    // at 90 px, 84 gives 40 and 85 gives 60.
    if (b.gap_end) return (offset - a.px < b.px - offset) ? a.value : b.value;  // the end on a tie
    if (b.px == a.px) return a.value;
    // With 0 at 0 px and 100 at 200 px, an offset of 50 gives 25.
    return a.value + (b.value - a.value) * (offset - a.px) / (b.px - a.px);
  }
  return max;
}

// On a horizontal axis the result is an x coordinate, despite the name.
double BreakSetup::y_of(double value) const {
  const double o = offset_of(breaks, min, max, value, axis_len);
  return horizontal ? axis_start + o : axis_start + axis_len - o;
}

const DocBreak* BreakSetup::doc_break(uint64_t index) const {
  for (const auto& b : doc_breaks) {
    if (b.index == index) return &b;
  }
  return nullptr;
}

// Computes the two edge lines and three handle points of a break. override_ stands in for the
// stored ends, so that marks can be had for values not yet in the document. An index without a
// stored break gives nullopt.
std::optional<Marks> BreakSetup::opened_at(
    uint64_t index, std::optional<std::pair<double, double>> override_) const {
  const DocBreak* b = doc_break(index);
  if (!b) return std::nullopt;
  const double from = override_ ? override_->first : b->domain_start;
  const double to = override_ ? override_->second : b->domain_end;
  const double c = y_of(from), e = y_of(to);
  Marks m;
  for (int k = 0; k < 2; ++k) {
    const double at = k == 0 ? c : e;
    auto& line = m.lines[k];
    if (b->style == "slashPair") {
      line = {point(*this, cross_start, at + 2), point(*this, cross_start + cross_len, at - 2)};
    } else {
      // About one step per two units of length, but at least 20: a length of 100 gives 50 steps,
      // 30 gives 20. The wave repeats every 14 units and swings 2 to either side.
      const int n = std::max(static_cast<int>(std::ceil(cross_len * 0.5)), 20);
      for (int i = 0; i <= n; ++i) {
        const double u = static_cast<double>(i) / n * cross_len;
        line.push_back(point(*this, cross_start + u, at + 2 * std::sin(-u * std::numbers::pi / 7)));
      }
    }
  }
  // On a vertical axis the start value lies lower on screen, so c > e. Handle 0 still belongs to
  // the start and handle 1 to the end, each 2 units outside the break on its own side; handle 2 is
  // the middle. BreakDrag numbers its kinds in the same order.
  const double first = std::min(c, e), second = std::max(c, e);
  const bool start_first = c <= e;
  const overlay_geom::Point a = point(*this, cross_start + cross_len * 0.33, first - 2);
  const overlay_geom::Point z = point(*this, cross_start + cross_len * 0.66, second + 2);
  m.handles[0] = start_first ? a : z;
  m.handles[1] = start_first ? z : a;
  m.handles[2] = point(*this, cross_start + cross_len / 2, (c + e) / 2);
  return m;
}

BreakSetup build(const plv_pptx_engine::seed::Laid& chart,
                 const std::vector<overlay_geom::Placed>& elements, double x0, double y0,
                 std::vector<DocBreak> docs) {
  BreakSetup s;
  s.side = overlay_handles::value_side(chart.chart.document);
  s.breaks = chart.values.breaks;
  s.doc_breaks = std::move(docs);
  s.min = chart.values.min;
  s.max = chart.values.max;
  s.horizontal = chart.chart.horizontal;
  const auto& plot = chart.solved.plot;
  if (s.horizontal) {
    s.axis_start = plot.x, s.axis_len = plot.w;
    s.cross_start = plot.y, s.cross_len = plot.h;
  } else {
    s.axis_start = plot.y, s.axis_len = plot.h;
    s.cross_start = plot.x, s.cross_len = plot.w;
  }
  // The marks reach 6 pixels over the axis.
  if (s.side == "left" || s.side == "top") {
    // Start and length change together, so the far edge stays where it was.
    s.cross_start -= 6;
    s.cross_len += 6;
  } else if (s.side == "right" || s.horizontal) {
    s.cross_len += 6;
  }
  const double tol = tolerance(s, 0.000001);
  std::vector<double> values{0};
  for (const auto& e : elements) {
    if (e.kind != plv_pptx_scene::ElementKind::Segment) continue;
    // Brings placed bounds back to the units of the plot rectangle: 85 with an origin of 10 gives
    // 75 / 0.75 = 100.
    const double a = s.horizontal ? (e.bounds.x - x0) / 0.75 : (e.bounds.y - y0) / 0.75;
    const double b = s.horizontal ? (e.bounds.x + e.bounds.w - x0) / 0.75
                                  : (e.bounds.y + e.bounds.h - y0) / 0.75;
    for (double c : {a, b}) {
      const double v = invert(s.breaks, s.min, s.max, offset_at(s, c), s.axis_len);
      // A value strictly within a break is no usable snap. One on the edge, give or take tol, is
      // kept.
      const bool inside = std::any_of(s.breaks.begin(), s.breaks.end(), [&](const AxisBreak& k) {
        return v > std::min(k.start, k.end) + tol && v < std::max(k.start, k.end) - tol;
      });
      if (!inside && std::isfinite(v)) values.push_back(v);
    }
  }
  std::sort(values.begin(), values.end());
  for (double v : values) {
    // Sorting has put near-equal values side by side, so a look at the last kept snap is enough.
    // Values within tol of a whole number are rounded: over a range of 0 to 500, 299.9998 becomes
    // 300.
    if (!s.snaps.empty() && std::abs(v - s.snaps.back()) < tol) continue;
    const double whole = std::round(v);
    s.snaps.push_back(std::abs(v - whole) <= tol ? whole : v);
  }
  return s;
}

// Asks for breaks in the laid-out chart as well as a breaks array in the document; if either is
// missing there is no setup.
std::optional<BreakSetup> setup(const plv_pptx_engine::seed::Laid& chart,
                                const std::vector<overlay_geom::Placed>& elements, double x0,
                                double y0) {
  if (chart.values.breaks.empty()) return std::nullopt;
  auto docs = doc_breaks(chart.chart.document, overlay_handles::value_side(chart.chart.document));
  if (!docs) return std::nullopt;
  return build(chart, elements, x0, y0, std::move(*docs));
}

// Scale and snaps come from the given chart, while the document breaks and the side are carried
// over from opened, so indices go on naming the same entries.
BreakSetup unbroken_setup(const plv_pptx_engine::seed::Laid& chart,
                          const std::vector<overlay_geom::Placed>& elements,
                          const BreakSetup& opened, double x0, double y0) {
  BreakSetup s = build(chart, elements, x0, y0, opened.doc_breaks);
  s.side = opened.side;
  return s;
}

// A missing array or a position past its end gives an unchanged copy. Erasing moves later entries
// down by one, so indices taken before do not fit the result.
Value without_break(const Value& document, std::string_view side, uint64_t position) {
  Value copy = document;
  Value* array = plv_pptx_ui_model::path::get_mut(copy, "axes." + std::string(side) + ".breaks");
  if (!array || !array->is_array() || position >= array->size()) return copy;
  array->erase(static_cast<std::size_t>(position));
  return copy;
}

std::optional<uint64_t> of_key(std::string_view key, const BreakSetup& setup) {
  constexpr std::string_view kPrefix = "axisBreak-";
  if (!key.starts_with(kPrefix)) return std::nullopt;
  std::string_view rest = key.substr(kPrefix.size());
  // Cuts at the next dash, if there is one: axisBreak-2 and axisBreak-2-x both leave 2. That
  // number counts the engine's breaks, not the document's, hence the matching below.
  rest = rest.substr(0, rest.find('-'));
  const auto n = plv_pptx_ui_model::path::parse_index(rest);
  if (!n || *n >= setup.breaks.size()) return std::nullopt;
  const AxisBreak& engine = setup.breaks[static_cast<std::size_t>(*n)];
  for (std::size_t i = 0; i < setup.doc_breaks.size(); ++i) {
    // Equal starts are tried over the whole list before any overlap, so an overlapping neighbour
    // cannot win over an exact match.
    if (std::abs(setup.doc_breaks[i].domain_start - engine.start) <= 0.000000001) return i;
  }
  for (std::size_t i = 0; i < setup.doc_breaks.size(); ++i) {
    const auto& d = setup.doc_breaks[i];
    // Touching is not overlapping: 10 to 20 does not match 20 to 30.
    if (d.domain_start < engine.end && d.domain_end > engine.start) return i;
  }
  return std::nullopt;
}

std::optional<BreakDrag> BreakDrag::make(uint8_t kind, uint64_t index, const BreakSetup& setup,
                                         double x, double y) {
  const DocBreak* b = setup.doc_break(index);
  if (!b) return std::nullopt;
  BreakDrag d;
  d.setup = setup;
  d.index = index;
  d.kind = kind > 2 ? 2 : kind;
  // start_lo and start_hi keep the original ends for writes to compare with, while lo and hi
  // follow the drag.
  d.start_lo = d.lo = b->domain_start;
  d.start_hi = d.hi = b->domain_end;
  const double c = pointer(setup, x, y);
  // The distance from the pointer to the grabbed edge. on_move adds it back, so the edge does not
  // jump to the pointer.
  if (d.kind == 0) d.edge_offset = setup.y_of(b->domain_start) - c;
  if (d.kind == 1) d.edge_offset = setup.y_of(b->domain_end) - c;
  const double middle = (d.lo + d.hi) / 2;
  d.grab = invert(setup.breaks, setup.min, setup.max, offset_at(setup, c), setup.axis_len) - middle;
  std::tie(d.gap_lo, d.gap_hi) = gap_around(setup.snaps, middle);
  return d;
}

bool BreakDrag::on_move(double x, double y) {
  const double c = pointer(setup, x, y) + edge_offset;
  const double v = invert(setup.breaks, setup.min, setup.max, offset_at(setup, c), setup.axis_len);
  const double old_lo = lo, old_hi = hi;
  if (kind == 2) {
    const auto [below, above] = gap_around(setup.snaps, v);
    if (!std::isfinite(below) || !std::isfinite(above)) return false;
    const double margin = (above - below) * 0.05;
    // Within the same gap the break keeps its width and a 5% margin to the snaps: in a gap of 0 to
    // 100, a break of 40 to 60 can have its middle between 15 and 85. The max keeps the bounds of
    // clamp in order when the break is too wide for the gap.
    if (below == gap_lo && above == gap_hi) {
      const double half = (hi - lo) / 2;
      const double middle = std::clamp(v - grab, below + margin + half,
                                       std::max(above - margin - half, below + margin + half));
      lo = middle - half;
      hi = middle + half;
    } else {
      // On entering another gap the break fills it up to the margins, so 100 to 200 gives 105 to
      // 195. grab is measured anew from the middle of that gap for the moves that follow.
      gap_lo = below;
      gap_hi = above;
      grab = v - (below + above) / 2;
      lo = below + margin;
      hi = above - margin;
    }
  } else {
    const auto [below, above] = gap_around(setup.snaps, (lo + hi) / 2);
    // A break beyond every bar end on a side has no finite margin: it stays
    // as it is, as the whole-break move leaves it.
    if (!std::isfinite(below) || !std::isfinite(above)) return false;
    const double margin = (above - below) * 0.05;
    if (kind == 0) {
      // The lower end stops at the margin, at the highest snap below hi, or at the end of a
      // preceding break, whichever is greatest.
      double limit = below + margin;
      for (double s : setup.snaps) {
        if (s < hi) limit = std::max(limit, s);
      }
      for (const auto& other : setup.doc_breaks) {
        if (other.index != index && other.domain_end <= lo)
          limit = std::max(limit, other.domain_end);
      }
      // Leaves a width of two margins where the limit allows it, and does not pass hi. In a gap of
      // 0 to 100 with hi = 60 and no other break, v = 58 gives 50 and v = 2 gives 5.
      lo = std::min(std::max(std::min(v, hi - 2 * margin), limit), hi);
    } else {
      // The mirror image for the upper end, which stops at the smallest of its limits and does not
      // drop below lo.
      double limit = above - margin;
      for (double s : setup.snaps) {
        if (s > lo) limit = std::min(limit, s);
      }
      for (const auto& other : setup.doc_breaks) {
        if (other.index != index && other.domain_start >= hi)
          limit = std::min(limit, other.domain_start);
      }
      hi = std::max(std::min(std::max(v, lo + 2 * margin), limit), lo);
    }
  }
  return lo != old_lo || hi != old_hi;
}

Writes BreakDrag::writes() const {
  const double tol = tolerance(setup, 0.000000001);
  const std::string at = "axes." + setup.side + ".breaks." + std::to_string(index) + ".";
  Writes out;
  // Measured against the ends at the start of the drag, so a break brought back to its place
  // writes nothing. A path looks like axes.left.breaks.0.domainStart.
  if (std::abs(lo - start_lo) > tol) out.emplace_back(at + "domainStart", Value(lo));
  if (std::abs(hi - start_hi) > tol) out.emplace_back(at + "domainEnd", Value(hi));
  return out;
}

}  // namespace plv_pptx_ui::overlay_break
