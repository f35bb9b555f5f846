// The tick-interval machinery shared by the primary and secondary value axes
// and the scatter x axis.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "bar/values_count.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/js_math/total_order.h"

namespace plv_pptx_engine::bar {

namespace doc = plv_pptx_engine::document;

namespace {

// Multipliers tried within each power of ten. The 10 repeats the 1 of the next power, and
// allowed_intervals drops such duplicates.
constexpr double kSteps[] = {1, 2, 2.5, 4, 5, 8, 10};

// The first k * b * unit (k = 1 to 10) that reaches `need`, or nullopt when
// none does or the first that does overshoots twice the need.
std::optional<double> extent_for(double b, double unit, double need) {
  // For b = 2, unit 10 and need 70 the multiples 20, 40 and 60 fall short and 80 is returned. For
  // b = 10 and need 30 the first multiple is 100, at least twice the need, so there is no answer.
  for (int k = 1; k <= 10; ++k) {
    double v = static_cast<double>(k) * b * unit;
    if (v >= need) {
      if (v >= 2 * need) return std::nullopt;
      return v;
    }
  }
  return std::nullopt;
}

bool divides(double bound, double i) {
  // The tolerance absorbs binary rounding: 0.3 / 0.1 comes out just below 3 and still counts as
  // whole.
  return std::isfinite(bound) && std::fabs(bound / i - std::round(bound / i)) < 1e-6;
}

bool contains_exactly(const std::vector<double>& list, double x) {
  // There is no tolerance here: a preferred or current interval must equal a candidate to the last
  // bit.
  return std::find(list.begin(), list.end(), x) != list.end();
}

}  // namespace

std::size_t tick_count(double x) {
  // Converting a NaN or an out-of-range double to an integer is undefined, so those cases leave
  // before the cast.
  if (std::isnan(x) || x <= 0) return 0;
  if (x >= static_cast<double>(std::numeric_limits<std::size_t>::max())) {
    return std::numeric_limits<std::size_t>::max();
  }
  return static_cast<std::size_t>(x);
}

// The result is a goal for scoring, not a limit, and for n below 2 it is larger than n.
std::size_t target_ticks(std::size_t n) {
  if (n < 6) return 2;
  if (n < 14) return 3;
  if (n <= 20) return 4;
  return 5;
}

double nearest_interval(const std::vector<double>& candidates, double span, std::size_t target) {
  bool have = false;
  double best = 10;
  double best_score = 0;
  const double t = static_cast<double>(target);
  for (double i : candidates) {
    // For span 100 and target 3 the candidates 25, 40 and 50 give 4, 2 and 2 ticks, each one off,
    // so the tie goes to 50.
    double score = std::fabs(std::floor(span / i) - t);
    if (!have || score < best_score || (score == best_score && i > best)) {
      best = i;
      best_score = score;
      have = true;
    }
  }
  return best;
}

// Returns the multiple of the interval at or below x, so 7 with interval 2.5 gives 5. Rounding to
// ten decimals removes binary noise. An x that already fits, or an interval not above 0, gives x
// back unchanged.
double snap_down(double x, double interval) {
  if (!(interval > 0)) return x;
  if (divides(x, interval)) return x;
  return std::round(interval * std::floor(x / interval) * 1e10) / 1e10;
}

double snap_up(double x, double interval) {
  if (!(interval > 0)) return x;
  if (divides(x, interval)) return x;
  return std::round(interval * std::ceil(x / interval) * 1e10) / 1e10;
}

// Lists, in ascending order, the intervals that suit a range with at most max_ticks ticks. The
// range is first widened to take in 0, then each step rounds its ends outward, and the intervals
// that suit the rounded span are collected.
std::vector<double> allowed_intervals(std::size_t max_ticks, double lo, double hi) {
  const double m = lo < 0 ? lo : 0;
  const double M = (lo < 0 && hi <= 0) ? 0 : hi;
  double pos = 0;
  double neg = 0;
  // Subtracting 1e-9 keeps an exact power of ten in the decade below: 100 gives a unit of 10, and
  // ten steps of 10 reach it.
  if (M > 0) pos = std::pow(10.0, std::floor(std::log10(M - 1e-9)));
  if (m < 0) {
    neg = std::fabs(m) <= 1e-9 ? 1e-9 : std::pow(10.0, std::floor(std::log10(std::fabs(m) - 1e-9)));
  }
  const double n = static_cast<double>(max_ticks);

  std::vector<double> out;
  for (double b : kSteps) {
    double top = 0;
    if (M > 0) {
      // With M = 70 and unit 10, step 1 gives a top of 70, 2.5 gives 75, 4 gives 80 and 5 gives
      // 100. A step that overshoots at either end adds no candidates.
      auto t = extent_for(b, pos, M);
      if (!t) continue;
      top = *t;
    }
    double bottom = 0;
    if (m < 0) {
      auto e = extent_for(b, neg, std::fabs(m));
      if (!e) continue;
      bottom = -*e;
    }
    if (top < bottom) continue;
    const double span = top - bottom;
    if (!(span > 1e-9)) continue;
    const double lo_d = std::fmax(std::floor(std::log10(span / 20)) - 2, -10);
    const double hi_d = std::fmin(std::ceil(std::log10(span)) + 1, 100);
    // An infinite span gives an empty exponent range; casting its infinite
    // lower end to int would not.
    if (!(lo_d <= hi_d)) continue;
    const int lo_e = static_cast<int>(lo_d);
    const int hi_e = static_cast<int>(hi_d);
    for (int e = lo_e; e <= hi_e; ++e) {
      const double unit = std::pow(10.0, e);
      for (double mult : kSteps) {
        const double c = unit * mult;
        // An interval must fit into the span, be at least a twentieth of it and stay within n
        // ticks. For span 80 and n = 12, 8 passes with ten ticks and 5 fails with sixteen.
        if (!(c <= span && c > 1e-9 && c >= span / 20 && std::floor(span / c) <= n)) continue;
        // Different steps and decades reach the same interval, sometimes apart in the last bits,
        // hence the tolerance.
        bool near = std::any_of(out.begin(), out.end(),
                                [&](double have) { return std::fabs(have - c) <= 1e-12; });
        if (!near) out.push_back(c);
      }
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](double a, double b) { return js_math::total_less(a, b); });
  return out;
}

std::vector<double> allowed_for(std::size_t max_ticks, bool continuous_x, bool fixed_percent,
                                double lo, double hi) {
  // For a continuous x range without 0 only its width matters: 200 to 260 is searched as 0 to 60.
  if (continuous_x && (lo > 0 || hi < 0)) {
    double width = std::fabs(hi - lo);
    lo = 0;
    hi = width;
  }
  std::vector<double> all = allowed_intervals(max_ticks, lo, hi);
  if (!fixed_percent) return all;
  std::vector<double> kept;
  for (double i : all) {
    // Keeps intervals that divide 100: 25 leaves no rest, 40 leaves 20 and goes. Rounding can also
    // make the rest come out just below the interval, which the second test catches.
    double r = std::fmod(100.0, i);
    if (r < 1e-4 || std::fabs(r - i) < 1e-4) kept.push_back(i);
  }
  // If no interval divides 100, the unfiltered list is better than none.
  return kept.empty() ? all : kept;
}

std::vector<double> interval_options(bool continuous_x, bool fixed_percent, double lo, double hi,
                                     double length, double extent) {
  // The same count is taken in searched_interval and retick_bounds and has to stay alike, or the
  // options would differ from what those choose among. An extent below 1 counts as 1, which also
  // rules out division by 0.
  std::size_t n = std::max<std::size_t>(tick_count(std::floor(length / std::fmax(extent, 1.0))), 1);
  return allowed_for(n, continuous_x, fixed_percent, lo, hi);
}

namespace {

// Keeps an interval in use while it is still a candidate and within one tick of the target. For
// span 100 and target 3, 25 gives four ticks and holds, while 20 gives five and does not.
bool current_holds(std::optional<double> current, double min, double max, std::size_t target,
                   const std::vector<double>& list) {
  if (!current || !(*current > 0) || !std::isfinite(*current)) return false;
  const double span = std::fabs(max - min);
  if (!std::isfinite(span)) return false;
  if (std::fabs(std::floor(span / *current) - static_cast<double>(target)) > 1) return false;
  return contains_exactly(list, *current);
}

}  // namespace

namespace {

// The interval retick gives, from the search itself.
double searched_interval(std::optional<double> preferred, std::optional<double> current,
                         bool continuous_x, bool fixed_percent, double min, double max,
                         double length, double extent);

// The bits of a number, to compare questions exactly (a NaN with its own).
std::uint64_t bits_of(double v) {
  std::uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

}  // namespace

// One layout asks for the interval of the same numbers several times (the
// secondary axis's, from each reader of its scale), and the search behind
// an answer costs far more than a look-up: the last few answers of each
// thread are kept by their questions' bits. The search reads nothing but
// its arguments, so a kept answer is the one it would give again.
double retick(std::optional<double> preferred, std::optional<double> current, bool continuous_x,
              bool fixed_percent, double min, double max, double length, double extent) {
  using Ask = std::array<std::uint64_t, 7>;
  // A missing preferred interval and one of 0 have the same bits here, so the flags in the third
  // entry tell them apart. Any new input of the search has to join this key, or answers to
  // different questions would be mixed up.
  const Ask ask{bits_of(preferred.value_or(0.0)),
                bits_of(current.value_or(0.0)),
                (preferred ? 1u : 0u) | (current ? 2u : 0u) | (continuous_x ? 4u : 0u) |
                    (fixed_percent ? 8u : 0u),
                bits_of(min),
                bits_of(max),
                bits_of(length),
                bits_of(extent)};
  struct Kept {
    Ask ask;
    double interval;
  };
  constexpr std::size_t kKept = 8;
  thread_local std::array<Kept, kKept> kept{};
  thread_local std::size_t filled = 0;
  thread_local std::size_t next = 0;
  // Only filled slots are compared; the zeroed ones hold no answer.
  for (std::size_t k = 0; k < filled; ++k) {
    if (kept[k].ask == ask) return kept[k].interval;
  }
  const double interval =
      searched_interval(preferred, current, continuous_x, fixed_percent, min, max, length, extent);
  kept[next] = {ask, interval};
  // The slots are used in turn, so a ninth question overwrites the oldest answer.
  next = (next + 1) % kKept;
  filled = std::min(filled + 1, kKept);
  return interval;
}

namespace {

double searched_interval(std::optional<double> preferred, std::optional<double> current,
                         bool continuous_x, bool fixed_percent, double min, double max,
                         double length, double extent) {
  std::size_t n = std::max<std::size_t>(tick_count(std::floor(length / std::fmax(extent, 1.0))), 1);
  std::vector<double> candidates = allowed_for(n, continuous_x, fixed_percent, min, max);
  std::size_t t = target_ticks(n);
  // The preferred interval comes first, then the current one, and only then the candidate closest
  // to the target.
  if (preferred && *preferred != 0 && contains_exactly(candidates, *preferred)) return *preferred;
  if (current_holds(current, min, max, t, candidates)) return *current;
  return nearest_interval(candidates, std::fabs(max - min), t);
}

}  // namespace

// Works like searched_interval, but favours candidates that divide the custom bounds. Where a flag
// is set, min or max must be that custom bound itself.
double retick_bounds(bool has_custom_min, bool has_custom_max, std::optional<double> preferred,
                     std::optional<double> current, bool continuous_x, bool fixed_percent,
                     double min, double max, double length, double extent) {
  std::size_t n = std::max<std::size_t>(tick_count(std::floor(length / std::fmax(extent, 1.0))), 1);
  std::vector<double> candidates = allowed_for(n, continuous_x, fixed_percent, min, max);
  std::size_t t = target_ticks(n);
  const double span = std::fabs(max - min);

  std::vector<double> fitting;
  for (double i : candidates) {
    if (!(i > 0)) continue;
    if (has_custom_min && !divides(min, i)) continue;
    if (has_custom_max && !divides(max, i)) continue;
    fitting.push_back(i);
  }
  const bool has_preferred = preferred && *preferred != 0;

  // Without any candidate this branch ends in nearest_interval's default of 10, and the code below
  // can count on candidates[0].
  if (!fitting.empty() || candidates.empty()) {
    if (has_preferred && contains_exactly(fitting, *preferred)) return *preferred;
    if (current_holds(current, min, max, t, fitting)) return *current;
    if (has_preferred && !fitting.empty()) {
      double best = fitting[0];
      for (double i : fitting) {
        // The list is ascending and the comparison strict, so of two equally close intervals the
        // smaller stays.
        if (std::fabs(i - *preferred) < std::fabs(best - *preferred)) best = i;
      }
      return best;
    }
    return nearest_interval(fitting, span, t);
  }

  // No candidate divides the custom bounds: take the one that moves them
  // least when they are rounded outward.
  const double reference = preferred ? *preferred : current ? *current : 0.0;
  double best = candidates[0];
  double best_cost = std::numeric_limits<double>::infinity();
  bool have = false;
  for (double i : candidates) {
    double cost = 0;
    // With a custom minimum of 7, interval 2 moves it to 6 at cost 1 and interval 5 moves it to 5
    // at cost 2, so 2 is taken. Equal costs go to the interval nearer the preferred or current
    // one.
    if (has_custom_min) cost += std::fabs(min - snap_down(min, i));
    if (has_custom_max) cost += std::fabs(snap_up(max, i) - max);
    if (!have || cost < best_cost ||
        (cost == best_cost && std::fabs(i - reference) < std::fabs(best - reference))) {
      best = i;
      best_cost = cost;
      have = true;
    }
  }
  return best;
}

TickRules TickRules::of(const plv_json::Value& document) {
  TickRules rules;
  auto kind = doc::text(doc::at(document, "chartType"));
  // A document without a chart type keeps the default rules.
  if (!kind) return rules;
  rules.continuous_x = *kind == "scatter" || *kind == "bubble";
  rules.fixed_percent = *kind == "mekko" || *kind == "stackedBar100" || *kind == "stackedArea100";
  return rules;
}

// Returns the axis's tick marks if they are visible and the axis is one of the two value axes,
// else null.
const plv_json::Value* ticks_at_labels(const plv_json::Value& axis) {
  const plv_json::Value* marks = doc::member(axis, "tickMarks");
  if (!marks || !doc::is_true(doc::at(*marks, "visible"))) return nullptr;
  const plv_json::Value& id = doc::at(axis, "id");
  if (!doc::text_is(id, "primaryRange") && !doc::text_is(id, "secondaryRange")) return nullptr;
  return marks;
}

}  // namespace plv_pptx_engine::bar
