// What the statistical module's source files share: the result helpers and
// the wrappers the descriptive table lists.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_functions/stat.h"
#include "cellwright_functions/util.h"

namespace cellwright_functions::stat::detail {

// An integer whose signed order is the IEEE total order of doubles (-0
// before +0).
inline std::int64_t total_key(double x) {
  const auto bits = std::bit_cast<std::int64_t>(x);
  return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
}

// A numeric outcome as a finished cell value.
inline Value fin(const Res<double>& r) {
  if (util::failed(r)) return Value(std::get<1>(r));
  return util::finish(Value::number(std::get<0>(r)));
}
inline Value fin(Res<Value> r) { return util::finish(std::move(r)); }

// One element of an array result: a non-finite number becomes #NUM! in its
// place and negative zero becomes 0.
inline Value cell(double x) {
  if (!std::isfinite(x)) return Value(CellError::Num);
  return Value::number(x == 0 ? 0.0 : x);
}

// Sum from -0 in order, so that a sum of nothing is -0 and then shows as 0.
inline double sum_of(const std::vector<double>& v) {
  double s = -0.0;
  for (double x : v) s += x;
  return s;
}

// Two-pass sum of squared deviations: the mean first, then the squares.
inline double squares(const std::vector<double>& v) {
  const double mean = sum_of(v) / static_cast<double>(v.size());
  double ss = -0.0;
  for (double x : v) ss += (x - mean) * (x - mean);
  return ss;
}

#define CW_STAT_WRAPPERS(X)                                                                         \
  X(average) X(averagea) X(median) X(mode_sngl) X(mode_mult) X(stdev_s) X(stdev_p) X(stdeva)        \
  X(stdevpa) X(var_s) X(var_p) X(vara) X(varpa) X(min) X(mina) X(max) X(maxa) X(large) X(small)     \
  X(rank_eq) X(rank_avg) X(percentile_inc) X(percentile_exc) X(quartile_inc) X(quartile_exc)        \
  X(percentrank_inc) X(percentrank_exc) X(count) X(counta) X(countblank) X(correl) X(rsq) X(slope)  \
  X(intercept) X(steyx) X(forecast) X(trend) X(growth) X(linest) X(logest) X(covariance_p)          \
  X(covariance_s) X(devsq) X(avedev) X(geomean) X(harmean) X(trimmean) X(kurt) X(skew) X(skew_p)    \
  X(standardize) X(frequency) X(prob)

#define CW_DECLARE_WRAPPER(name) Value w_##name(Args args, Ctx& ctx);
CW_STAT_WRAPPERS(CW_DECLARE_WRAPPER)
#undef CW_DECLARE_WRAPPER

}  // namespace cellwright_functions::stat::detail
