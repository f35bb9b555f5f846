// The statistical module's probability distributions and hypothesis tests:
// the kernels several worksheet functions share. Each takes the evaluated
// arguments of its wrapper and gives a finite number or the error to report.
#pragma once

#include <utility>

#include "cellwright_functions/function.h"
#include "cellwright_functions/util.h"

namespace cellwright_functions::stat {

using util::Res;

// Continuous distributions.
Res<double> norm_dist(Args args);
Res<double> norm_s_dist(Args args);  // cumulative unless a second argument says otherwise
Res<double> norm_inv_fn(Args args);
Res<double> norm_s_inv(Args args);
Res<double> lognorm_dist(Args args);  // cumulative unless a fourth argument says otherwise
Res<double> lognorm_inv(Args args);
Res<double> expon_dist(Args args);
Res<double> gamma_dist(Args args);
Res<double> gamma_inv(Args args);
Res<double> gammaln(Args args);
Res<double> beta_inv(Args args);
Res<double> chisq_dist_rt(Args args);
Res<double> chisq_inv_rt(Args args);
Res<double> t_inv_2t(Args args);
Res<double> f_dist_rt(Args args);
Res<double> f_inv_rt(Args args);
Res<double> weibull_dist(Args args);

// The optional bounds A (default 0) and B (default 1) at positions index and
// index + 1; #NUM! when A >= B.
Res<std::pair<double, double>> beta_bounds(Args args, std::size_t index);

// The three leading arguments of the F functions: x (or p), and the two
// degrees of freedom truncated and checked to lie in [1, 1e10).
struct FArgs {
  double x = 0;
  double d1 = 0;
  double d2 = 0;
};
Res<FArgs> f_args(Args args);

// Hypothesis tests and confidence half-widths.
Res<double> t_test(Args args);
Res<double> z_test(Args args);
Res<double> f_test(Args args);
Res<double> chisq_test(Args args);
Res<double> confidence_norm(Args args);

// Discrete distributions.
double ln_comb(double n, double k);
double binom_pmf(double k, double n, double p);
double binom_cdf(double s, double n, double p);
Res<double> binom_dist(Args args);
Res<double> binom_inv(Args args);
Res<double> negbinom_dist(Args args);  // cumulative only with a fourth argument
Res<double> hypgeom_dist(Args args);   // cumulative only with a fifth argument
Res<double> poisson_dist(Args args);

}  // namespace cellwright_functions::stat
