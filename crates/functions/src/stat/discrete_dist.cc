// Binomial, negative binomial, hypergeometric and Poisson distributions.
#include <algorithm>
#include <cmath>

#include "cellwright_functions/stat.h"
#include "dist_internal.h"
#include "plv_base/result.h"

namespace cellwright_functions::stat {

using namespace detail;
using special::ln_gamma;

// Natural log of the number of ways to choose k from n, using ln_gamma(m + 1) = ln(m!). Staying in
// logs avoids overflow from large factorials. For n = 5 and k = 2 it is ln(120 / (2 * 6)) = ln 10.
double ln_comb(double n, double k) { return ln_gamma(n + 1) - ln_gamma(k + 1) - ln_gamma(n - k + 1); }

// Probability of exactly k successes in n trials, with the factors added as logs and exponentiated
// once. For k = 2, n = 4, p = 0.5 this is 6 * 0.25 * 0.25 = 0.375.
double binom_pmf(double k, double n, double p) {
  if (k < 0 || k > n) return 0;
  // Certain outcomes are settled before any logarithm is taken: log(0) is minus infinity, and
  // multiplying it by a zero count would give NaN.
  if (p == 0) return k == 0 ? 1 : 0;
  if (p == 1) return k == n ? 1 : 0;
  return std::exp(k * std::log(p) + ln_comb(n, k) + (n - k) * std::log(1 - p));
}

double binom_cdf(double s, double n, double p) {
  if (s < 0) return 0;
  if (s >= n) return 1;
  // Here 0 <= s < n, so direct summation takes at most 10000 terms. Larger trial counts use the
  // beta function, whose cost does not grow by one term per success.
  if (n <= 10000) {
    double sum = 0;
    for (double j = 0; j <= s; j += 1) sum += binom_pmf(j, n, p);
    // Rounding in the added terms could push the total slightly past 1, so it is capped.
    return std::min(sum, 1.0);
  }
  // With s below n, p = 0 puts all the probability at zero successes, inside the range, while p =
  // 1 puts it at n, outside.
  if (p == 0) return 1;
  if (p == 1) return 0;
  // Uses the identity P(X <= s) = I(1 - p; n - s, s + 1). For n = 1 and s = 0 it reduces to 1 - p,
  // the chance of no success.
  return special::reg_inc_beta(1 - p, n - s, s + 1);
}

Res<double> binom_dist(Args args) {
  PLV_TRY(number_s, util::num(args, 0));
  PLV_TRY(trials, util::num(args, 1));
  PLV_TRY(p, util::num(args, 2));
  PLV_TRY(cumulative, util::boolean(args, 3));
  const double s = std::trunc(number_s), n = std::trunc(trials);
  // Together these two tests also reject negative trial counts, since no s can be both at least 0
  // and at most a negative n.
  if (s < 0 || s > n) return CellError::Num;
  if (p < 0 || p > 1) return CellError::Num;
  return num_result(cumulative ? binom_cdf(s, n, p) : binom_pmf(s, n, p));
}

// Finds the smallest success count whose cumulative probability reaches alpha, by bisection over
// whole numbers.
Res<double> binom_inv(Args args) {
  PLV_TRY(trials, util::num(args, 0));
  PLV_TRY(p, util::num(args, 1));
  PLV_TRY(alpha, util::num(args, 2));
  const double n = std::trunc(trials);
  if (n < 0 || p < 0 || p > 1 || alpha < 0 || alpha > 1) return CellError::Num;
  if (alpha <= binom_cdf(0, n, p)) return 0.0;
  // The loop keeps binom_cdf(lo) < alpha <= binom_cdf(hi). The early return above establishes the
  // left side, and the right side holds because the value at n is 1. With n = 10, p = 0.5, alpha =
  // 0.5, the midpoints 5, 2, 3, 4 leave lo = 4 and hi = 5, so the answer is 5.
  double lo = 0, hi = n;
  while (hi - lo > 1) {
    // Halves first so that huge trial counts cannot overflow; for counts
    // where doubles are exact this is floor((lo + hi) / 2).
    const double mid = std::floor(lo / 2 + hi / 2);
    // Past 2^53 neighbouring counts are no longer apart; stop rather than
    // circle on one midpoint.
    if (!(mid > lo && mid < hi)) break;
    if (binom_cdf(mid, n, p) < alpha) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return num_result(hi);
}

Res<double> negbinom_dist(Args args) {
  PLV_TRY(number_f, util::num(args, 0));
  PLV_TRY(number_s, util::num(args, 1));
  PLV_TRY(p, util::num(args, 2));
  bool cumulative = false;
  if (args.size() >= 4) {
    PLV_TRY(c, util::boolean(args, 3));
    cumulative = c;
  }
  const double f = std::trunc(number_f), s = std::trunc(number_s);
  if (f < 0 || s < 1) return CellError::Num;
  if (p < 0 || p > 1) return CellError::Num;
  // The chance of at most f failures before the s-th success is I(p; s, f + 1). With f = 0 that is
  // p to the power s.
  if (cumulative) {
    if (p == 0) return 0.0;
    return num_result(special::reg_inc_beta(p, s, f + 1));
  }
  if (p == 0 || p == 1) return p == 1 && f == 0 ? 1.0 : 0.0;
  // The last trial must be a success, so only the other f + s - 1 trials are arranged. For f = 2,
  // s = 3, p = 0.5: 6 * 0.125 * 0.25 = 0.1875.
  return num_result(std::exp(s * std::log(p) + ln_comb(f + s - 1, s - 1) + f * std::log(1 - p)));
}

Res<double> hypgeom_dist(Args args) {
  PLV_TRY(sample_s, util::num(args, 0));
  PLV_TRY(number_sample, util::num(args, 1));
  PLV_TRY(population_s, util::num(args, 2));
  PLV_TRY(number_pop, util::num(args, 3));
  bool cumulative = false;
  if (args.size() >= 5) {
    PLV_TRY(c, util::boolean(args, 4));
    cumulative = c;
  }
  const double x = std::trunc(sample_s), n = std::trunc(number_sample);
  const double K = std::trunc(population_s), N = std::trunc(number_pop);
  if (x > std::min(n, K) || K > N || n > N) return CellError::Num;
  if (x < 0 || n <= 0 || K <= 0 || N <= 0) return CellError::Num;
  // When the sample is larger than the number of non-successes, some successes are unavoidable.
  // With N = 10, K = 7 and n = 5, only 3 draws can miss, so at least 2 must hit.
  const double lower = std::max(0.0, n + K - N);
  if (x < lower) return CellError::Num;
  auto point = [&](double j) { return std::exp(ln_comb(K, j) + ln_comb(N - K, n - j) - ln_comb(N, n)); };
  if (!cumulative) return num_result(point(x));
  // Bounds the length of the sum, and refuses values so large that adding 1 leaves a double
  // unchanged, where the loop would never advance.
  if (x - lower > 1'000'000 || lower + 1 == lower) return CellError::Num;
  double sum = 0;
  for (double j = lower; j <= x; j += 1) sum += point(j);
  return num_result(std::min(sum, 1.0));
}

Res<double> poisson_dist(Args args) {
  PLV_TRY(x_arg, util::num(args, 0));
  PLV_TRY(mean, util::num(args, 1));
  PLV_TRY(cumulative, util::boolean(args, 2));
  const double x = std::trunc(x_arg);
  if (x < 0 || mean < 0) return CellError::Num;
  if (cumulative) {
    // Handled before the logarithm of the mean is taken; with mean 0 every count is zero, so the
    // cumulative value is 1.
    if (mean == 0) return 1.0;
    if (x <= 1000) {
      double sum = 0;
      const double ln_mean = std::log(mean);
      for (double j = 0; j <= x; j += 1) sum += std::exp(j * ln_mean - mean - ln_gamma(j + 1));
      return num_result(std::min(sum, 1.0));
    }
    // Beyond 1000 the sum is replaced by the equivalent upper regularized gamma function, Q(x + 1,
    // mean).
    return num_result(special::reg_gamma_q(x + 1, mean));
  }
  if (mean == 0) return x == 0 ? 1.0 : 0.0;
  return num_result(std::exp(x * std::log(mean) - mean - ln_gamma(x + 1)));
}

namespace detail {

Value w_binom_dist(Args args, Ctx&) { return finish_num(binom_dist(args)); }
Value w_binom_inv(Args args, Ctx&) { return finish_num(binom_inv(args)); }
Value w_negbinom_dist(Args args, Ctx&) { return finish_num(negbinom_dist(args)); }
Value w_hypgeom_dist(Args args, Ctx&) { return finish_num(hypgeom_dist(args)); }
Value w_poisson_dist(Args args, Ctx&) { return finish_num(poisson_dist(args)); }

Value w_binom_dist_range(Args args, Ctx&) {
  auto body = [&]() -> Res<double> {
    PLV_TRY(trials, util::num(args, 0));
    PLV_TRY(p, util::num(args, 1));
    PLV_TRY(number_s, util::num(args, 2));
    const double s = std::trunc(number_s);
    // Without a fourth argument the range collapses to one count, and the sum below has a single
    // term.
    double s2 = s;
    if (given(args, 3)) {
      PLV_TRY(number_s2, util::num(args, 3));
      s2 = std::trunc(number_s2);
    }
    const double n = std::trunc(trials);
    if (n < 0) return CellError::Num;
    // The 1e15 limit keeps counts well inside the range where doubles hold whole numbers exactly,
    // so stepping j by 1 works.
    if (n > 1e15 || s2 > n || s > n) return CellError::Num;
    if (p < 0 || p > 1) return CellError::Num;
    if (s < 0 || s2 < s) return CellError::Num;
    // Wide ranges subtract two cumulative values. Using s - 1 keeps s itself in the range, and for
    // s = 0 binom_cdf(-1) is 0.
    if (s2 - s > 10000) return num_result(binom_cdf(s2, n, p) - binom_cdf(s - 1, n, p));
    double sum = 0;
    for (double j = s; j <= s2; j += 1) sum += binom_pmf(j, n, p);
    return num_result(sum);
  };
  return finish_num(body());
}

}  // namespace detail
}  // namespace cellwright_functions::stat
