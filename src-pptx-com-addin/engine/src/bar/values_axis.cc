/*
 * Finds the range, tick interval and breaks of a chart's value axis, and maps values to positions
 * along it. raw scans the data by chart kind for the range to cover, and custom_bounds reads the
 * limits set on the axis labels and drops those that cut into the data. values picks an interval
 * and hands it to values_at, which rounds the ends outward to whole intervals and then fits the
 * breaks to them. A linked scale takes precedence over both range and interval. Values::offset
 * works on the finished result and relies on its breaks being sorted and disjoint.
 */
#include "plv_pptx_engine/bar/values_axis.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bar/values_count.h"
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/js_math/total_order.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/scatter.h"
#include "plv_pptx_engine/scale_link/scale_link.h"

namespace plv_pptx_engine::bar {

namespace doc = plv_pptx_engine::document;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Smallest and largest of a list, NaN-ignoring; (inf, -inf) when empty.
std::pair<double, double> extremes(const std::vector<double>& list) {
  double lo = kInf;
  double hi = -kInf;
  for (double v : list) {
    // std::fmin and std::fmax return the other operand when one is NaN, which std::min and
    // std::max do not promise.
    lo = std::fmin(lo, v);
    hi = std::fmax(hi, v);
  }
  return {lo, hi};
}

std::vector<double> all_series_values(const model::Chart& chart) {
  std::vector<double> out;
  for (const auto& row : chart.values) out.insert(out.end(), row.begin(), row.end());
  return out;
}

}  // namespace

// Collects the values one of the two axes has to cover: the marked series for the secondary axis,
// the others for the primary one. Lines and clustered bars hand over their single values, stacked
// bars one positive and one negative sum per category. The result is empty without a combination
// model.
std::vector<double> combo_values(const model::Chart& chart, bool secondary) {
  std::vector<double> out;
  if (!chart.combo) return out;
  const model::Combo& combo = *chart.combo;
  const bool any_secondary =
      std::any_of(combo.secondary.begin(), combo.secondary.end(), [](bool s) { return s; });
  const bool clustered = chart.stacking == model::Stacking::Clustered;
  const std::size_t k = chart.categories.size();
  std::vector<double> pos(k, 0.0);
  std::vector<double> neg(k, 0.0);
  bool any_bar = false;

  for (std::size_t s = 0; s < chart.values.size(); ++s) {
    const bool marked = s < combo.secondary.size() && combo.secondary[s];
    const bool considered = secondary ? marked : (!any_secondary || !marked);
    if (!considered) continue;
    const bool line = s < combo.is_line.size() && combo.is_line[s];
    if (line) {
      if (s < combo.line_values.size()) {
        // Line cells are optional, and an empty one is left out rather than counted as 0.
        for (const auto& v : combo.line_values[s]) {
          if (v) out.push_back(*v);
        }
      }
      continue;
    }
    const std::vector<double>& row = chart.values[s];
    any_bar = true;
    if (clustered) {
      out.insert(out.end(), row.begin(), row.end());
      continue;
    }
    // Signs are summed apart so that they do not cancel: 5, -2 and 3 in one category give 8 and
    // -2. A row shorter than the category list adds nothing for the rest.
    for (std::size_t c = 0; c < k && c < row.size(); ++c) {
      if (row[c] >= 0) {
        pos[c] += row[c];
      } else {
        neg[c] += row[c];
      }
    }
  }
  // Stacked bars are covered by their category sums; an axis that carries no
  // bar has no sums to cover.
  if (!clustered && any_bar) {
    out.insert(out.end(), pos.begin(), pos.end());
    out.insert(out.end(), neg.begin(), neg.end());
  }
  return out;
}

// The category sums are worked out for every chart kind, even where the range does not use them,
// because values_at passes them on in its result.
RawRange raw(const model::Chart& chart) {
  RawRange r;
  const std::size_t k = chart.categories.size();
  r.positive_sums.assign(k, 0.0);
  r.negative_sums.assign(k, 0.0);
  for (const auto& row : chart.values) {
    for (std::size_t c = 0; c < k && c < row.size(); ++c) {
      if (row[c] >= 0) {
        r.positive_sums[c] += row[c];
      } else {
        r.negative_sums[c] += row[c];
      }
    }
  }

  if (chart.scatter) {
    auto [lo, hi] = model::fitted(chart, false);
    // The bottom is pulled down to 0 at least, but the top stays as fitted, so points that are all
    // negative keep a top below 0. values_at treats scatter charts the same way.
    r.min = std::fmin(lo, 0.0);
    r.max = hi;
  } else if (chart.combo) {
    std::vector<double> cv = combo_values(chart, false);
    r.min = 0;
    // Starting from minus infinity lets a line-like chart with only negative values keep a top
    // below 0, while other charts reach up to 0 at least. With no values at all the infinity would
    // remain, so it is turned into 0 after the loop.
    r.max = chart.line_like ? -kInf : 0.0;
    for (double v : cv) {
      r.min = std::fmin(r.min, v);
      r.max = std::fmax(r.max, v);
    }
    if (!std::isfinite(r.max)) r.max = 0;
  } else if (chart.stacking == model::Stacking::Percent) {
    r.min = 0;
    r.max = 100;
  } else if (chart.stacking == model::Stacking::Waterfall) {
    r.min = 0;
    r.max = 0;
    for (const WfColumn& col : waterfall_columns(chart)) {
      // Ordinary columns and fresh totals are measured from their base: base 100 with 20 up and
      // -30 down reaches from 70 to 120. Other totals stand on 0 and count either their segments
      // or their end value.
      if (!col.is_total || col.fresh) {
        r.max = std::fmax(std::fmax(r.max, col.base + col.positive), col.base);
        r.min = std::fmin(std::fmin(r.min, col.base + col.negative), col.base);
      } else if (col.show_segments) {
        r.max = std::fmax(r.max, col.positive);
        r.min = std::fmin(r.min, col.negative);
      } else if (col.end >= 0) {
        r.max = std::fmax(r.max, col.end);
      } else {
        r.min = std::fmin(r.min, col.end);
      }
    }
  } else if (chart.stacking == model::Stacking::Clustered) {
    r.min = 0;
    r.max = 0;
    for (const auto& row : chart.values) {
      for (double v : row) {
        r.min = std::fmin(r.min, v);
        r.max = std::fmax(r.max, v);
      }
    }
  } else {
    r.min = 0;
    r.max = 0;
    // A bar Mekko draws no column whose width is not above 0, so the axis
    // need not reach for its stack.
    const auto& widths = chart.mekko_widths;
    for (std::size_t c = 0; c < k; ++c) {
      // Once widths are given, a category beyond the end of their list is skipped too; without
      // widths each category counts.
      if (widths && !(c < widths->size() && (*widths)[c] > 0)) continue;
      r.min = std::fmin(r.min, r.negative_sums[c]);
      r.max = std::fmax(r.max, r.positive_sums[c]);
    }
  }
  return r;
}

std::pair<double, double> raw_bounds(const model::Chart& chart) {
  RawRange r = raw(chart);
  return {r.min, r.max};
}

// Accepts a custom bound only if it is finite and does not cut into the data. For data from 10 to
// 50 a customMin of 5 is kept and one of 20 is dropped.
CustomBounds validated_custom(const plv_json::Value& labels, double data_min, double data_max) {
  CustomBounds out;
  auto cmin = doc::number(doc::at(labels, "customMin"));
  auto cmax = doc::number(doc::at(labels, "customMax"));
  if (cmin && std::isfinite(*cmin) && *cmin <= data_min) out.min = cmin;
  if (cmax && std::isfinite(*cmax) && *cmax >= data_max) out.max = cmax;
  if (out.min && out.max) {
    // Both bounds can meet when the data is one single number, say 5 with both bounds at 5. Such
    // an axis would have no length, so neither bound is used.
    if (*out.min >= *out.max) out = {};
  } else if (out.min) {
    // The same guard for a lone bound on flat data: a minimum of 5 under data that is all 5 leaves
    // nothing between the ends.
    if (*out.min >= data_max) out.min.reset();
  } else if (out.max) {
    if (*out.max <= data_min) out.max.reset();
  }
  return out;
}

namespace {

// The custom bounds, with `raw_range` the chart's raw range when the caller
// has it at hand, else null (it is then worked out when needed).
CustomBounds custom_bounds_with(const model::Chart& chart, const RawRange* raw_range) {
  // A percent axis is fixed at 0 to 100, so its labels' bounds are not read.
  if (chart.stacking == model::Stacking::Percent) return {};
  std::optional<std::pair<double, double>> range;
  if (chart.scatter) {
    range = model::fitted(chart, false);
  } else if (chart.combo || chart.stacking == model::Stacking::Clustered) {
    // The bounds are checked against the data's own extremes here, not against raw's range, which
    // takes in 0. With clustered values from 20 to 50 a customMin of 10 is accepted, although
    // raw's minimum is 0.
    auto [lo, hi] = extremes(chart.combo ? combo_values(chart, false) : all_series_values(chart));
    // An empty list or an infinite value leaves the range unset, and raw's range is used below
    // instead.
    if (std::isfinite(lo) && std::isfinite(hi)) range = std::make_pair(lo, hi);
  }
  if (!range) {
    range =
        raw_range != nullptr ? std::make_pair(raw_range->min, raw_range->max) : raw_bounds(chart);
  }
  return validated_custom(doc::at(chart.primary_axis(), "labels"), range->first, range->second);
}

}  // namespace

CustomBounds custom_bounds(const model::Chart& chart) { return custom_bounds_with(chart, nullptr); }

CustomBounds custom_bounds(const model::Chart& chart, const RawRange& raw_range) {
  return custom_bounds_with(chart, &raw_range);
}

// Lists, sorted and without duplicates, the axis values at which something drawn begins or ends;
// kept_breaks keeps breaks clear of them. nullopt, unlike a list, means that the chart takes no
// breaks. The list starts with 0, so it is not empty.
std::optional<std::vector<double>> break_transitions(const model::Chart& chart) {
  if (chart.stacking == model::Stacking::Percent || chart.mekko) return std::nullopt;
  std::vector<double> out{0.0};
  const std::size_t k = chart.categories.size();

  // Running sums of signed pieces from `base`: positive ones stack upward,
  // negative ones downward.
  auto stack_from = [&](double base, auto&& each_piece) {
    // From base 10 the pieces 5, -3 and 2 record 15, 7 and 17. The base itself is not recorded
    // here, so a caller with a base other than 0 has to add it.
    double up = base;
    double down = base;
    each_piece([&](double v) {
      if (v >= 0) {
        up += v;
        out.push_back(up);
      } else {
        down += v;
        out.push_back(down);
      }
    });
  };

  if (chart.stacking == model::Stacking::Waterfall) {
    for (const WfColumn& col : waterfall_columns(chart)) {
      // A fresh total is stacked from 0 and adds its end, any other total adds its end alone, and
      // the remaining columns are stacked from their own base.
      if (col.is_total && col.fresh) {
        out.push_back(col.end);
        stack_from(0.0, [&](auto&& put) {
          for (const auto& [series, v] : col.segments) put(v);
        });
      } else if (col.is_total) {
        out.push_back(col.end);
      } else {
        out.push_back(col.base);
        stack_from(col.base, [&](auto&& put) {
          for (const auto& [series, v] : col.segments) put(v);
        });
      }
    }
  } else if (!chart.combo && (chart.stacking == model::Stacking::Clustered || chart.line_like)) {
    for (std::size_t c = 0; c < k; ++c) {
      for (const auto& row : chart.values) {
        if (c < row.size()) out.push_back(row[c]);
      }
    }
  } else {
    for (std::size_t c = 0; c < k; ++c) {
      stack_from(0.0, [&](auto&& put) {
        for (std::size_t s = 0; s < chart.values.size(); ++s) {
          const bool line =
              chart.combo && s < chart.combo->is_line.size() && chart.combo->is_line[s];
          if (line) {
            // A line is not stacked on the bars: its own value is where it
            // begins and ends.
            if (s >= chart.combo->line_values.size()) continue;
            const auto& cells = chart.combo->line_values[s];
            if (c < cells.size() && cells[c]) out.push_back(*cells[c]);
            continue;
          }
          if (c < chart.values[s].size()) put(chart.values[s][c]);
        }
      });
    }
  }
  // std::unique removes only neighbours, so the sort has to come first. kept_breaks searches this
  // list with the same comparison, and the two must stay alike for its binary search to hold.
  std::stable_sort(out.begin(), out.end(),
                   [](double a, double b) { return js_math::total_less(a, b); });
  out.erase(std::unique(out.begin(), out.end(),
                        [](double a, double b) {
                          return js_math::total_order_key(a) == js_math::total_order_key(b);
                        }),
            out.end());
  return out;
}

namespace {

// Reads the breaks of the primary axis and returns them sorted, disjoint and inside min to max.
// Breaks that would hide a transition are trimmed or dropped.
std::vector<AxisBreak> kept_breaks(const model::Chart& chart, double min, double max) {
  std::vector<AxisBreak> read;
  const plv_json::Value& list = doc::at(chart.primary_axis(), "breaks");
  if (list.is_array()) {
    for (const plv_json::Value& item : list) {
      auto start = doc::number(doc::at(item, "domainStart"));
      auto end = doc::number(doc::at(item, "domainEnd"));
      if (!start || !end) continue;
      double gap = doc::number(doc::at(item, "gapPixels")).value_or(4.0);
      // A break that sticks out of the axis is dropped, not trimmed. The comparisons also reject
      // NaN ends and empty or reversed breaks.
      if (*end <= max && *start >= min && *start < *end) read.push_back({*start, *end, gap});
    }
  }
  if (read.empty()) return read;
  auto transitions = break_transitions(chart);
  if (!transitions) return {};

  // A break may not hide the place where a bar segment begins or ends.
  std::vector<AxisBreak> fitted;
  const std::vector<double>& t = *transitions;
  for (const AxisBreak& b : read) {
    // The middle of the break decides between which two neighbouring transitions it belongs; lo
    // and hi are those neighbours, infinite where there is none.
    const double mid = (b.start + b.end) * 0.5;
    auto above = std::lower_bound(t.begin(), t.end(), mid,
                                  [](double a, double m) { return js_math::total_less(a, m); });
    const double lo = above == t.begin() ? -kInf : *(above - 1);
    const double hi = above == t.end() ? kInf : *above;
    if (b.start >= lo && b.end <= hi) {
      fitted.push_back(b);
      continue;
    }
    // A break centred exactly on a transition has no side to be trimmed to and is dropped.
    if (!(lo < mid && mid < hi)) continue;
    // The trimmed break stays 5% of the space away from both neighbours. Between transitions 0 and
    // 100 a break from 50 to 120 has its middle at 85 and becomes 50 to 95. With one neighbour
    // infinite the margin is infinite as well, the comparison below fails and the break is
    // dropped.
    const double margin = (hi - lo) * 0.05;
    AxisBreak cut{std::fmax(b.start, lo + margin), std::fmin(b.end, hi - margin), b.gap};
    if (cut.start < cut.end) fitted.push_back(cut);
  }
  // Trimming can move the starts, and the merge below looks only at the last merged break, so the
  // order has to be settled here.
  std::stable_sort(fitted.begin(), fitted.end(), [](const AxisBreak& a, const AxisBreak& b) {
    return js_math::total_less(a.start, b.start);
  });
  std::vector<AxisBreak> merged;
  for (const AxisBreak& b : fitted) {
    // Overlapping or touching breaks become one with the larger gap, not the sum: 10 to 20 with
    // gap 4 and 15 to 30 with gap 6 give 10 to 30 with gap 6.
    if (!merged.empty() && b.start <= merged.back().end) {
      merged.back().end = std::fmax(merged.back().end, b.end);
      merged.back().gap = std::fmax(merged.back().gap, b.gap);
    } else {
      merged.push_back(b);
    }
  }
  return merged;
}

// Also true when there are no rows at all.
bool every_cell_blank(const model::Chart& chart) {
  for (const auto& row : chart.blanks) {
    for (bool blank : row) {
      if (!blank) return false;
    }
  }
  return true;
}

}  // namespace

// Builds the axis for one interval: the linked one if there is a link, else the argument when
// `given` is set, else the labels' preferred interval or 1. The range is divided by the interval,
// so a given one must be above 0.
Values values_at(const model::Chart& chart, bool given, double interval) {
  const auto link = scale_link::linked(chart);
  const plv_json::Value& labels = doc::at(chart.primary_axis(), "labels");
  double i;
  if (link) {
    i = link->interval;
  } else if (given) {
    i = interval;
  } else {
    auto preferred = doc::number(doc::at(labels, "preferredTickInterval"));
    i = preferred && *preferred > 0 ? *preferred : 1.0;
  }

  RawRange r = raw(chart);
  Values out;
  if (link) {
    out.min = link->min;
    out.max = link->max;
  } else if (chart.stacking == model::Stacking::Percent) {
    out.min = 0;
    out.max = 100;
  } else {
    CustomBounds custom = custom_bounds(chart, r);
    // Negating around ceil rounds the bottom away from 0: a minimum of -30 with interval 20
    // becomes -40. Without a custom minimum the axis starts at 0 or below.
    out.min = custom.min ? snap_down(*custom.min, i) : -(std::ceil(-std::fmin(r.min, 0.0) / i) * i);
    // Line-like and scatter charts may end below 0: a top of -30 with interval 20 gives -20. For
    // other charts 0 is the lowest top.
    const double top = (chart.line_like || chart.scatter) ? r.max : std::fmax(r.max, 0.0);
    out.max = custom.max ? snap_up(*custom.max, i) : i * std::ceil(top / i);
  }
  if (chart.stacking != model::Stacking::Percent && out.min == 0 && out.max == 0 &&
      !chart.scatter && every_cell_blank(chart)) {
    // Nothing to show: keep a readable default axis.
    out.max = 10;
  }
  out.interval = i;
  // This needs the final ends, since breaks outside them are dropped.
  out.breaks = kept_breaks(chart, out.min, out.max);
  // The sums are moved out of r, so nothing after this may read them from it.
  out.positive_sums = std::move(r.positive_sums);
  out.negative_sums = std::move(r.negative_sums);
  return out;
}

// Picks the interval for values_at: the linked one, then a positive customTickInterval, then the
// best candidate for the room the labels have.
Values values(const model::Chart& chart) {
  RawRange r = raw(chart);
  double min = r.min;
  double max = r.max;
  CustomBounds custom = custom_bounds(chart, r);
  if (custom.min) min = *custom.min;
  if (custom.max) max = *custom.max;

  if (auto link = scale_link::linked(chart)) return values_at(chart, true, link->interval);
  const plv_json::Value& labels = doc::at(chart.primary_axis(), "labels");
  auto fixed = doc::number(doc::at(labels, "customTickInterval"));
  if (fixed && *fixed > 0) return values_at(chart, true, *fixed);

  const double font = doc::number(doc::at(labels, "fontSize")).value_or(12.0);
  const double length = chart.horizontal ? chart.canvas_width : chart.canvas_height;
  // Four fifths of the length are shared out among label lines. A length of 300 with font size 12
  // gives 240 / 19.2 = 12.5, hence at most 12 ticks.
  const std::size_t n = tick_count(std::floor((length * 0.8) / ((font * 1.3333) * 1.2)));
  std::vector<double> candidates = allowed_intervals(std::max<std::size_t>(n, 1), min, max);
  double interval = nearest_interval(candidates, std::fabs(max - min), target_ticks(n));
  return values_at(chart, true, interval);
}

// Returns the distance of v from the min end on an axis `length` long. Without breaks this is
// plain proportion and is not clamped, so values outside the axis land outside it.
double Values::offset(double v, double length) const {
  if (min >= max) return 0;
  if (breaks.empty()) return length * (v - min) / (max - min);

  struct Segment {
    double start;
    double end;
    double gap;  // after the segment
  };
  std::vector<Segment> segments;
  segments.reserve(breaks.size() + 1);
  double from = min;
  double gaps = 0;
  // Cuts the axis into the stretches between breaks, each carrying the gap that follows it.
  for (const AxisBreak& b : breaks) {
    segments.push_back({from, b.start, b.gap});
    gaps += b.gap;
    from = b.end;
  }
  segments.push_back({from, max, 0});

  // The gaps take their fixed room first and the stretches share the rest by size. Take an axis
  // from 0 to 100 with a break from 40 to 80, gap 10 and length 130. The stretches of 40 and 20
  // get 80 and 40 of the usable 120, and the value 90 lands at 80 + 10 + 20 = 110.
  const double usable = std::fmax(length - gaps, 0.0);
  double total = 0;
  for (const Segment& s : segments) total += std::fabs(s.end - s.start);

  double origin = 0;
  double best_origin = 0;
  double best_length = 0;
  const Segment* best = nullptr;
  double best_distance = kInf;
  for (const Segment& s : segments) {
    const double len = total > 0 ? usable * std::fabs(s.end - s.start) / total : 0.0;
    double distance = 0;
    if (v < s.start) {
      distance = s.start - v;
    } else if (v > s.end) {
      distance = v - s.end;
    }
    // A value in no stretch is placed by the nearest one, and on a tie the earlier stretch stays.
    if (!best || distance < best_distance) {
      best = &s;
      best_distance = distance;
      best_origin = origin;
      best_length = len;
    }
    origin += len + s.gap;
  }
  // A break that starts at min leaves a stretch of no size, which the division below could not
  // take.
  if (!(best->end > best->start)) return best_origin;
  return best_origin + best_length * (v - best->start) / (best->end - best->start);
}

}  // namespace plv_pptx_engine::bar
