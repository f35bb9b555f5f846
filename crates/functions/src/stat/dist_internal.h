// Reading helpers and wrapper declarations of the distribution and test rows.
#pragma once

#include <cmath>

#include "cellwright_functions/distributions.h"
#include "cellwright_functions/special.h"

namespace cellwright_functions::stat::detail {

inline Res<double> num_result(double x) {
  if (!std::isfinite(x)) return CellError::Num;
  return x;
}

// The wrapper's end: the kernel's number or error through the common
// normalisation.
inline Value finish_num(const Res<double>& r) {
  if (util::failed(r)) return util::finish(std::get<1>(r));
  return util::finish(Value::number(std::get<0>(r)));
}

// Standard normal cumulative and density.
inline double phi_cdf(double z) { return 0.5 * special::erfc(z / -1.4142135623730951); }
inline double phi_pdf(double z) { return std::exp(z * (z * -0.5)) / 2.5066282746310002; }

// I_{k/(k + x^2)}(k/2, 1/2): the two-tailed t probability.
inline double t_two_tail(double x, double k) { return special::reg_inc_beta(k / (k + x * x), k / 2, 0.5); }
// The one-tailed t area beyond |x|, the function the t inverses invert.
inline double t_inverse(double k, double target) {
  return special::invert([k](double x) { return 0.5 * t_two_tail(x, k); }, target, 0, 1, 1e60);
}

#define DIST_WRAPPERS(X)                                                                                   \
  X(norm_dist) X(norm_inv) X(norm_s_dist) X(norm_s_inv) X(lognorm_dist) X(lognorm_inv) X(expon_dist)     \
  X(gamma_fn) X(gamma_dist) X(gamma_inv) X(gammaln) X(beta_dist) X(betadist) X(beta_inv) X(weibull_dist) \
  X(fisher) X(fisherinv) X(phi) X(gauss) X(chisq_dist) X(chisq_dist_rt) X(chisq_inv) X(chisq_inv_rt)     \
  X(t_dist) X(t_dist_2t) X(t_dist_rt) X(tdist) X(t_inv) X(t_inv_2t) X(f_dist) X(f_dist_rt) X(f_inv)      \
  X(f_inv_rt) X(t_test) X(z_test) X(f_test) X(chisq_test) X(confidence_norm) X(confidence_t)            \
  X(binom_dist) X(binom_dist_range) X(binom_inv) X(negbinom_dist) X(hypgeom_dist) X(poisson_dist)

#define DIST_DECLARE(name) Value w_##name(Args args, Ctx& ctx);
DIST_WRAPPERS(DIST_DECLARE)
#undef DIST_DECLARE

}  // namespace cellwright_functions::stat::detail
