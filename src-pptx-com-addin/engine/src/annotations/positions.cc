/*
 * Computes the pixel positions along the category axis where a level arrow's spine can sit. The
 * lists share one pattern: an outer position before the first column, column or bar centres
 * alternating with positions between neighbours, and an outer position after the last. An outer
 * position comes from the middle of an item in the side stacks when that item has size, and
 * otherwise from a fallback. Far-side stacks are measured inward from the canvas edge, so their
 * middles are subtracted from the canvas size.
 */
#include <algorithm>
#include <numeric>

#include "plv_pptx_engine/annotations/geo.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/js_math/total_order.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::annotations {
namespace {

// The middle of the span covered by those named items of `stack` that have
// a positive size; nothing when none has.
std::optional<double> items_middle(const bar::Stack& stack, std::string_view a,
                                   std::string_view b) {
  std::optional<double> lo;
  std::optional<double> hi;
  // Spans 10 to 20 and 20 to 26 give 18. An item without positive size is skipped, so it cannot
  // pull the middle towards its start.
  for (std::string_view name : {a, b}) {
    const bar::Span s = stack.get(name);
    if (!(s.size > 0)) continue;
    lo = lo ? std::min(*lo, s.start) : s.start;
    hi = hi ? std::max(*hi, s.end) : s.end;
  }
  if (!lo) return std::nullopt;
  return (*lo + *hi) / 2;
}

// Where the category axis ends on the far side when no item marks it.
double far_end(const model::Chart& chart, const bar::Stack& last_side) {
  // Lands half the padding outside the inner edge of the stack: canvas 600, total 80 and padding
  // 10 give 525.
  return chart.canvas_width - last_side.total + last_side.get("rightChartPadding").size / 2;
}

}  // namespace

std::vector<std::size_t> clustered_series(const model::Chart& chart) {
  return chart.cluster_series();
}

// Each band is empty when its item has no size, leaving the fallback to the caller. The second is
// converted to a distance from the near edge: canvas 400 and a span of 10 to 30 give 380.
std::pair<std::optional<double>, std::optional<double>> arrow_edge_bands(
    const model::Chart& chart, const bar::Stack& first_side, const bar::Stack& last_side) {
  const bool h = chart.horizontal;
  const bar::Span a = first_side.get(h ? "levelArrowTopEdge" : "levelArrowLeftEdge");
  const bar::Span b = last_side.get(h ? "levelArrowBottomEdge" : "levelArrowRightEdge");
  const double far = h ? chart.canvas_height : chart.canvas_width;
  std::optional<double> first;
  std::optional<double> last;
  if (a.size > 0) first = (a.start + a.end) / 2;
  if (b.size > 0) last = far - (b.start + b.end) / 2;
  return {first, last};
}

// Expects starts in ascending order, since gaps are taken between neighbours. Three stacked
// columns give 7 positions: three centres, two gaps and two outer ones. With two clustered series
// the same columns give 10.
std::vector<double> spine_positions(const model::Chart& chart, const std::vector<double>& starts,
                                    const bar::Stack& left_side, const bar::Stack& right_side,
                                    double bar_width) {
  std::vector<double> out;
  const std::size_t n = starts.size();
  if (n == 0) return out;
  const auto first = items_middle(left_side, "levelArrowLeftEdge", "levelLineLeftEdge");
  out.push_back(first ? *first : starts[0] - 0.15 * bar_width);
  const bool clustered = chart.stacking == model::Stacking::Clustered;
  // At least one, so that the division below never has a zero divisor.
  const std::size_t per = std::max<std::size_t>(clustered_series(chart).size(), 1);
  const double sub = bar_width / static_cast<double>(per);
  for (std::size_t j = 0; j < n; ++j) {
    if (clustered) {
      for (std::size_t i = 0; i < per; ++i) {
        // Centre of each bar in the cluster: start 100, width 60 and three series give 110, 130
        // and 150.
        out.push_back(starts[j] + sub * static_cast<double>(i) + sub / 2);
      }
    } else {
      out.push_back(starts[j] + bar_width / 2);
    }
    // Middle of the gap between columns: starts 100 and 200 with width 60 give 180.
    if (j + 1 < n) out.push_back((starts[j] + bar_width + starts[j + 1]) / 2);
  }
  const auto last = items_middle(right_side, "levelArrowRightEdge", "levelLineRightEdge");
  out.push_back(last ? chart.canvas_width - *last : far_end(chart, right_side));
  return out;
}

// Runs down the canvas with one centre per category, even when the chart is clustered. Both
// fallbacks lie 15% of a bar width outside the outer bars.
std::vector<double> spine_positions_h(const model::Chart& chart, const std::vector<double>& starts,
                                      const bar::Stack& top_side, const bar::Stack& bottom_side,
                                      double bar_width) {
  std::vector<double> out;
  const std::size_t n = starts.size();
  if (n == 0) return out;
  const auto [first, last] = arrow_edge_bands(chart, top_side, bottom_side);
  out.push_back(first ? *first : starts[0] - 0.15 * bar_width);
  for (std::size_t j = 0; j < n; ++j) {
    out.push_back(starts[j] + bar_width / 2);
    if (j + 1 < n) out.push_back((starts[j] + bar_width + starts[j + 1]) / 2);
  }
  out.push_back(last ? *last : starts[n - 1] + bar_width + 0.15 * bar_width);
  return out;
}

std::vector<double> variable_width_positions(const model::Chart& chart,
                                             const std::vector<double>& starts,
                                             const std::vector<double>& widths,
                                             const bar::Stack& first_side,
                                             const bar::Stack& last_side) {
  std::vector<double> out;
  // Unpaired starts or widths at the end are ignored.
  const std::size_t n = std::min(starts.size(), widths.size());
  if (n == 0) return out;
  std::vector<std::pair<double, double>> slots;
  slots.reserve(n);
  for (std::size_t i = 0; i < n; ++i) slots.emplace_back(starts[i], widths[i]);
  // Starts may arrive in any order, and each width must move with its start. The sort needs a
  // consistent ordering, which a plain less-than does not give once NaN appears.
  std::stable_sort(slots.begin(), slots.end(), [](const auto& a, const auto& b) {
    return js_math::total_less(a.first, b.first);
  });
  const auto [first, last] = arrow_edge_bands(chart, first_side, last_side);
  out.push_back(first ? *first : slots[0].first - 0.15 * slots[0].second);
  for (std::size_t i = 0; i < n; ++i) {
    const auto [s, w] = slots[i];
    out.push_back(s + w / 2);
    // Slots are taken as touching, so the position between two is the end of the first. Slots 0 to
    // 40 and 40 to 100 give 20, 40 and 70, with fallbacks -6 and 109 outside.
    if (i + 1 < n) out.push_back(s + w);
  }
  const auto [s, w] = slots[n - 1];
  out.push_back(last ? *last : s + w + 0.15 * w);
  return out;
}

std::optional<std::vector<double>> variable_width_snaps(const model::Chart& chart,
                                                        const bar::Stack& first_side,
                                                        const bar::Stack& last_side, double from,
                                                        double to) {
  // An empty optional means the chart has no variable widths, which differs from an empty list of
  // positions.
  if (!(chart.mekko || chart.mekko_widths)) return std::nullopt;
  const std::vector<bar::Slot> s = bar::slots(chart, from, to);
  std::vector<double> starts;
  std::vector<double> widths;
  for (const bar::Slot& slot : s) {
    starts.push_back(slot.start);
    widths.push_back(slot.width);
  }
  return variable_width_positions(chart, starts, widths, first_side, last_side);
}

// For upright line-like charts, where positions follow the data points instead of bars. Other
// charts, and those without categories, give nothing.
std::optional<std::vector<double>> point_snaps(const model::Chart& chart,
                                               const bar::Stack& first_side,
                                               const bar::Stack& last_side, double from,
                                               double to) {
  if (!chart.line_like || chart.horizontal || chart.categories.empty()) return std::nullopt;
  const std::vector<double> fractions = chart.centre_fractions();
  const std::size_t n = fractions.size();
  if (n == 0) return std::nullopt;
  std::vector<double> c;
  c.reserve(n);
  // Maps a fraction onto the axis range: 0.25 between 100 and 500 is 200.
  for (double f : fractions) c.push_back(from + (to - from) * f);
  // Taken from the first two points only. A single point has step 0, so the fallback before it
  // falls on the point itself.
  const double step = n > 1 ? c[1] - c[0] : 0.0;
  std::vector<double> out;
  out.reserve(2 * n + 1);
  const auto first = items_middle(first_side, "levelArrowLeftEdge", "levelLineLeftEdge");
  out.push_back(first ? *first : c[0] - 0.15 * step);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(c[i]);
    if (i + 1 < n) out.push_back((c[i] + c[i + 1]) / 2);
  }
  const auto last = items_middle(last_side, "levelArrowRightEdge", "levelLineRightEdge");
  double end = 0;
  if (last) {
    end = chart.canvas_width - *last;
  } else {
    end = far_end(chart, last_side);
    // Keeps the last position at least 15% of a step beyond the last point, even if the axis end
    // lies closer.
    if (step > 0) end = std::max(end, c[n - 1] + 0.15 * step);
  }
  out.push_back(end);
  return out;
}

}  // namespace plv_pptx_engine::annotations
