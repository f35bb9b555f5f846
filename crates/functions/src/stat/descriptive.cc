/*
 * Implements worksheet statistics as functions from an argument list to a value. Most of them pass
 * a collector and a reducer to one helper: the collector turns arguments into numbers or an error,
 * the reducer computes the statistic, and fin wraps the outcome. Choosing another collector is
 * what separates the variants of an average, variance or extreme. Functions that need k, bins,
 * probabilities or the raw kinds of cells read their arguments themselves, and there the order of
 * the checks decides which error is returned.
 */
#include <algorithm>
#include <cmath>

#include "stat_internal.h"

namespace cellwright_functions::stat::detail {
namespace {

using Collector = Res<std::vector<double>> (*)(Args);

// Collects with the given collector and hands the numbers to a reducer.
template <typename F>
Value over(Args args, Collector collect, F reduce) {
  // A collection error is returned before the reducer runs, so reducers only see numbers. The
  // vector is handed on as an rvalue, which lets a reducer that takes it by value own it without a
  // copy.
  auto xs = collect(args);
  if (util::failed(xs)) return Value(std::get<1>(xs));
  return fin(reduce(std::get<0>(std::move(xs))));
}

Res<double> mean(const std::vector<double>& v) {
  if (v.empty()) return CellError::Div0;
  return sum_of(v) / static_cast<double>(v.size());
}

// The sample form divides by n - 1 and so needs two numbers; the population form divides by n and
// needs one.
Res<double> variance(const std::vector<double>& v, bool sample) {
  const std::size_t need = sample ? 2 : 1;
  if (v.size() < need) return CellError::Div0;
  return squares(v) / (static_cast<double>(v.size()) - (sample ? 1 : 0));
}

Res<double> deviation(const std::vector<double>& v, bool sample) {
  auto r = variance(v, sample);
  // Too few numbers is already an error from variance, which is passed on before any root is
  // taken.
  if (util::failed(r)) return r;
  return std::sqrt(std::get<0>(r));
}

Res<double> smallest(const std::vector<double>& v) {
  // With no numbers the extreme is 0, and min_element is never dereferenced at the end.
  if (v.empty()) return 0.0;
  return *std::min_element(v.begin(), v.end());
}

Res<double> largest(const std::vector<double>& v) {
  if (v.empty()) return 0.0;
  return *std::max_element(v.begin(), v.end());
}

// Sum over z-scores raised to a power, z = (x - mean) / spread, each z by
// one division.
double z_power_sum(const std::vector<double>& v, double mean, double spread, int power) {
  // Negative zero is the exact identity of floating-point addition: starting from +0.0 would turn
  // a sum of only -0.0 terms into +0.0.
  double s = -0.0;
  for (double x : v) {
    const double z = (x - mean) / spread;
    s += power == 3 ? z * (z * z) : (z * z) * (z * z);
  }
  return s;
}

// After the early check for an error value in k, data errors come first, and a k that merely fails
// conversion is reported last.
Value data_and_k(Args args, bool largest_first) {
  if (args.empty()) return Value(CellError::Value);
  // An error given as k is the result before any error among the data, as
  // in Excel.
  if (args.size() > 1 && args[1].value.scalar().is_error()) return args[1].value.scalar();
  auto data = util::array_numbers(args[0].value);
  if (util::failed(data)) return Value(std::get<1>(data));
  auto k = util::num(args, 1);
  if (util::failed(k)) return Value(std::get<1>(k));
  return fin(kth(std::get<0>(std::move(data)), std::get<0>(k), largest_first));
}

// Text of length zero counts as blank along with truly empty values.
bool is_blank(const Value& v) { return v.is_empty() || (v.is_text() && v.as_text().empty()); }

}  // namespace

Value w_average(Args args, Ctx&) { return over(args, util::numbers, mean); }
Value w_averagea(Args args, Ctx&) { return over(args, util::numbers_a, mean); }

Value w_var_s(Args args, Ctx&) {
  return over(args, util::numbers, [](const auto& v) { return variance(v, true); });
}
Value w_vara(Args args, Ctx&) {
  return over(args, util::numbers_a, [](const auto& v) { return variance(v, true); });
}
Value w_var_p(Args args, Ctx&) {
  return over(args, util::numbers, [](const auto& v) { return variance(v, false); });
}
Value w_varpa(Args args, Ctx&) {
  return over(args, util::numbers_a, [](const auto& v) { return variance(v, false); });
}
Value w_stdev_s(Args args, Ctx&) {
  return over(args, util::numbers, [](const auto& v) { return deviation(v, true); });
}
Value w_stdeva(Args args, Ctx&) {
  return over(args, util::numbers_a, [](const auto& v) { return deviation(v, true); });
}
Value w_stdev_p(Args args, Ctx&) {
  return over(args, util::numbers, [](const auto& v) { return deviation(v, false); });
}
Value w_stdevpa(Args args, Ctx&) {
  return over(args, util::numbers_a, [](const auto& v) { return deviation(v, false); });
}

// No numbers gives Num here, whereas the variance functions answer Div0.
Value w_devsq(Args args, Ctx&) {
  return over(args, util::numbers, [](const auto& v) -> Res<double> {
    if (v.empty()) return CellError::Num;
    return squares(v);
  });
}

// Mean distance from the mean: for 1, 2, 6 the mean is 3, the distances are 2, 1 and 3, and the
// result is 2.
Value w_avedev(Args args, Ctx&) {
  return over(args, util::numbers, [](const auto& v) -> Res<double> {
    if (v.empty()) return CellError::Num;
    const double n = static_cast<double>(v.size());
    const double m = sum_of(v) / n;
    double s = -0.0;
    for (double x : v) s += std::fabs(x - m);
    return s / n;
  });
}

// Averaging logs avoids the overflow a running product could reach; 2 and 8 give exp(log(16) / 2)
// = 4. One value that is not above zero makes the whole result Num.
Value w_geomean(Args args, Ctx&) {
  return over(args, util::numbers, [](const auto& v) -> Res<double> {
    if (v.empty()) return CellError::Num;
    double s = -0.0;
    for (double x : v) {
      if (!(x > 0)) return CellError::Num;
      s += std::log(x);
    }
    return std::exp(s / static_cast<double>(v.size()));
  });
}

// Count divided by the sum of reciprocals: for 2 and 6 that is 2 / (1/2 + 1/6) = 3. Zero or
// negative values are refused before the division.
Value w_harmean(Args args, Ctx&) {
  return over(args, util::numbers, [](const auto& v) -> Res<double> {
    if (v.empty()) return CellError::Num;
    double s = -0.0;
    for (double x : v) {
      if (!(x > 0)) return CellError::Num;
      s += 1 / x;
    }
    return static_cast<double>(v.size()) / s;
  });
}

Value w_skew(Args args, Ctx&) {
  return over(args, util::numbers, [](const auto& v) -> Res<double> {
    // The factor n - 2 in the divisor would be zero for two numbers.
    if (v.size() < 3) return CellError::Div0;
    const double n = static_cast<double>(v.size());
    const double m = sum_of(v) / n;
    const double s = std::sqrt(squares(v) / (n - 1));
    // Identical values have no spread, and the z-scores would divide by zero.
    if (s == 0) return CellError::Div0;
    return n / ((n - 1) * (n - 2)) * z_power_sum(v, m, s, 3);
  });
}

// Population form with divisor n. A single number passes the size test but has zero spread, so it
// still ends in Div0.
Value w_skew_p(Args args, Ctx&) {
  return over(args, util::numbers, [](const auto& v) -> Res<double> {
    if (v.empty()) return CellError::Div0;
    const double n = static_cast<double>(v.size());
    const double m = sum_of(v) / n;
    const double sigma = std::sqrt(squares(v) / n);
    if (sigma == 0) return CellError::Div0;
    return z_power_sum(v, m, sigma, 3) / n;
  });
}

// The correction term uses n - 3, hence the minimum of four numbers. For 1, 2, 3, 4 the fourth
// powers of z sum to 3.69, the factor is 20 / 6, and 12.3 - 13.5 gives -1.2.
Value w_kurt(Args args, Ctx&) {
  return over(args, util::numbers, [](const auto& v) -> Res<double> {
    if (v.size() < 4) return CellError::Div0;
    const double n = static_cast<double>(v.size());
    const double m = sum_of(v) / n;
    const double s = std::sqrt(squares(v) / (n - 1));
    if (s == 0) return CellError::Div0;
    return n * (n + 1) / ((n - 1) * (n - 2) * (n - 3)) * z_power_sum(v, m, s, 4) -
           3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3));
  });
}

Value w_min(Args args, Ctx&) { return over(args, util::numbers, smallest); }
Value w_mina(Args args, Ctx&) { return over(args, util::numbers_a, smallest); }
Value w_max(Args args, Ctx&) { return over(args, util::numbers, largest); }
Value w_maxa(Args args, Ctx&) { return over(args, util::numbers_a, largest); }

Value w_median(Args args, Ctx&) {
  return over(args, util::numbers, [](std::vector<double> v) { return median(std::move(v)); });
}

Value w_mode_sngl(Args args, Ctx&) {
  return over(args, mode_numbers, [](const auto& v) { return mode_sngl(v); });
}

// Reads its arguments without the shared helper because the result is a column of values, not one
// number. An empty list of modes becomes NA.
Value w_mode_mult(Args args, Ctx&) {
  auto xs = mode_numbers(args);
  if (util::failed(xs)) return Value(std::get<1>(xs));
  const auto m = modes(std::get<0>(xs));
  if (m.empty()) return Value(CellError::NA);
  return fin(col_value(m));
}

Value w_large(Args args, Ctx&) { return data_and_k(args, true); }
Value w_small(Args args, Ctx&) { return data_and_k(args, false); }

Value w_trimmean(Args args, Ctx&) {
  if (args.empty()) return Value(CellError::Value);
  auto data = util::array_numbers(args[0].value);
  if (util::failed(data)) return Value(std::get<1>(data));
  auto pr = util::num(args, 1);
  if (util::failed(pr)) return Value(std::get<1>(pr));
  const double p = std::get<0>(pr);
  auto v = std::get<0>(std::move(data));
  if (!(p >= 0 && p < 1)) return Value(CellError::Num);
  if (v.empty()) return Value(CellError::Num);
  const double n = static_cast<double>(v.size());
  // Whole values cut from each end, rounded down: ten values with p = 0.3 give floor(1.5) = 1, so
  // eight remain. Since p is below 1, 2 * t stays below the count and at least one value is left
  // to average.
  const auto t = static_cast<std::size_t>(std::floor((p * n) * 0.5));
  // Sorting must come before the sum, since the cut removes positions and only in sorted order are
  // those the extremes.
  v = sorted(std::move(v));
  double s = -0.0;
  for (std::size_t i = t; i < v.size() - t; ++i) s += v[i];
  return fin(s / static_cast<double>(v.size() - 2 * t));
}

// Takes the value, the centre and the spread in that order; the first one that fails to convert
// supplies the error.
Value w_standardize(Args args, Ctx&) {
  double x[3];
  for (std::size_t i = 0; i < 3; ++i) {
    auto r = util::num(args, i);
    if (util::failed(r)) return Value(std::get<1>(r));
    x[i] = std::get<0>(r);
  }
  if (!(x[2] > 0)) return Value(CellError::Num);
  return fin((x[0] - x[1]) / x[2]);
}

// Inside arrays only numbers count. Logicals and text that converts to a number count only when
// given directly, not through a reference. Errors are skipped and not returned.
Value w_count(Args args, Ctx&) {
  double n = 0;
  for (const Arg& a : args) {
    const Value& v = a.value;
    if (v.is_array()) {
      for (const Value& e : v.as_array().data) n += e.is_number() ? 1 : 0;
    } else if (v.is_number()) {
      ++n;
    } else if (!a.from_ref && v.is_bool()) {
      ++n;
    } else if (!a.from_ref && v.is_text()) {
      if (v.to_number_in(cellwright_core::date::DateSystem::D1900)) ++n;
    }
  }
  return fin(n);
}

// Everything that is not empty counts, errors included.
Value w_counta(Args args, Ctx&) {
  double n = 0;
  for (const Arg& a : args) {
    const Value& v = a.value;
    if (v.is_array()) {
      for (const Value& e : v.as_array().data) n += e.is_empty() ? 0 : 1;
    } else if (!v.is_empty() || !a.from_ref) {
      ++n;  // an omitted argument counts; an empty cell does not
    }
  }
  return fin(n);
}

Value w_countblank(Args args, Ctx&) {
  if (args.empty()) return Value(CellError::Value);
  const Value& v = args[0].value;
  double n = 0;
  if (v.is_array()) {
    const auto& a = v.as_array();
    for (const Value& e : a.data) n += is_blank(e) ? 1 : 0;
    // Positions the element list does not cover are empty cells.
    const std::size_t cells = a.rows * a.cols;
    // A 10 by 1 array that stores three elements adds seven blanks here.
    if (cells > a.data.size()) n += static_cast<double>(cells - a.data.size());
  } else if (is_blank(v)) {
    n = 1;
  }
  return fin(n);
}

// Counts come back in the order the bins were given, plus a last slot for values above every bin.
// Bins 10, 5 with data 3, 4, 7, 12 give 1, 2, 1: one value in (5, 10], two up to 5, one beyond.
Value w_frequency(Args args, Ctx&) {
  if (args.size() < 2) return Value(CellError::Value);
  auto data = util::array_numbers(args[0].value);
  if (util::failed(data)) return Value(std::get<1>(data));
  auto bins = util::array_numbers(args[1].value);
  if (util::failed(bins)) return Value(std::get<1>(bins));
  const auto& xs = std::get<0>(data);
  const auto& bv = std::get<0>(bins);
  // Without bins, one cell holds the count of all the numbers.
  if (bv.empty()) return fin(col_value({static_cast<double>(xs.size())}));
  // Bin positions ordered by value; equal bins keep their order, so a value
  // equal to several lands in the first of them.
  std::vector<std::size_t> position(bv.size());
  for (std::size_t i = 0; i < position.size(); ++i) position[i] = i;
  std::stable_sort(position.begin(), position.end(),
                   [&](std::size_t a, std::size_t b) { return total_key(bv[a]) < total_key(bv[b]); });
  std::vector<double> ordered(bv.size());
  for (std::size_t i = 0; i < ordered.size(); ++i) ordered[i] = bv[position[i]];
  std::vector<double> counts(bv.size() + 1, 0.0);
  for (double x : xs) {
    // The first bin in ascending order that is not less than x.
    const auto it = std::lower_bound(ordered.begin(), ordered.end(), x);
    if (it == ordered.end()) {
      counts.back() += 1;
    } else {
      // The search runs on sorted bins, so position translates the hit back to the bin's original
      // place.
      counts[position[static_cast<std::size_t>(it - ordered.begin())]] += 1;
    }
  }
  return fin(col_value(counts));
}

// Sums the probabilities of the x values that lie between two bounds, both inclusive. Pairs in
// which either side is not a number were already dropped by arg_pairs.
Value w_prob(Args args, Ctx&) {
  auto pairs = arg_pairs(args, 0, 1);
  if (util::failed(pairs)) return Value(std::get<1>(pairs));
  auto lower = util::num(args, 2);
  if (util::failed(lower)) return Value(std::get<1>(lower));
  // Without a fourth argument the upper bound equals the lower one, so only x values equal to it
  // are counted.
  Res<double> upper = lower;
  if (given(args, 3)) upper = util::num(args, 3);
  if (util::failed(upper)) return Value(std::get<1>(upper));
  const auto& xs = std::get<0>(pairs).first;
  const auto& ps = std::get<0>(pairs).second;
  for (double p : ps) {
    // A probability of exactly zero is refused too, even when its x lies outside the bounds.
    if (!(p > 0 && p <= 1)) return Value(CellError::Num);
  }
  if (ps.empty()) return Value(CellError::Num);
  // The small tolerance admits rounding, as when 0.1 is added ten times.
  if (std::fabs(sum_of(ps) - 1) > 1e-7) return Value(CellError::Num);
  const double lo = std::get<0>(lower), hi = std::get<0>(upper);
  double s = -0.0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // If the lower bound exceeds the upper one, no x matches.
    if (lo <= xs[i] && xs[i] <= hi) s += ps[i];
  }
  return fin(s);
}

}  // namespace cellwright_functions::stat::detail
