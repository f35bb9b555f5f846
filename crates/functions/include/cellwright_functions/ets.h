// Additive exponential smoothing (additive error, trend and season) for the
// FORECAST.ETS functions and the forecast-sheet command: the time axis, the
// regular series built from a values/timeline pair, and the model fit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "cellwright_core/date_system.h"
#include "cellwright_functions/function.h"
#include "cellwright_functions/util.h"

namespace cellwright_functions::ets {

using cellwright_core::date::DateSystem;
using util::Res;

// The most steps a timeline may span.
inline constexpr std::int64_t kMaxSteps = 200'000;

// A regular time axis: a numeric grid, or whole months on one day of the
// month (clamped to shorter months) or on month ends.
struct Axis {
  enum class Kind : std::uint8_t { Numeric, MonthSameDay, MonthEnd };
  Kind kind = Kind::Numeric;
  // Numeric kind.
  double origin = 0;
  double step = 1;
  // Month kinds: month index year * 12 + month - 1 of point 0, months per step.
  std::uint32_t day = 0;  // the first point's day of month
  std::int64_t month_origin = 0;
  std::int64_t month_step = 1;
  DateSystem date_system = DateSystem::D1900;

  // The fractional step index of time t (0 at the first point), or none.
  std::optional<double> position(double t) const;
};

// The axis of times that are sorted ascending and distinct; #NUM! when they
// form neither a numeric grid nor a month grid.
Res<Axis> detect_axis(const double* times, std::size_t count, DateSystem date_system);

// Days in a month, with February 1900 counted as 29 days in the 1900 system.
int month_length(std::int64_t year, int month, DateSystem date_system);

struct Timeline {
  Axis axis;
  std::int64_t last = 0;  // step index of the last point

  // The timeline of time values in any order; none when the forecast
  // functions would reject its shape.
  static std::optional<Timeline> detect(const double* times, std::size_t count, DateSystem date_system);
  // The time value of the k-th grid point after the last point.
  std::optional<double> after_last(std::uint32_t k) const;
};

// ---- model fit ----

struct Params {
  double alpha = 0;
  double beta = 0;
  double gamma = 0;
};

struct State {
  std::vector<double> seasonal;  // empty without seasonality
  double level = 0;
  double trend = 0;
};

struct FilterResult {
  State state;
  double sse = 0;
};

struct Fit {
  std::vector<double> seasonal;  // after the last observation
  double level = 0;
  double trend = 0;
  double sse = 0;
  std::vector<double> errors;  // one-step errors, one per observation
  double alpha = 0;
  double beta = 0;
  double gamma = 0;
  std::size_t season = 0;  // 0 without seasonality
  std::size_t n = 0;
};

// Runs the smoothing recursion from `initial`; appends each one-step error
// to `errors` when given.
FilterResult filter(const double* values, std::size_t n, const State& initial, const Params& params,
                    std::vector<double>* errors);
// Parameters into [0, 1]; those at positions k and beyond become 0.
Params clamp(Params p, int k);
// Residuals of the least-squares line through (i, values[i]).
std::vector<double> detrend(const double* values, std::size_t n);
// The start of the recursion: seasonal indices, level and trend.
State initial_state(const double* values, std::size_t n, std::size_t season);
// Fits the model to n >= 2 values; a season of 0 or 1 means none.
Fit fit(const double* values, std::size_t n, std::size_t season);

// ---- series preparation ----

enum class Aggregation : std::uint8_t { Average, Count, CountA, Max, Median, Min, Sum };

struct Options {
  enum class Season : std::uint8_t { Automatic, None, Fixed };
  Season season = Season::Automatic;
  std::size_t season_length = 0;  // for Fixed
  bool interpolate = true;        // false fills gaps with zeros
  Aggregation aggregation = Aggregation::Average;
};

// An optional whole-number argument: none when beyond the count or a blank
// literal; else the number truncated toward zero (#NUM! when not finite).
Res<std::optional<double>> whole(Args args, std::size_t index);
// has_seasonality false skips the seasonality argument (its index unused).
Res<Options> options(Args args, bool has_seasonality, std::size_t seasonality_index, std::size_t completion_index,
                     std::size_t aggregation_index);

struct Series {
  std::vector<double> values;  // one per step, gaps completed
  Axis axis;
  double step = 0;
  std::size_t season = 0;

  // Steps from the last point to the target (0 or more), or #NUM!.
  Res<double> horizon(double target) const;
};

// Fills the empty slots in place: before the first filled slot with its
// value, after the last with the last value, between by linear interpolation.
void interpolate(std::vector<std::optional<double>>& slots);
// The detected season length of completed values (0 for none).
std::size_t detect_season(const std::vector<double>& values);
Res<Series> prepare(Args args, Ctx& ctx, std::size_t values_index, std::size_t timeline_index,
                    const Options& options);

std::vector<FunctionSpec> specs();

}  // namespace cellwright_functions::ets
