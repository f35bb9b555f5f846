/*
 * Turns worksheet arguments into an evenly spaced series that the smoothing model can fit.
 * options() decodes the optional arguments, then prepare() pairs times with values, sorts them,
 * finds the axis, merges the points of one step, fills gaps and settles the season length.
 * Series::horizon later measures how many steps a target lies beyond the last slot. The order
 * inside prepare matters: slots need the axis, and season detection needs the filled values.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "cellwright_functions/ets.h"

namespace cellwright_functions::ets {
namespace {

using cellwright_core::value::Array;
using cellwright_core::value::Kind;

constexpr std::size_t kMaxPoints = 200'000;
constexpr std::size_t kMaxSeason = 8760;

// value is empty when a row has a time but a blank value; such a point still takes part in finding
// the axis.
struct Point {
  double time;
  std::optional<double> value;
};

// Returns a shared blank for a position the array doesn't hold, so the reference stays valid. The
// zero-column test prevents a division by zero.
const Value& element(const Array& a, std::size_t i) {
  static const Value blank;
  const Value* v = a.cols == 0 ? nullptr : a.get(i / a.cols, i % a.cols);
  return v ? *v : blank;
}

// The value a step takes from the values of the points that landed in it;
// none leaves the step empty.
std::optional<double> aggregate(Aggregation kind, std::vector<double>& v) {
  // Counting comes before the empty test, so a step whose points are all blank counts as 0 and is
  // filled. Steps without a point don't get here and stay empty.
  if (kind == Aggregation::Count || kind == Aggregation::CountA) return static_cast<double>(v.size());
  if (v.empty()) return std::nullopt;
  switch (kind) {
    case Aggregation::Average: {
      double s = 0;
      for (double x : v) s += x;
      return s / static_cast<double>(v.size());
    }
    case Aggregation::Max: return *std::max_element(v.begin(), v.end());
    case Aggregation::Min: return *std::min_element(v.begin(), v.end());
    case Aggregation::Sum: {
      double s = 0;
      for (double x : v) s += x;
      return s;
    }
    case Aggregation::Median: {
      // Sorts the caller's vector in place, which is why v isn't const. For 1, 3, 4, 8 the median
      // is (3 + 4) / 2 = 3.5.
      std::stable_sort(v.begin(), v.end());
      const std::size_t n = v.size();
      return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    default: return std::nullopt;
  }
}

}  // namespace

// Three outcomes: no value for an omitted or blank argument, which lets the caller pick its
// default; an error; or the number cut toward zero, so 1.9 reads as 1. A reference to an empty
// cell isn't treated as omitted.
Res<std::optional<double>> whole(Args args, std::size_t index) {
  if (index >= args.size() || (args[index].value.is_empty() && !args[index].from_ref)) {
    return std::optional<double>{};
  }
  auto v = util::num(args, index);
  if (util::failed(v)) return std::get<1>(v);
  const double x = std::get<0>(v);
  if (!std::isfinite(x)) return CellError::Num;
  return std::optional<double>{std::trunc(x)};
}

Res<Options> options(Args args, bool has_seasonality, std::size_t seasonality_index, std::size_t completion_index,
                     std::size_t aggregation_index) {
  Options o;
  if (has_seasonality) {
    auto s = whole(args, seasonality_index);
    if (util::failed(s)) return std::get<1>(s);
    const auto& v = std::get<0>(s);
    // Omitted or 1 means detect the season, 0 means none, and 2 to kMaxSeason is taken as the
    // length; negative numbers and longer seasons are errors.
    if (!v || *v == 1) {
      o.season = Options::Season::Automatic;
    } else if (*v == 0) {
      o.season = Options::Season::None;
    } else if (*v >= 2 && *v <= static_cast<double>(kMaxSeason)) {
      o.season = Options::Season::Fixed;
      o.season_length = static_cast<std::size_t>(*v);
    } else {
      return CellError::Num;
    }
  }
  auto c = whole(args, completion_index);
  if (util::failed(c)) return std::get<1>(c);
  const auto& cv = std::get<0>(c);
  if (!cv || *cv == 1) {
    o.interpolate = true;
  } else if (*cv == 0) {
    o.interpolate = false;
  } else {
    return CellError::Num;
  }
  auto a = whole(args, aggregation_index);
  if (util::failed(a)) return std::get<1>(a);
  const auto& av = std::get<0>(a);
  if (!av) {
    o.aggregation = Aggregation::Average;
  } else {
    // Indexed by the argument's code; 0 and 1 both mean the average. The range test below must
    // come before the lookup.
    static constexpr Aggregation kKinds[8] = {Aggregation::Average, Aggregation::Average, Aggregation::Count,
                                              Aggregation::CountA,  Aggregation::Max,     Aggregation::Median,
                                              Aggregation::Min,     Aggregation::Sum};
    if (*av < 0 || *av > 7) return CellError::Num;
    o.aggregation = kKinds[static_cast<int>(*av)];
  }
  return o;
}

void interpolate(std::vector<std::optional<double>>& slots) {
  std::size_t first = slots.size(), last = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i]) {
      first = std::min(first, i);
      last = i;
    }
  }
  if (first == slots.size()) return;
  // Gaps at the ends have a neighbour on one side, so they copy the nearest known value instead of
  // extending a slope.
  for (std::size_t i = 0; i < first; ++i) slots[i] = *slots[first];
  for (std::size_t i = last + 1; i < slots.size(); ++i) slots[i] = *slots[last];
  std::size_t prev = first;
  for (std::size_t i = first + 1; i <= last; ++i) {
    if (!slots[i]) continue;
    if (i > prev + 1) {
      const double vi = *slots[prev], vj = *slots[i];
      const double span = static_cast<double>(i - prev);
      for (std::size_t m = prev + 1; m < i; ++m) {
        // Straight line between the known neighbours: 10, gap, gap, 16 becomes 10, 12, 14, 16.
        slots[m] = vi + (vj - vi) * static_cast<double>(m - prev) / span;
      }
    }
    prev = i;
  }
}

// Looks for the strongest peak in the autocorrelation of the detrended series and returns its lag,
// or 0 when no lag qualifies.
std::size_t detect_season(const std::vector<double>& y) {
  const std::size_t n = y.size();
  if (n < 4) return 0;
  const std::vector<double> d = detrend(y.data(), n);
  double j = 0, v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    j += d[i] * d[i];
    v += y[i] * y[i];
  }
  // A series that a straight line explains has no season.
  if (!std::isfinite(j) || j <= std::max(v, 2.2250738585072014e-308) * 1e-20) return 0;
  // A season may span at most half the series, so that it can repeat. One further lag is computed
  // because the peak test looks at the right-hand neighbour.
  const std::size_t w = std::min<std::size_t>(n / 2, kMaxSeason);
  const std::size_t l = std::min(n - 1, w + 1);
  std::vector<double> a(l + 1);
  for (std::size_t k = 0; k <= l; ++k) {
    double s = 0;
    for (std::size_t i = 0; i + k < n; ++i) s += d[i] * d[i + k];
    a[k] = s / j;
  }
  // Correlations up to this bound count as noise; for 16 values it is 0.5.
  double threshold = 2 / std::sqrt(static_cast<double>(n));
  std::size_t best = 0;
  for (std::size_t lag = 2; lag <= w && lag <= l; ++lag) {
    const double prev = a[lag - 1];
    const double next = lag + 1 <= l ? a[lag + 1] : -std::numeric_limits<double>::infinity();
    // A peak rises strictly from the left and may be level with the right, so a plateau counts at
    // its first lag. Raising the threshold to the peak's height keeps the shorter lag on a tie.
    if (a[lag] > prev && a[lag] >= next && a[lag] > threshold) {
      best = lag;
      threshold = a[lag];
    }
  }
  return best;
}

Res<double> Series::horizon(double target) const {
  auto pos = axis.position(target);
  if (!pos) return CellError::Num;
  const double h = *pos - static_cast<double>(values.size() - 1);
  // The small slack forgives rounding when the target is the last time itself; an earlier target
  // is an error, and the slack is then cut to 0.
  if (!std::isfinite(h) || h < -1e-9) return CellError::Num;
  return std::max(h, 0.0);
}

Res<Series> prepare(Args args, Ctx& ctx, std::size_t values_index, std::size_t timeline_index,
                    const Options& opts) {
  const DateSystem sys = ctx.date_system();
  if (values_index >= args.size() || timeline_index >= args.size()) return CellError::Value;
  const auto values = util::as_array(args[values_index].value);
  const auto timeline = util::as_array(args[timeline_index].value);
  const std::size_t count = values->rows * values->cols;
  // Compares the number of cells, not the shape, so a row of 12 values can go with a column of 12
  // times.
  if (count != timeline->rows * timeline->cols) return CellError::NA;
  if (count > kMaxPoints) return CellError::Num;

  std::vector<Point> points;
  points.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Value& t = element(*timeline, i);
    const Value& v = element(*values, i);
    // Within a row, an error in the time wins over one in the value.
    if (t.is_error()) return t.as_error();
    std::optional<double> value;
    switch (v.kind()) {
      case Kind::Empty: break;
      case Kind::Number: value = v.as_number(); break;
      case Kind::Error: return v.as_error();
      default: return CellError::Value;
    }
    switch (t.kind()) {
      case Kind::Number:
        if (!std::isfinite(t.as_number())) return CellError::Value;
        points.push_back(Point{t.as_number(), value});
        break;
      case Kind::Empty:
        // A row with neither a time nor a value is no point at all.
        if (value) return CellError::Value;
        break;
      default: return CellError::Value;
    }
  }

  std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.time < b.time; });
  std::vector<double> times;
  for (const Point& p : points) {
    // detect_axis needs distinct times, since a repeated one would make the smallest gap 0. The
    // duplicates stay in points and are merged below.
    if (times.empty() || times.back() != p.time) times.push_back(p.time);
  }
  if (times.size() < 2) return CellError::Num;
  auto axis_res = detect_axis(times.data(), times.size(), sys);
  if (util::failed(axis_res)) return CellError::Num;
  Series series;
  series.axis = std::get<0>(axis_res);

  auto last_pos = series.axis.position(times.back());
  if (!last_pos) return CellError::Num;
  const double steps = std::round(*last_pos);
  // Checked before the slots are allocated, so one far-off time can't ask for a huge vector. The
  // negated form also refuses NaN.
  if (!(steps >= 1 && steps < static_cast<double>(kMaxSteps))) return CellError::Num;
  const std::size_t slot_count = static_cast<std::size_t>(steps) + 1;

  std::vector<std::optional<double>> slots(slot_count);
  std::vector<double> group;
  for (std::size_t i = 0; i < points.size();) {
    auto pos = series.axis.position(points[i].time);
    if (!pos) return CellError::Num;
    const double slot = std::round(*pos);
    if (!(slot >= 0 && slot < static_cast<double>(slot_count))) return CellError::Num;
    // The points of one slot are neighbours once sorted by time.
    group.clear();
    std::size_t j = i;
    for (; j < points.size(); ++j) {
      if (j > i) {
        auto pj = series.axis.position(points[j].time);
        if (!pj) return CellError::Num;
        // Points are grouped by rounded position, not by equal time, so times that differ by a
        // rounding error share a slot.
        if (std::round(*pj) != slot) break;
      }
      if (points[j].value) group.push_back(*points[j].value);
    }
    auto agg = aggregate(opts.aggregation, group);
    if (agg) slots[static_cast<std::size_t>(slot)] = *agg;
    i = j;
  }
  std::size_t empty = 0;
  for (const auto& s : slots) empty += s ? 0 : 1;
  if (empty == slot_count) return CellError::Num;
  // At most 30% of the slots may be empty before filling: of 10 slots, 3 may be, 4 may not.
  if (static_cast<double>(empty) > 0.3 * static_cast<double>(slot_count)) return CellError::Num;
  if (opts.interpolate) {
    // At least one slot is known here, so interpolate fills the rest and the dereference below
    // holds.
    interpolate(slots);
  } else {
    for (auto& s : slots) {
      if (!s) s = 0.0;
    }
  }
  series.values.reserve(slot_count);
  for (const auto& s : slots) series.values.push_back(*s);

  // Months differ in length, so a month axis reports the average: 1 January 2023 to 1 January 2024
  // in 12 steps is 365 / 12, about 30.42 days.
  series.step = series.axis.kind == Axis::Kind::Numeric ? series.axis.step
                                                         : (times.back() - times.front()) / steps;
  switch (opts.season) {
    case Options::Season::Fixed: series.season = opts.season_length; break;
    case Options::Season::None: series.season = 0; break;
    case Options::Season::Automatic: series.season = detect_season(series.values); break;
  }
  return series;
}

}  // namespace cellwright_functions::ets
