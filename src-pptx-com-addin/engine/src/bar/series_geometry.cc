// Category slots, bar pieces and line points. The arithmetic keeps the order
// of operations of the layout reference, whose pixel positions the scene and
// the recorded layouts are compared against.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "bar/chart_reads.h"
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/series.h"

namespace plv_pptx_engine::bar {
namespace {

// The evenly spaced bar groups of `n` categories with padding `p` over an
// axis beginning at `start` and `extent` long.
struct BarBands {
  double step = 0;
  double first = 0;
  double group = 0;  // width of one category's bar group

  BarBands(std::size_t n, double p, double start, double extent) {
    const double count = static_cast<double>(n);
    // The padding is taken off and added back in halves, so the divisor is in effect the category
    // count, and the floor of 1 covers an empty chart. Four categories with p = 0.2 over 400 give
    // a step of 100, a first offset of 10 and a group 80 wide.
    step = extent / std::max((count - p) + (p * 0.5 + p * 0.5), 1.0);
    first = start + (extent - (count - p) * step) * 0.5;
    group = (1 - p) * step;
  }

  double at(std::size_t i) const { return first + static_cast<double>(i) * step; }
};

// The category axis of the plot rectangle and the value coordinate along the
// other axis.
struct PlotAxes {
  // Values and plot are held by reference, so both must outlive this object.
  const Values& values;
  const plv_pptx_scene::Rect& plot;
  bool horizontal;

  double origin() const { return horizontal ? plot.y : plot.x; }
  double length() const { return horizontal ? plot.h : plot.w; }

  double edge(double v) const {
    if (horizontal) return plot.x + values.offset(v, plot.w);
    // Scene y grows downward, so a vertical chart measures its values up from the bottom of the
    // plot.
    return plot.y + plot.h - values.offset(v, plot.h);
  }

  // A bar ends where its value axis ends: an axis the user starts above zero
  // (or ends below it) cuts the bars there, as a spreadsheet's chart does,
  // rather than running them out of the plot over the labels beside it.
  double kept(double v) const {
    // An empty or reversed range leaves the value alone, since std::clamp requires its lower bound
    // not to exceed the upper.
    if (!(values.max > values.min)) return v;
    return std::clamp(v, values.min, values.max);
  }

  // The rectangle `thickness` wide at `along` on the category axis, between
  // the coordinates of values `a` and `b`, at least `min_length` long.
  plv_pptx_scene::Rect piece(double along, double thickness, double a, double b,
                             double min_length = 0) const {
    const double ea = edge(kept(a));
    const double eb = edge(kept(b));
    // Taking the smaller coordinate as the start keeps the size non-negative whichever way the
    // piece runs: ends at 200 and 150 give a start of 150 and a length of 50. A length raised to
    // min_length grows from that start.
    const double lo = std::min(ea, eb);
    double len = std::fabs(ea - eb);
    if (min_length > 0) len = std::max(len, min_length);
    if (horizontal) return plv_pptx_scene::Rect{lo, along, len, thickness};
    return plv_pptx_scene::Rect{along, lo, thickness, len};
  }
};

// Running sums of one stack: positive pieces rise from `positive`, negative
// ones fall from `negative`. Returns the (from, to) values of the piece.
struct Running {
  double positive = 0;
  double negative = 0;

  // The two directions never offset each other: amounts 5, -2 and 3 give (0, 5), (0, -2) and (5,
  // 8).
  std::pair<double, double> take(double amount) {
    if (amount >= 0) {
      const double from = positive;
      positive = positive + amount;
      return {from, positive};
    }
    const double from = negative;
    negative = negative + amount;
    return {from, negative};
  }
};

void clustered(const model::Chart& chart, const PlotAxes& axes, const BarBands& bands,
               SegmentMap& out) {
  const std::vector<std::size_t> cluster = chart.cluster_series();
  const std::size_t k = cluster.size();
  // The group is shared equally by the clustered series: 80 wide with two series gives bars of 40
  // at offsets 0 and 40. The lower limit of 1 avoids dividing by zero.
  const double t = bands.group / static_cast<double>(k >= 2 ? k : 1);
  const std::size_t n = chart.categories.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t q = 0; q < k; ++q) {
      const std::size_t s = cluster[q];
      double v = value_at(chart, s, i);
      // A missing value still gets a piece, of zero length, so later lookups by key find one.
      if (std::isnan(v)) v = 0;
      const double along = bands.at(i) + t * static_cast<double>(q);
      out[{i, s}] = axes.piece(along, t, v, 0);
    }
  }
}

void waterfall(const model::Chart& chart, const PlotAxes& axes, const BarBands& bands,
               SegmentMap& out) {
  const std::vector<WfColumn> columns = waterfall_columns(chart);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const WfColumn& column = columns[i];
    const double along = bands.at(i);
    if (column.is_total) {
      if (column.show_segments) {
        Running run;
        for (const auto& [s, a] : column.carried) {
          // A zero carried amount is skipped because the minimum length of 1 would otherwise draw
          // it as a visible sliver.
          if (a == 0) continue;
          auto [from, to] = run.take(a);
          out[{i, s}] = axes.piece(along, bands.group, from, to, 1);
        }
      }
      const double top = column.fresh ? column.delta : column.base;
      // The whole total bar is stored under kTotalSeries, beside the pieces of the series that
      // make it up.
      out[{i, kTotalSeries}] = axes.piece(along, bands.group, 0, top, 1);
      continue;
    }
    // Both sums begin at the column's base, so rises and falls leave from the same level: base 10
    // with 5 and -3 gives (10, 15) and (10, 7).
    Running run{column.base, column.base};
    for (const auto& [s, a] : column.segments) {
      auto [from, to] = run.take(a);
      out[{i, s}] = axes.piece(along, bands.group, from, to, 1);
    }
  }
}

void stacked(const model::Chart& chart, const PlotAxes& axes, SegmentMap& out) {
  const std::size_t m = chart.values.size();
  const std::size_t n = chart.categories.size();
  std::vector<std::size_t> order(m);
  for (std::size_t s = 0; s < m; ++s) order[s] = s;
  // Reversal changes only the order in which pieces pile up; each is still stored under its own
  // series index.
  if (chart.reverse_series) std::reverse(order.begin(), order.end());
  const double o = axes.origin();
  const double l = axes.length();
  const std::vector<Slot> bands =
      chart.area ? area_columns(chart, o, o + l) : slots(chart, o, o + l);
  const bool percent = chart.stacking == model::Stacking::Percent;
  for (std::size_t i = 0; i < n && i < bands.size(); ++i) {
    double j = 0;
    // The percent base is the sum of magnitudes, so 30 and -10 become 75 and 25, both stacked
    // upward. A category whose values are all zero gets pieces of 0, not a division by zero.
    for (std::size_t s = 0; s < m; ++s) j += std::fabs(value_at(chart, s, i));
    Running run;
    for (std::size_t s : order) {
      double piece = value_at(chart, s, i);
      if (percent) piece = j > 0 ? std::fabs(piece) / j * 100 : 0;
      auto [from, to] = run.take(piece);
      // No minimum length is passed, so a zero value yields an empty rectangle under its key.
      out[{i, s}] = axes.piece(bands[i].start, bands[i].width, from, to);
    }
  }
}

}  // namespace

// Picks one of three layouts for the categories between start and end. Mekko columns take their
// own fractional spans, line-like charts get equal widths around the category centres, and the
// rest use the padded bar bands.
std::vector<Slot> slots(const model::Chart& chart, double start, double end) {
  const double extent = end - start;
  const std::size_t n = chart.categories.size();
  std::vector<Slot> out;
  if (auto spans = chart.mekko_columns()) {
    out.reserve(spans->size());
    for (const model::ColumnSpan& span : *spans) {
      out.push_back({start + extent * span.first, extent * (span.second - span.first)});
    }
    return out;
  }
  out.reserve(n);
  if (chart.line_like) {
    const std::vector<double> centres = chart.centre_fractions();
    const double w = extent / static_cast<double>(n >= 2 ? n : 1);
    for (double f : centres) out.push_back({start + extent * f - w / 2, w});
    return out;
  }
  const BarBands bands(n, chart.bar_padding, start, extent);
  for (std::size_t i = 0; i < n; ++i) out.push_back({bands.at(i), bands.group});
  return out;
}

std::vector<Slot> area_columns(const model::Chart& chart, double start, double end) {
  const double extent = end - start;
  // Points that run from edge to edge leave one interval fewer than categories, with at least 1 to
  // divide by. Five categories over 400 give intervals of 100 and columns 80 wide.
  const double e = std::max(static_cast<double>(chart.categories.size()) - 1, 1.0);
  const double t = extent / e * 0.8;
  std::vector<Slot> out;
  const std::vector<double> centres = chart.centre_fractions();
  out.reserve(centres.size());
  for (double f : centres) out.push_back({start + extent * f - t / 2, t});
  return out;
}

// Entries stay sorted by key, which find() relies on for its binary search. A new key gets an
// empty rectangle and a known key returns its existing one. The reference holds only until the
// next insertion, which may move the entries.
plv_pptx_scene::Rect& SegmentMap::operator[](const SegmentKey& key) {
  // The pieces come in key order, so each usually goes at the end.
  if (entries_.empty() || entries_.back().first < key) {
    return entries_.emplace_back(key, plv_pptx_scene::Rect{}).second;
  }
  const auto at = std::lower_bound(
      entries_.begin(), entries_.end(), key,
      [](const value_type& entry, const SegmentKey& k) { return entry.first < k; });
  if (at != entries_.end() && at->first == key) return at->second;
  return entries_.emplace(at, key, plv_pptx_scene::Rect{})->second;
}

SegmentMap::const_iterator SegmentMap::find(const SegmentKey& key) const {
  const auto at = std::lower_bound(
      entries_.begin(), entries_.end(), key,
      [](const value_type& entry, const SegmentKey& k) { return entry.first < k; });
  // The search stops at the first entry not below the key, which may be a different key, so
  // equality is checked too.
  return at != entries_.end() && at->first == key ? at : entries_.end();
}

// For callers that know the piece exists; a missing key throws, where find() returns end().
const plv_pptx_scene::Rect& SegmentMap::at(const SegmentKey& key) const {
  const auto found = find(key);
  if (found == end()) throw std::out_of_range("SegmentMap::at: no piece at the key");
  return found->second;
}

// Computes the rectangle of each bar piece, keyed by category and then series, with the chart's
// stacking mode choosing how values become pieces.
SegmentMap segments(const model::Chart& chart, const Values& values,
                    const plv_pptx_scene::Rect& plot) {
  const PlotAxes axes{values, plot, chart.horizontal};
  const double o = axes.origin();
  const double l = axes.length();
  // Writing (o + l) - o repeats the subtraction that slots() makes from its start and end, so both
  // round alike and the bands match to the last bit.
  const BarBands bands(chart.categories.size(), chart.bar_padding, o, (o + l) - o);
  SegmentMap out;
  // About one piece a cell; the hint is bounded so that a sparse chart of
  // many cells does not take room it never fills.
  out.reserve(std::min<std::size_t>(chart.categories.size() * chart.values.size(), 1 << 20));
  switch (chart.stacking) {
    case model::Stacking::Clustered:
      clustered(chart, axes, bands, out);
      break;
    case model::Stacking::Waterfall:
      waterfall(chart, axes, bands, out);
      break;
    case model::Stacking::Stacked:
    case model::Stacking::Percent:
      stacked(chart, axes, out);
      break;
  }
  return out;
}

// Gives the points of each visible line series in a combo chart, and nothing for other charts.
// Positions along the category axis are worked out once and shared by all series.
SeriesPoints line_points(const model::Chart& chart, const Values& values,
                         const plv_pptx_scene::Rect& plot) {
  SeriesPoints out;
  if (!chart.combo) return out;
  const std::optional<Values> secondary = secondary_values_in(chart, std::nullopt);
  const PlotAxes primary_axes{values, plot, chart.horizontal};
  const double o = primary_axes.origin();
  const double l = primary_axes.length();
  const std::size_t n = chart.categories.size();

  std::vector<double> positions;
  positions.reserve(n);
  if (chart.line_like) {
    for (double f : chart.centre_fractions()) positions.push_back(o + l * f);
  } else {
    const BarBands bands(n, chart.bar_padding, o, (o + l) - o);
    const double p = chart.bar_padding;
    for (std::size_t i = 0; i < n; ++i) {
      // This is the middle of the bar group: with first 10, step 100 and p = 0.2, category 0 lands
      // at 10 + 40 = 50.
      positions.push_back(bands.first + bands.step * static_cast<double>(i) +
                          (1 - p) * bands.step * 0.5);
    }
  }

  const model::Combo& combo = *chart.combo;
  // The per-series lists may differ in length, so only indexes present in all three are visited.
  const std::size_t series_count =
      std::min(combo.is_line.size(), std::min(combo.line_values.size(), chart.values.size()));
  for (std::size_t s = 0; s < series_count; ++s) {
    if (!combo.is_line[s] || details::series_hidden(chart.document, s)) continue;
    // A series marked secondary falls back to the primary values when the chart yields no
    // secondary axis.
    const bool on_secondary = s < combo.secondary.size() && combo.secondary[s] && secondary;
    const PlotAxes axes{on_secondary ? *secondary : values, plot, chart.horizontal};
    std::vector<LinePoint> points;
    const auto& cells = combo.line_values[s];
    for (std::size_t j = 0; j < cells.size() && j < positions.size(); ++j) {
      // An empty cell adds no point. Each point carries its category index j, so a gap can still
      // be seen in the result.
      if (!cells[j]) continue;
      const double v = *cells[j];
      if (chart.horizontal) {
        // Line values go through edge() without kept(), so unlike bars they are not clamped to the
        // axis range here.
        points.push_back({j, axes.edge(v), positions[j], v});
      } else {
        points.push_back({j, positions[j], axes.edge(v), v});
      }
    }
    // A series whose cells are all empty is still listed, with no points.
    out.emplace_back(s, std::move(points));
  }
  return out;
}

}  // namespace plv_pptx_engine::bar
