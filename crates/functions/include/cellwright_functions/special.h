// Numerical kernels of the distributions, tests and error functions: the
// gamma and beta families, the error function pair, the standard normal
// quantile and one bracketing root finder. Pure functions of doubles; a value
// that cannot be computed comes back as NaN (or an infinity), never an error.
#pragma once

#include <type_traits>
#include <utility>

namespace cellwright_functions::special {

// ln|Gamma(x)|; NaN for non-finite x and for zero and negative integers.
double ln_gamma(double x);
// Gamma(x); NaN for non-finite x and zero and negative integers, +inf above 171.7.
double gamma(double x);
// ln_gamma(a) + ln_gamma(b) - ln_gamma(a + b).
double ln_beta(double a, double b);

// Regularised incomplete gamma functions, shape first: P(a, x) and Q = 1 - P.
double reg_gamma_p(double a, double x);
double reg_gamma_q(double a, double x);
// The series for P (x < a + 1) and the continued fraction for Q (otherwise).
double gamma_series(double a, double x);
double gamma_cf(double a, double x);

// Regularised incomplete beta function I_x(a, b), the point first.
double reg_inc_beta(double x, double a, double b);
double beta_cf(double a, double b, double x);

double erf(double x);
double erfc(double x);

// Standard normal quantile; NaN outside (0, 1).
double norm_inv(double p);

namespace detail {
// The bracket search and bisection behind `invert`, on a type-erased function.
struct FnRef {
  double (*call)(const void*, double);
  const void* obj;
  double operator()(double x) const { return call(obj, x); }
};
double invert_impl(FnRef f, double target, double lo, double hi, double max);
}  // namespace detail

// A root of f(x) = target for a monotone f (increasing or decreasing): the
// bracket [lo, hi] is doubled up to `max` until f - target changes sign, then
// bisected. NaN when no sign change is found or f gives NaN. Bounded: at most
// 200 doublings and 300 bisection rounds.
template <typename F>
double invert(const F& f, double target, double lo, double hi, double max) {
  detail::FnRef ref{[](const void* o, double x) { return static_cast<double>((*static_cast<const F*>(o))(x)); },
                    &f};
  return detail::invert_impl(ref, target, lo, hi, max);
}

}  // namespace cellwright_functions::special
