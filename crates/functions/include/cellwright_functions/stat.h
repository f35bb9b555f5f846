// The statistical module: the value collectors and the order-statistic,
// moment and regression kernels its wrappers share, and the aggregation core
// that SUBTOTAL and AGGREGATE hand their collected values to.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "cellwright_functions/function.h"
#include "cellwright_functions/util.h"
#include "plv_base/result.h"

namespace cellwright_functions::stat {

using util::Res;

// ---- collectors shared by the families ----

// Ascending under the IEEE total order (-0 before +0); stable.
std::vector<double> sorted(std::vector<double> values);

// The numeric pairs of arguments i and j: positions where both elements are
// numbers, in row-major order. #VALUE! when i or j is past the arguments,
// #N/A when the element counts differ, else the first error element (the
// first argument's before the second's at one position).
struct Pairs {
  std::vector<double> first;
  std::vector<double> second;
};
Res<Pairs> arg_pairs(Args args, std::size_t i, std::size_t j);

// The MODE family's numbers: typed text and logicals are skipped rather than
// coerced, and an Empty argument is #VALUE!.
Res<std::vector<double>> mode_numbers(Args args);

// A vertical n x 1 array of numbers (#CALC! for none).
Res<Value> col_value(const std::vector<double>& values);

// An optional argument counts as given when present and not an empty literal:
// a reference to an empty cell is given.
inline bool given(Args args, std::size_t i) {
  return i < args.size() && (!args[i].value.is_empty() || args[i].from_ref);
}

// ---- descriptive kernels ----

Res<double> median(std::vector<double> values);
// The k-th largest (largest) or smallest value; k is rounded up first.
Res<double> kth(std::vector<double> values, double k, bool largest);
// The most frequent values in order of first appearance; empty when no value
// occurs more than once.
std::vector<double> modes(const std::vector<double>& values);
Res<double> mode_sngl(const std::vector<double>& values);

// ---- ranks, percentiles and quartiles ----

Res<double> percentile_inc(std::vector<double> values, double k);
Res<double> percentile_exc(std::vector<double> values, double k);
Res<double> quartile_inc(std::vector<double> values, double quart);
Res<double> quartile_exc(std::vector<double> values, double quart);
// PERCENTRANK over the wrapper's arguments (array, x, [significance]).
Res<double> percentrank_impl(Args args, bool exclusive);
// RANK over the wrapper's arguments (number, ref, [order]).
Res<double> rank_impl(Args args, bool average);

// ---- paired data ----

struct Moments {
  double sxy = 0;
  double sxx = 0;
  double syy = 0;
  double mean_x = 0;
  double mean_y = 0;
};
Res<Moments> moments(const std::vector<double>& xs, const std::vector<double>& ys);
Res<double> correl(const std::vector<double>& xs, const std::vector<double>& ys);
Res<double> covariance(Args args, bool sample);
Res<double> intercept(const std::vector<double>& ys, const std::vector<double>& xs);
// FORECAST over the wrapper's arguments (x, known_ys, known_xs).
Res<double> forecast(Args args);

// ---- multiple regression ----

// The data of one regression. xs is row-major: observation i's k predictor
// values are xs[i * predictors .. i * predictors + predictors).
struct Xy {
  std::vector<double> ys;
  std::vector<double> xs;
  std::size_t predictors = 1;
  std::size_t rows = 0;
  std::size_t cols = 0;
  bool by_row = false;  // known_ys is one row of several columns
};

// A coefficient block or statistic that may be missing (#NUM!).
using Stat = Res<double>;

struct Fit {
  std::vector<double> coefficients;     // predictor order; 0 for a dropped one
  std::vector<double> se_coefficients;  // 0 for a dropped one
  double intercept = 0;
  std::optional<double> se_intercept;  // only when fitted with a constant
  Stat r_squared = 0.0;
  Stat se_y = 0.0;
  Stat f_stat = 0.0;
  double df = 0;
  double ss_reg = 0;
  double ss_resid = 0;
};

// The most predictors one fit takes (the normal equations are k x k).
inline constexpr std::size_t kMaxPredictors = 64;

// known_xs null when not given.
Res<Xy> parse_xy(const Value& known_ys, const Value* known_xs);
Res<Fit> regress(const std::vector<double>& ys, const std::vector<double>& xs, std::size_t k, bool with_constant);
Value linest_impl(Args args, bool logarithmic);
Value trend_impl(Args args, bool growth);

// ---- SUBTOTAL and AGGREGATE ----

// Function numbers 1-19 (101-111 act as 1-11). Errors among the values (also
// inside arrays) come first; text and logicals count only for function 3.
Value aggregate_values(std::uint32_t function_number, std::span<const Value> values);
// The same with k, which functions 14-19 need.
Value aggregate_values_k(std::uint32_t function_number, std::span<const Value> values, const Value& k);
// The common computation; k absent for the form without k.
plv_base::Result<double, CellError> aggregate_impl(std::uint32_t function_number,
                                                   std::span<const Value> values,
                                                   const std::optional<Value>& k);

}  // namespace cellwright_functions::stat
