/*
 * Builds the pixel frame in which shaded regions are placed and resolves their edges against it.
 * RegionAxes::of reads a laid-out chart once and gathers plot bounds, value axes, category slots,
 * snap values and level lines; the edge functions then work from that object alone. x_edge_px and
 * y_edge_px turn one stored edge into a pixel, and geometry combines them into a rectangle.
 * ValueAxis::pos and ValueAxis::to_value convert between values and pixels on axes that may run in
 * either pixel direction.
 */
#include <algorithm>
#include <cmath>
#include <string_view>

#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/level_lines/level_lines.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/scatter/frame.h"
#include "plv_pptx_engine/shaded_regions/geometry.h"
#include "units.h"

namespace plv_pptx_engine::shaded_regions {
namespace {

namespace doc = plv_pptx_engine::document;

// Edges closer together than this give no geometry at all.
constexpr double kMinSpanPx = 0.5;
// Sixty halvings shrink the interval by a factor of 2^60, finer than the 53 significant bits of a
// double can resolve.
constexpr int kBisectionRounds = 60;

// Decides whether x edges are categories. A listed chart type still fails when the chart has mekko
// columns.
bool has_category_axis(const model::Chart& chart) {
  static constexpr std::string_view kKinds[] = {
      "line",        "combo",        "waterfall",     "stackedBar",
      "stackedArea", "clusteredBar", "stackedBar100", "stackedArea100",
  };
  const auto kind = doc::string(doc::member(&chart.document.get(), "chartType"));
  if (!kind) return false;
  if (std::find(std::begin(kKinds), std::end(kKinds), *kind) == std::end(kKinds)) return false;
  return !chart.mekko_columns().has_value();
}

bool is_combo(const model::Chart& chart) {
  const auto kind = doc::string(doc::member(&chart.document.get(), "chartType"));
  return kind && *kind == "combo";
}

// The cells of one series as (value or nothing) per category; a line series
// of a line or combination chart keeps its own cells.
std::vector<std::optional<double>> series_cells(const model::Chart& chart, std::size_t s) {
  std::vector<std::optional<double>> out;
  if (chart.combo && s < chart.combo->is_line.size() && chart.combo->is_line[s] &&
      s < chart.combo->line_values.size()) {
    return chart.combo->line_values[s];
  }
  const std::vector<double>& row = chart.values[s];
  // The blank flags may be shorter than the values in either dimension; a missing flag means the
  // cell is not blank.
  const std::vector<bool>* blanks = s < chart.blanks.size() ? &chart.blanks[s] : nullptr;
  out.reserve(row.size());
  for (std::size_t c = 0; c < row.size(); ++c) {
    const bool blank = blanks != nullptr && c < blanks->size() && (*blanks)[c];
    out.push_back(blank ? std::nullopt : std::optional<double>(row[c]));
  }
  return out;
}

// Gathers the numbers that RegionAxes::nearest_value offers as snap targets. Scatter points supply
// both directions and end the work early; other charts supply their cells, divided by axis only
// for a combo chart with a secondary axis.
void collect_values(const model::Chart& chart, RegionAxes& axes) {
  if (chart.scatter) {
    for (const model::ScatterPoint& p : chart.scatter->points) {
      axes.x_values.push_back(p.x);
      axes.values.push_back(p.y);
    }
    return;
  }
  const bool split_secondary = is_combo(chart) && chart.secondary_axis() != nullptr;
  std::vector<std::vector<std::optional<double>>> cells;
  cells.reserve(chart.values.size());
  for (std::size_t s = 0; s < chart.values.size(); ++s) {
    cells.push_back(series_cells(chart, s));
    const bool on_secondary =
        split_secondary && s < chart.combo->secondary.size() && chart.combo->secondary[s];
    std::vector<double>& target = on_secondary ? axes.secondary_values : axes.values;
    for (const auto& v : cells.back()) {
      if (v && std::isfinite(*v)) target.push_back(*v);
    }
  }
  // Stack totals are snap targets too, since a stacked bar's top is where a
  // user most often wants a region to end.
  if (chart.stacking == model::Stacking::Stacked && !chart.area && !is_combo(chart)) {
    // Positive and negative cells stack apart, so 3, -2 and 5 give the totals 8 and -2. Both sums
    // are added even when they are zero, and blank or absent cells are skipped.
    for (std::size_t i = 0; i < chart.categories.size(); ++i) {
      double positive = 0;
      double negative = 0;
      for (const auto& series : cells) {
        if (i >= series.size() || !series[i]) continue;
        const double v = *series[i];
        // NaN fails both comparisons and so joins neither total.
        if (v >= 0) {
          positive += v;
        } else if (v < 0) {
          negative += v;
        }
      }
      axes.values.push_back(positive);
      axes.values.push_back(negative);
    }
  }
}

void collect_level_lines(const model::Chart& chart, RegionAxes& axes) {
  const plv_json::Value* sides = doc::member(&chart.document.get(), "axes");
  for (const auto& [id, line] : level_lines::lines_of(chart)) {
    LevelLineRef ref;
    ref.id = id;
    ref.label = doc::string(doc::member(line, "label")).value_or("");
    ref.value = *doc::number(doc::member(line, "value"));
    // A line names a side of the chart, not an axis. The id found under that side in "axes"
    // decides whether it belongs to the secondary axis; without a side, "left" is used.
    const std::string side =
        doc::string(doc::member(line, "axisPosition")).value_or(std::string("left"));
    const auto axis_id = doc::string(doc::member(doc::member(sides, side), "id"));
    ref.secondary = axis_id && *axis_id == "secondaryRange";
    axes.level_lines.push_back(std::move(ref));
  }
}

std::optional<CategorySlots> category_slots(const model::Chart& chart, double s, double e) {
  const std::vector<bar::Slot> slots = bar::slots(chart, s, e);
  if (slots.empty()) return std::nullopt;
  CategorySlots out;
  out.centres.reserve(slots.size());
  for (const bar::Slot& slot : slots) out.centres.push_back(slot.start + slot.width * 0.5);
  // The step is signed: it is negative when the first category has the larger pixel. A single slot
  // has no neighbour to measure against, so it takes the whole length.
  out.step = out.centres.size() == 1 ? e - s : out.centres[1] - out.centres[0];
  // Keeps first_edge on the side of the first category. With a plot from 0 to 300 and centres at
  // 250, 150 and 50, the step is -100, first_edge is 300 and last_edge is 0.
  if (out.step >= 0) {
    out.first_edge = s;
    out.last_edge = e;
  } else {
    out.first_edge = e;
    out.last_edge = s;
  }
  return out;
}

// The value clamped into the scale's range, then placed.
double clamped_pos(const ValueAxis& axis, double v) {
  return axis.pos(clamp_between(v, axis.scale.min, axis.scale.max));
}

// (smaller, larger) of two edge positions, or none when either is missing,
// not finite, or the two are too close to make a visible span.
std::optional<std::pair<double, double>> extent(std::optional<double> a, std::optional<double> b) {
  if (!a || !b || !std::isfinite(*a) || !std::isfinite(*b)) return std::nullopt;
  // Negated so that only a proven distance of at least the minimum passes.
  if (!(std::fabs(*a - *b) >= kMinSpanPx)) return std::nullopt;
  return std::pair{std::min(*a, *b), std::max(*a, *b)};
}

}  // namespace

// scale.offset is given a positive length, and the sign then turns the offset towards end_px. On
// an axis from 300 up to 100, an offset of 50 lands at 250.
double ValueAxis::pos(double v) const {
  const double span = end_px - start_px;
  const double sign = span < 0 ? -1.0 : 1.0;
  return start_px + scale.offset(v, std::fabs(span)) * sign;
}

// Inverse of pos for pointer input. Pixels outside the axis are pulled to its nearer end, and an
// empty range or zero length yields the minimum.
double ValueAxis::to_value(const ValueAxis& axis, double px) {
  const double lo = axis.scale.min;
  const double hi = axis.scale.max;
  if (!(hi > lo)) return lo;
  const double span = axis.end_px - axis.start_px;
  if (span == 0) return lo;
  double t = (px - axis.start_px) / span;
  // A NaN pointer position reads as the axis start rather than spreading.
  t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
  // Without breaks the mapping is linear: on an axis from pixel 300 to 100 with values 0 to 50,
  // pixel 250 gives t = 0.25 and 12.5.
  if (axis.scale.breaks.empty()) return lo + (hi - lo) * t;

  const double length = std::fabs(span);
  // With breaks there is no direct formula here, so the value whose offset matches this length is
  // found by bisection. That relies on offsets not decreasing as values grow.
  const double target = length * t;
  double a = lo;
  double b = hi;
  for (int round = 0; round < kBisectionRounds; ++round) {
    const double mid = (a + b) / 2;
    double probe = mid;
    for (const bar::AxisBreak& br : axis.scale.breaks) {
      // A midpoint inside a break is measured at the break's start, so the whole cut-out range
      // counts as one position.
      if (mid > br.start && mid < br.end) {
        probe = br.start;
        break;
      }
    }
    if (axis.scale.offset(probe, length) < target) {
      a = mid;
    } else {
      b = mid;
    }
  }
  return (a + b) / 2;
}

std::optional<RegionAxes> RegionAxes::of(const seed::Laid& laid) {
  const model::Chart& chart = laid.chart;
  const bool categorical = has_category_axis(chart);
  const bool scattered = chart.scatter.has_value();
  if (!categorical && !scattered) return std::nullopt;
  // A value range that is empty, reversed or NaN cannot place anything, so such a chart gets no
  // axes.
  if (!(laid.values.max > laid.values.min)) return std::nullopt;

  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  RegionAxes axes;
  axes.horizontal = chart.horizontal;
  axes.left = plot.x;
  axes.top = plot.y;
  axes.right = plot.x + plot.w;
  axes.bottom = plot.y + plot.h;

  ValueAxis primary;
  primary.scale = laid.values;
  // Pixel y grows downwards, so a vertical value axis starts at the bottom of the plot and ends at
  // the top.
  if (chart.horizontal) {
    primary.start_px = axes.left;
    primary.end_px = axes.right;
  } else {
    primary.start_px = axes.bottom;
    primary.end_px = axes.top;
  }
  axes.primary = primary;

  if (const plv_json::Value* secondary = chart.secondary_axis();
      secondary != nullptr && !doc::is_false(doc::member(secondary, "enabled"))) {
    if (auto scale = bar::secondary_values_in(chart, std::nullopt)) {
      // The secondary axis has its own scale but shares the primary's pixels. If no scale comes
      // back it stays unset, and edges on it resolve to nothing.
      axes.secondary = ValueAxis{*scale, primary.start_px, primary.end_px};
    }
  }

  // Category slots run along y in a horizontal chart and along x otherwise.
  if (categorical) {
    const double s = chart.horizontal ? plot.y : plot.x;
    const double e = chart.horizontal ? plot.y + plot.h : plot.x + plot.w;
    axes.slots = category_slots(chart, s, e);
  }
  if (scattered && laid.solved.scatter_x) {
    axes.x_axis = ValueAxis{scatter::x_scale(*laid.solved.scatter_x), axes.left, axes.right};
  }

  collect_values(chart, axes);
  collect_level_lines(chart, axes);
  axes.categories = chart.categories;
  return axes;
}

std::optional<double> category_edge_px(const RegionEdge& edge, const CategorySlots& slots) {
  if (const auto* c = std::get_if<RegionEdge::Category>(&edge.edge)) {
    if (slots.centres.empty()) return std::nullopt;
    const std::int64_t last = static_cast<std::int64_t>(slots.centres.size()) - 1;
    // A stored index may exceed the current category count. It is held to the existing ones, so
    // with three categories an index of 7 means the last.
    const std::int64_t index = std::clamp<std::int64_t>(c->index, 0, last);
    const double centre = slots.centres[static_cast<std::size_t>(index)];
    double px = centre;
    // Because the step is signed, Before lies towards first_edge in both directions. The final
    // clamp keeps the half step inside the plot.
    if (c->at == CategoryAt::Before) px = centre - slots.step * 0.5;
    if (c->at == CategoryAt::After) px = centre + slots.step * 0.5;
    return clamp_between(px, slots.first_edge, slots.last_edge);
  }
  if (const auto* e = std::get_if<RegionEdge::End>(&edge.edge)) {
    return e->at_end ? slots.last_edge : slots.first_edge;
  }
  return std::nullopt;
}

// Slots win over an x value axis. An edge kind that does not fit the axis, such as a Value on
// category slots, gives nothing.
std::optional<double> RegionAxes::x_edge_px(const RegionAxes& axes, const RegionEdge& edge) {
  if (axes.slots) return category_edge_px(edge, *axes.slots);
  if (axes.x_axis) {
    const ValueAxis& x = *axes.x_axis;
    if (const auto* v = std::get_if<RegionEdge::Value>(&edge.edge))
      return clamped_pos(x, v->number);
    if (const auto* e = std::get_if<RegionEdge::End>(&edge.edge)) {
      return x.pos(e->at_end ? x.scale.max : x.scale.min);
    }
  }
  return std::nullopt;
}

// Numbers and level lines outside the scale are drawn at the nearer axis end; the stored edge is
// not altered.
std::optional<double> RegionAxes::y_edge_px(const RegionAxes& axes, const ValueEdge& edge,
                                            bool secondary) {
  const std::optional<ValueAxis>& axis = secondary ? axes.secondary : axes.primary;
  if (!axis) return std::nullopt;
  double value = 0;
  if (const auto* v = std::get_if<ValueEdge::Value>(&edge.edge)) {
    value = v->number;
  } else if (const auto* e = std::get_if<ValueEdge::End>(&edge.edge)) {
    value = e->at_end ? axis->scale.max : axis->scale.min;
  } else {
    const std::string& id = std::get<ValueEdge::LevelLine>(edge.edge).id;
    // Both id and axis must match, so a level line that was removed or sits on the other axis
    // leaves the edge without a position.
    const auto line =
        std::find_if(axes.level_lines.begin(), axes.level_lines.end(),
                     [&](const LevelLineRef& l) { return l.id == id && l.secondary == secondary; });
    if (line == axes.level_lines.end()) return std::nullopt;
    value = line->value;
  }
  return clamped_pos(*axis, value);
}

std::optional<double> RegionAxes::edge_px(const RegionAxes& axes, const ShadedRegion& region,
                                          EdgeSelector selector) {
  switch (selector) {
    case EdgeSelector::XFrom:
    case EdgeSelector::XTo:
      if (!region.x) return std::nullopt;
      return x_edge_px(axes, selector == EdgeSelector::XFrom ? region.x->from : region.x->to);
    case EdgeSelector::YFrom:
    case EdgeSelector::YTo: {
      if (!region.y) return std::nullopt;
      const bool secondary = region.y->range_axis == RangeAxis::Secondary;
      return y_edge_px(axes, selector == EdgeSelector::YFrom ? region.y->from : region.y->to,
                       secondary);
    }
  }
  return std::nullopt;
}

// A direction the region does not limit spans the full plot. If a limited direction has an
// unresolved edge or too small a span, the whole region has no geometry.
std::optional<RegionGeometry> RegionAxes::geometry(const RegionAxes& axes,
                                                   const ShadedRegion& region) {
  // Extents along the category direction and the value direction.
  std::pair<double, double> along_categories{axes.left, axes.right};
  std::pair<double, double> along_values{axes.top, axes.bottom};
  // From here on the pairs are named by meaning, not by screen direction: in a horizontal chart
  // the categories take top to bottom.
  if (axes.horizontal) std::swap(along_categories, along_values);

  RegionGeometry g;
  if (region.x) {
    // x_from and x_to keep the stored order of the edges, while the rectangle uses the sorted pair
    // from `extent`.
    g.x_from = x_edge_px(axes, region.x->from);
    g.x_to = x_edge_px(axes, region.x->to);
    const auto e = extent(g.x_from, g.x_to);
    if (!e) return std::nullopt;
    along_categories = *e;
  }
  if (region.y) {
    const bool secondary = region.y->range_axis == RangeAxis::Secondary;
    g.y_from = y_edge_px(axes, region.y->from, secondary);
    g.y_to = y_edge_px(axes, region.y->to, secondary);
    const auto e = extent(g.y_from, g.y_to);
    if (!e) return std::nullopt;
    along_values = *e;
  }
  // Maps back to the screen: h becomes x0 and x1, v becomes y0 and y1.
  const auto& [h, v] = axes.horizontal ? std::pair{along_values, along_categories}
                                       : std::pair{along_categories, along_values};
  g.x0 = h.first;
  g.x1 = h.second;
  g.y0 = v.first;
  g.y1 = v.second;
  return g;
}

}  // namespace plv_pptx_engine::shaded_regions
