// Normal, log-normal, exponential, gamma, beta and Weibull distributions,
// with FISHER, FISHERINV, PHI and GAUSS.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cellwright_functions/stat.h"
#include "dist_internal.h"
#include "plv_base/result.h"

namespace cellwright_functions::stat {

using namespace detail;
using special::ln_beta;
using special::ln_gamma;

// All the arguments are read before sd is tested, so a bad cumulative flag is reported ahead of a
// bad sd. The density is divided by sd because z is x rescaled by it. With x = 42, mean = 40 and
// sd = 1.5, z is 1.3333, the cumulative is about 0.9088 and the density about 0.1640 / 1.5 =
// 0.1093.
Res<double> norm_dist(Args args) {
  PLV_TRY(x, util::num(args, 0));
  PLV_TRY(mean, util::num(args, 1));
  PLV_TRY(sd, util::num(args, 2));
  PLV_TRY(cumulative, util::boolean(args, 3));
  if (sd <= 0) return CellError::Num;
  const double z = (x - mean) / sd;
  return num_result(cumulative ? phi_cdf(z) : phi_pdf(z) / sd);
}

Res<double> norm_s_dist(Args args) {
  PLV_TRY(z, util::num(args, 0));
  bool cumulative = true;
  // NORMSDIST registers with one argument and shares this kernel, so a missing flag has to mean
  // cumulative.
  if (args.size() >= 2) {
    PLV_TRY(c, util::boolean(args, 1));
    cumulative = c;
  }
  return num_result(cumulative ? phi_cdf(z) : phi_pdf(z));
}

Res<double> norm_inv_fn(Args args) {
  PLV_TRY(p, util::num(args, 0));
  PLV_TRY(mean, util::num(args, 1));
  PLV_TRY(sd, util::num(args, 2));
  // The quantile is infinite at 0 and 1, so both ends are refused. Writing the test as a negated
  // range also refuses NaN.
  if (!(p > 0 && p < 1)) return CellError::Num;
  if (sd <= 0) return CellError::Num;
  return num_result(mean + sd * special::norm_inv(p));
}

Res<double> norm_s_inv(Args args) {
  PLV_TRY(p, util::num(args, 0));
  if (!(p > 0 && p < 1)) return CellError::Num;
  return num_result(special::norm_inv(p));
}

Res<double> lognorm_dist(Args args) {
  PLV_TRY(x, util::num(args, 0));
  PLV_TRY(mean, util::num(args, 1));
  PLV_TRY(sd, util::num(args, 2));
  bool cumulative = true;
  // The three-argument LOGNORMDIST comes through here too and gets the cumulative.
  if (args.size() >= 4) {
    PLV_TRY(c, util::boolean(args, 3));
    cumulative = c;
  }
  // This must precede the logarithm, which has no finite value at or below 0.
  if (x <= 0 || sd <= 0) return CellError::Num;
  const double z = (std::log(x) - mean) / sd;
  // The density divides by x * sd, not sd alone, since that is how fast z = (ln x - mean) / sd
  // changes with x.
  return num_result(cumulative ? phi_cdf(z) : phi_pdf(z) / (x * sd));
}

Res<double> lognorm_inv(Args args) {
  PLV_TRY(p, util::num(args, 0));
  PLV_TRY(mean, util::num(args, 1));
  PLV_TRY(sd, util::num(args, 2));
  if (!(p > 0 && p < 1)) return CellError::Num;
  if (sd <= 0) return CellError::Num;
  return num_result(std::exp(mean + sd * special::norm_inv(p)));
}

Res<double> expon_dist(Args args) {
  PLV_TRY(x, util::num(args, 0));
  PLV_TRY(lambda, util::num(args, 1));
  PLV_TRY(cumulative, util::boolean(args, 2));
  if (x < 0) return CellError::Num;
  if (lambda <= 0) return CellError::Num;
  // expm1 keeps the digits of a tiny probability: for lambda * x = 1e-20, 1 - exp(-1e-20) would
  // round to 0, while this gives 1e-20.
  return num_result(cumulative ? -std::expm1(-(lambda * x)) : lambda * std::exp(-(lambda * x)));
}

Res<double> gamma_dist(Args args) {
  PLV_TRY(x, util::num(args, 0));
  PLV_TRY(alpha, util::num(args, 1));
  PLV_TRY(beta, util::num(args, 2));
  PLV_TRY(cumulative, util::boolean(args, 3));
  if (x < 0 || alpha <= 0 || beta <= 0) return CellError::Num;
  if (cumulative) return num_result(special::reg_gamma_p(alpha, x / beta));
  // The general formula below takes log(x), and at alpha = 1 it would multiply 0 by minus
  // infinity. So x = 0 is settled by its limit: infinite for alpha below 1 (#NUM!), 1 / beta at 1,
  // and 0 above.
  if (x == 0) {
    if (alpha < 1) return CellError::Num;
    return alpha == 1 ? 1 / beta : 0.0;
  }
  // Summing logarithms and exponentiating once avoids overflow in the separate factors: gamma(200)
  // alone is beyond a double, though the density there is ordinary.
  return num_result(std::exp((alpha - 1) * std::log(x) - x / beta - alpha * std::log(beta) - ln_gamma(alpha)));
}

Res<double> gamma_inv(Args args) {
  PLV_TRY(p, util::num(args, 0));
  PLV_TRY(alpha, util::num(args, 1));
  PLV_TRY(beta, util::num(args, 2));
  if (p < 0 || p >= 1) return CellError::Num;
  if (alpha <= 0 || beta <= 0) return CellError::Num;
  if (p == 0) return 0.0;
  // The distribution's mean serves as the upper end of the starting bracket. The floor keeps that
  // bracket from collapsing: alpha = beta = 0.01 gives 0.0001, raised to 0.001.
  const double hi = std::max(alpha * beta, 0.001);
  return num_result(
      special::invert([alpha, beta](double x) { return special::reg_gamma_p(alpha, x / beta); }, p, 0, hi, 1e60));
}

Res<double> gammaln(Args args) {
  PLV_TRY(x, util::num(args, 0));
  if (x <= 0) return CellError::Num;
  return num_result(ln_gamma(x));
}

// Reads the optional [A, B] whose lower bound sits at index, defaulting to [0, 1]. Success
// guarantees A < B, so callers can divide by the width. Giving only A = 2 leaves B at 1 and is
// refused.
Res<std::pair<double, double>> beta_bounds(Args args, std::size_t index) {
  // An argument left blank in the call counts as omitted, but an empty value that came from a
  // reference does not and is read through util::num.
  auto omitted = [&](std::size_t i) { return i >= args.size() || (args[i].value.is_empty() && !args[i].from_ref); };
  double a = 0, b = 1;
  if (!omitted(index)) {
    PLV_TRY(v, util::num(args, index));
    a = v;
  }
  if (!omitted(index + 1)) {
    PLV_TRY(v, util::num(args, index + 1));
    b = v;
  }
  if (a >= b) return CellError::Num;
  return std::pair{a, b};
}

// The quantile of a beta distribution known to lie below 1e-12: bisected over
// its logarithm down to the least normal double, then over itself within the
// small bracket that leaves; 0 when the cumulative is already above p there.
namespace {
template <typename Cdf>
double small_beta_quantile(const Cdf& cdf, double p) {
  // About -708.4; exponentiating anything much lower would leave the normal range.
  const double least = std::log(std::numeric_limits<double>::min());
  if (cdf(std::exp(least)) >= p) return 0;
  // The unknown is v = ln x, searched from least up to 0, which is x = 1. Equal steps in v are
  // equal ratios in x, so tiny quantiles are reached quickly.
  const double u = special::invert([&cdf](double v) { return cdf(std::exp(v)); }, p, least, 0, 0);
  if (std::isnan(u)) return 0;
  // An absolute error in u is a relative error in x, so the bracket is a narrow ratio around
  // exp(u). For u = -100 the spread is 1e-10; the floor of 1 keeps it from vanishing near u = 0.
  const double spread = 1e-12 * std::max(1.0, std::fabs(u));
  const double below = std::exp(u - spread), above = std::exp(u + spread);
  const double x = special::invert(cdf, p, below, above, above);
  // If the narrow bracket yields no solution, the logarithmic answer stands.
  return std::isnan(x) ? std::exp(u) : x;
}
}  // namespace

// Solves for t on the unit interval, then stretches it onto [lo, hi]. With alpha = beta = 1, p =
// 0.25 and bounds 2 and 6, t is 0.25 and the result 3.
Res<double> beta_inv(Args args) {
  PLV_TRY(p, util::num(args, 0));
  PLV_TRY(alpha, util::num(args, 1));
  PLV_TRY(beta, util::num(args, 2));
  auto bounds = beta_bounds(args, 3);
  if (util::failed(bounds)) return std::get<1>(bounds);
  const auto [lo, hi] = std::get<0>(bounds);
  if (alpha <= 0 || beta <= 0) return CellError::Num;
  // Excel has no inverse at probability 0: #NUM!, where 1 gives the upper bound.
  if (p <= 0 || p > 1) return CellError::Num;
  double t;
  if (p == 1) {
    t = 1;
  } else {
    const auto cdf = [alpha, beta](double x) { return special::reg_inc_beta(x, alpha, beta); };
    t = special::invert(cdf, p, 0, 1, 1);
    // Halving [0, 1] within its rounds cannot get below about 2^-300, yet a
    // small alpha puts the quantile far lower (p^(1/alpha) when beta is 1).
    // Such a quantile is found by its logarithm, then refined near it.
    if (t < 1e-12) t = small_beta_quantile(cdf, p);
  }
  return num_result(lo + (hi - lo) * t);
}

Res<double> weibull_dist(Args args) {
  PLV_TRY(x, util::num(args, 0));
  PLV_TRY(alpha, util::num(args, 1));
  PLV_TRY(beta, util::num(args, 2));
  PLV_TRY(cumulative, util::boolean(args, 3));
  if (x < 0 || alpha <= 0 || beta <= 0) return CellError::Num;
  const double g = std::pow(x / beta, alpha);
  if (cumulative) return num_result(-std::expm1(-g));
  // At x = 0 pow settles the cases: alpha below 1 gives infinity, which num_result turns into
  // #NUM!, alpha = 1 gives 1 / beta, and a larger alpha gives 0.
  return num_result(std::pow(x, alpha - 1) * (alpha / std::pow(beta, alpha)) * std::exp(-g));
}

namespace detail {

Value w_norm_dist(Args args, Ctx&) { return finish_num(norm_dist(args)); }
Value w_norm_inv(Args args, Ctx&) { return finish_num(norm_inv_fn(args)); }
Value w_norm_s_dist(Args args, Ctx&) { return finish_num(norm_s_dist(args)); }
Value w_norm_s_inv(Args args, Ctx&) { return finish_num(norm_s_inv(args)); }
Value w_lognorm_dist(Args args, Ctx&) { return finish_num(lognorm_dist(args)); }
Value w_lognorm_inv(Args args, Ctx&) { return finish_num(lognorm_inv(args)); }
Value w_expon_dist(Args args, Ctx&) { return finish_num(expon_dist(args)); }
Value w_gamma_dist(Args args, Ctx&) { return finish_num(gamma_dist(args)); }
Value w_gamma_inv(Args args, Ctx&) { return finish_num(gamma_inv(args)); }
Value w_gammaln(Args args, Ctx&) { return finish_num(gammaln(args)); }
Value w_beta_inv(Args args, Ctx&) { return finish_num(beta_inv(args)); }
Value w_weibull_dist(Args args, Ctx&) { return finish_num(weibull_dist(args)); }

Value w_gamma_fn(Args args, Ctx&) {
  // The lambda gives PLV_TRY a scope returning Res<double>, so an early error still passes through
  // finish_num. The longer wrappers below use the same shape.
  auto body = [&]() -> Res<double> {
    PLV_TRY(x, util::num(args, 0));
    return num_result(special::gamma(x));
  };
  return finish_num(body());
}

namespace {

// The beta density on the unit interval at z, scaled to the width of [A, B].
Res<double> beta_density(double z, double alpha, double beta, double width) {
  if (z > 0 && z < 1) {
    return num_result(
        std::exp((alpha - 1) * std::log(z) + (beta - 1) * std::log(1 - z) - ln_beta(alpha, beta)) / width);
  }
  // At an end the density is finite only when the shape of that end is at
  // least 1.
  const double shape = z <= 0 ? alpha : beta;
  if (shape < 1) return CellError::Num;
  // With shape 1 the power factor is 1 and only the constant remains: alpha = 1, beta = 3 has
  // ln_beta = ln(1/3), so at z = 0 over a width of 2 the density is 3 / 2 = 1.5.
  if (shape == 1) return num_result(std::exp(-ln_beta(alpha, beta)) / width);
  return 0.0;
}

}  // namespace

Value w_beta_dist(Args args, Ctx&) {
  auto body = [&]() -> Res<double> {
    PLV_TRY(x, util::num(args, 0));
    PLV_TRY(alpha, util::num(args, 1));
    PLV_TRY(beta, util::num(args, 2));
    PLV_TRY(cumulative, util::boolean(args, 3));
    // The cumulative flag occupies index 3 here, so the bounds start at 4; BETADIST has no flag
    // and starts them at 3.
    auto bounds = beta_bounds(args, 4);
    if (util::failed(bounds)) return std::get<1>(bounds);
    const auto [lo, hi] = std::get<0>(bounds);
    if (alpha <= 0 || beta <= 0 || x < lo || x > hi) return CellError::Num;
    const double z = (x - lo) / (hi - lo);
    if (cumulative) return num_result(special::reg_inc_beta(z, alpha, beta));
    return beta_density(z, alpha, beta, hi - lo);
  };
  return finish_num(body());
}

Value w_betadist(Args args, Ctx&) {
  auto body = [&]() -> Res<double> {
    PLV_TRY(x, util::num(args, 0));
    PLV_TRY(alpha, util::num(args, 1));
    PLV_TRY(beta, util::num(args, 2));
    auto bounds = beta_bounds(args, 3);
    if (util::failed(bounds)) return std::get<1>(bounds);
    const auto [lo, hi] = std::get<0>(bounds);
    if (alpha <= 0 || beta <= 0 || x < lo || x > hi) return CellError::Num;
    return num_result(special::reg_inc_beta((x - lo) / (hi - lo), alpha, beta));
  };
  return finish_num(body());
}

Value w_fisher(Args args, Ctx&) {
  auto body = [&]() -> Res<double> {
    PLV_TRY(x, util::num(args, 0));
    // At 1 the quotient below divides by zero and at -1 its logarithm is infinite.
    if (std::fabs(x) >= 1) return CellError::Num;
    return num_result(0.5 * std::log((1 + x) / (1 - x)));
  };
  return finish_num(body());
}

Value w_fisherinv(Args args, Ctx&) {
  auto body = [&]() -> Res<double> {
    PLV_TRY(y, util::num(args, 0));
    return num_result(std::tanh(y));
  };
  return finish_num(body());
}

Value w_phi(Args args, Ctx&) {
  auto body = [&]() -> Res<double> {
    PLV_TRY(x, util::num(args, 0));
    return num_result(phi_pdf(x));
  };
  return finish_num(body());
}

Value w_gauss(Args args, Ctx&) {
  auto body = [&]() -> Res<double> {
    PLV_TRY(z, util::num(args, 0));
    // Half of erf(z / sqrt 2) equals the cumulative minus 0.5 without the subtraction, which would
    // lose digits near 0. It is negative for negative z; z = 1 gives about 0.3413.
    return num_result(0.5 * special::erf(z / 1.4142135623730951));
  };
  return finish_num(body());
}

}  // namespace detail
}  // namespace cellwright_functions::stat
