/*
 * Computes the gamma, beta, error and normal-quantile functions and a numeric inverter in double
 * precision, with NaN as the answer to input outside a function's domain. The layers build on one
 * another: log-gamma scales the incomplete gamma and beta integrals, the error functions are
 * incomplete gammas with shape 0.5, and the normal quantile is refined against the complementary
 * error function. Each incomplete integral picks whichever of two expansions converges fast at its
 * argument and gets the other side as a complement. The inverter stands apart and only needs a
 * callable that changes sign around the target. No state is kept between calls.
 */
#include "cellwright_functions/special.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cellwright_functions::special {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.141592653589793;
constexpr double kLnSqrt2Pi = 0.9189385332046727;
constexpr double kSqrtPi = 1.7724538509055159;
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kSqrt2Pi = 2.5066282746310002;
// Guards of the Lentz continued fractions against division by zero.
constexpr double kTiny = 1e-300;
constexpr double kHuge = 9.999999999999999e299;

constexpr double kLanczos[9] = {
    0.9999999999998099,    676.5203681218851,     -1259.1392167224028,
    771.3234287776531,     -176.6150291621406,    12.507343278686905,
    -0.13857109526572012,  9.984369578019572e-06, 1.5056327351493116e-07,
};

constexpr double kA[6] = {-39.69683028665376, 220.9460984245205, -275.9285104469687,
                          138.357751867269,   -30.66479806614716, 2.506628277459239};
constexpr double kB[5] = {-54.47609879822406, 161.5858368580409, -155.6989798598866, 66.80131188771972,
                          -13.28068155288572};
constexpr double kC[6] = {-0.007784894002430293, -0.3223964580411365, -2.400758277161838,
                          -2.549732539343734,    4.374664141464968,   2.938163982698783};
constexpr double kD[4] = {0.007784695709041462, 0.3224671290700398, 2.445134137142996, 3.754408661907416};

// Infinities also pass this test, so callers rule out non-finite x first.
bool is_integer(double x) { return std::floor(x) == x; }

// 2 x 3 x ... x (x - 1) for a whole x; 1 when x <= 2.
double factorial_product(double x) {
  double p = 1;
  for (double f = 2; f < x; f += 1) p *= f;
  return p;
}

// For shapes so large that the series or continued fraction has not
// converged within its step limit, the partial value can land far outside
// [0, 1]; such a value is no probability and is reported as NaN. Values
// within rounding of the interval pass unchanged.
double probability_or_nan(double v) {
  // NaN fails both comparisons and so passes through as NaN.
  if (v < -1e-9 || v > 1 + 1e-9) return kNaN;
  return v;
}

double tail_quotient(double q) {
  return (((((kC[0] * q + kC[1]) * q + kC[2]) * q + kC[3]) * q + kC[4]) * q + kC[5]) /
         ((((kD[0] * q + kD[1]) * q + kD[2]) * q + kD[3]) * q + 1);
}

}  // namespace

double ln_gamma(double x) {
  if (!std::isfinite(x)) return kNaN;
  if (x <= 0 && is_integer(x)) return kNaN;
  if (x < 0.5) return std::log(kPi / std::fabs(std::sin(kPi * x))) - ln_gamma(1 - x);
  if (is_integer(x) && x < 15) {
    if (x <= 2) return 0;
    return std::log(factorial_product(x));
  }
  const double z = x - 1;
  const double t = z + 7.5;
  double s = kLanczos[0];
  for (int i = 1; i <= 8; ++i) s += kLanczos[i] / (z + i);
  return (z + 0.5) * std::log(t) + kLnSqrt2Pi - t + std::log(s);
}

// Unlike ln_gamma this keeps the sign, because the reflection divides by the signed sine. Whole
// arguments up to 171 use the product, since 170! still fits in a double. For x = -200.5 the inner
// gamma(201.5) is infinite and the quotient collapses to zero.
double gamma(double x) {
  if (!std::isfinite(x)) return kNaN;
  if (x <= 0 && is_integer(x)) return kNaN;
  if (is_integer(x) && x <= 171) return factorial_product(x);
  if (x < 0.5) return kPi / (std::sin(kPi * x) * gamma(1 - x));
  if (x > 171.7) return std::numeric_limits<double>::infinity();
  return std::exp(ln_gamma(x));
}

double ln_beta(double a, double b) { return ln_gamma(a) + ln_gamma(b) - ln_gamma(a + b); }

// Power series for the lower integral, where each term is the previous one times x / (a + i). The
// prefactor is assembled from logs because x^a and gamma(a) could each overflow on their own.
// Needs x > 0.
double gamma_series(double a, double x) {
  double term = 1 / a;
  double sum = term;
  double ap = a;
  for (int i = 0; i < 10000; ++i) {
    ap += 1;
    term = term * x / ap;
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * 1e-17) break;
  }
  return sum * std::exp(a * std::log(x) - x - ln_gamma(a));
}

// Continued fraction for the upper integral, evaluated from the front by Lentz's method. Starting
// c at kHuge makes the first an / c negligible.
double gamma_cf(double a, double x) {
  double b = x + 1 - a;
  double c = kHuge;
  double d = 1 / b;
  double h = d;
  for (int i = 1; i <= 9999; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    d = std::fabs(d) < kTiny ? kHuge : 1 / d;
    c = b + an / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    const double del = d * c;
    h *= del;
    // Doubles next to 1 differ from it by more than 1e-17, so this stops only once del is exactly
    // 1.
    if (std::fabs(del - 1) < 1e-17) break;
  }
  return h * std::exp(a * std::log(x) - x - ln_gamma(a));
}

// The series converges quickly for x < a + 1 and the continued fraction beyond it. Writing the
// first test as !(a > 0) also rejects NaN.
double reg_gamma_p(double a, double x) {
  if (!(a > 0) || std::isinf(a)) return kNaN;
  if (std::isnan(x) || x < 0) return kNaN;
  if (x == 0) return 0;
  if (std::isinf(x)) return 1;
  if (x < a + 1) return probability_or_nan(gamma_series(a, x));
  return probability_or_nan(1 - gamma_cf(a, x));
}

double reg_gamma_q(double a, double x) {
  if (!(a > 0) || std::isinf(a)) return kNaN;
  if (std::isnan(x) || x < 0) return kNaN;
  if (x == 0) return 1;
  if (std::isinf(x)) return 0;
  if (x < a + 1) return probability_or_nan(1 - gamma_series(a, x));
  // The upper tail is taken directly, not as 1 - P, so a tail like 1e-20 keeps its digits.
  return probability_or_nan(gamma_cf(a, x));
}

// Each round applies two steps of the fraction, first the even coefficient and then the odd one,
// and both must update d, c and h in turn.
double beta_cf(double a, double b, double x) {
  const double qab = a + b, qap = a + 1, qam = a - 1;
  double c = 1;
  double d = 1 - qab * x / qap;
  d = std::fabs(d) < kTiny ? kHuge : 1 / d;
  double h = d;
  for (int m = 1; m <= 9999; ++m) {
    const double m2 = 2.0 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1 + aa * d;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = std::fabs(d) < kTiny ? kHuge : 1 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1 + aa * d;
    c = 1 + aa / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = std::fabs(d) < kTiny ? kHuge : 1 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < 1e-16) break;
  }
  return h;
}

double reg_inc_beta(double x, double a, double b) {
  if (!(a > 0) || !(b > 0)) return kNaN;
  if (!(x >= 0 && x <= 1)) return kNaN;
  if (x == 0) return 0;
  if (x == 1) return 1;
  const double bt = std::exp(a * std::log(x) - ln_beta(a, b) + b * std::log(1 - x));
  // The fraction converges fast only below this threshold; above it the symmetry I_x(a, b) = 1 -
  // I_(1-x)(b, a) swaps the roles. With a = 2 and b = 3 the limit is 3/7, so x = 0.5 takes the
  // swapped form.
  if (x < (a + 1) / (a + b + 2)) return probability_or_nan(bt * beta_cf(a, b, x) / a);
  return probability_or_nan(1 - bt * beta_cf(b, a, 1 - x) / b);
}

double erf(double x) {
  if (std::isnan(x)) return kNaN;
  if (x == 0) return 0;
  if (std::fabs(x) >= 0.5) {
    const double p = reg_gamma_p(0.5, x * x);
    return x < 0 ? -p : p;
  }
  // Maclaurin series for small |x|: term holds (-1)^n x^(2n+1) / n!, and the division by 2n + 1
  // stays out of it so that the recurrence remains simple.
  double sum = x, term = x;
  for (int n = 1; n <= 59; ++n) {
    term = term * (-x * x) / n;
    const double add = term / (2 * n + 1);
    sum += add;
    if (std::fabs(add) < std::fabs(sum) * 1e-18) break;
  }
  return 2 * sum / kSqrtPi;
}

double erfc(double x) {
  if (std::isnan(x)) return kNaN;
  if (std::fabs(x) < 0.5) return 1 - erf(x);
  // Using Q here avoids the cancellation that 1 - erf(x) would suffer as erf nears 1.
  if (x > 0) return reg_gamma_q(0.5, x * x);
  return 1 + reg_gamma_p(0.5, x * x);
}

double norm_inv(double p) {
  if (!(p > 0 && p < 1)) return kNaN;
  double x;
  if (p < 0.02425) {
    x = tail_quotient(std::sqrt(-2 * std::log(p)));
  } else if (p > 0.97575) {
    // tail_quotient yields the negative lower-tail quantile (p = 0.01 gives about -2.326), so the
    // upper tail is its mirror image.
    x = -tail_quotient(std::sqrt(-2 * std::log(1 - p)));
  } else {
    const double q = p - 0.5, r = q * q;
    x = (((((kA[0] * r + kA[1]) * r + kA[2]) * r + kA[3]) * r + kA[4]) * r + kA[5]) * q /
        (((((kB[0] * r + kB[1]) * r + kB[2]) * r + kB[3]) * r + kB[4]) * r + 1);
  }
  // Two Halley steps on the exact cumulative bring the rational start to
  // full double precision.
  for (int step = 0; step < 2; ++step) {
    // e is the error in probability; dividing it by the normal density, as u does, turns it into
    // an error in x.
    const double e = 0.5 * erfc(x / -kSqrt2) - p;
    const double u = e * kSqrt2Pi * std::exp(x * x / 2);
    const double next = x - u / (1 + x * u / 2);
    // For p near the smallest doubles exp(x * x / 2) overflows; the last finite x is then kept.
    if (!std::isfinite(next)) break;
    x = next;
  }
  return x;
}

namespace detail {

// Solves f(x) = target by doubling hi up to max until the sign changes, then bisecting. With lo =
// 0, hi = 1 and a root at 5, the bracket moves through (1, 2) and (2, 4) to (4, 8). Doubling only
// makes progress for a positive hi. No sign change, or NaN at an end, gives NaN.
double invert_impl(FnRef f, double target, double lo, double hi, double max) {
  const double g0 = f(lo) - target;
  double gh = f(hi) - target;
  if (hi < max && g0 * gh > 0) {
    // Only the sign relative to the starting point matters, so decreasing
    // functions are bracketed by the same doubling.
    for (int doublings = 0; doublings < 200; ++doublings) {
      lo = hi;
      hi = std::min(2 * hi, max);
      gh = f(hi) - target;
      if (!(hi < max && g0 * gh > 0)) break;
    }
  }
  double gl = f(lo) - target;
  if (gl == 0) return lo;
  if (gh == 0) return hi;
  if (std::isnan(gl) || std::isnan(gh) || gl * gh > 0) return kNaN;
  for (int round = 0; round < 300; ++round) {
    const double mid = (lo + hi) / 2;
    // Once lo and hi are neighbouring doubles the midpoint equals one of them, and no further
    // halving is possible.
    if (!(mid > lo && mid < hi)) break;
    const double g = f(mid) - target;
    if (g == 0) return mid;
    if ((g >= 0) == (gl >= 0)) {
      lo = mid;
      gl = g;
    } else {
      hi = mid;
    }
    if (std::fabs(hi - lo) <= std::max(std::fabs(mid), 1e-300) * 1e-15) break;
  }
  return (lo + hi) / 2;
}

}  // namespace detail
}  // namespace cellwright_functions::special
