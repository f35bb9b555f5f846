// Chi-squared, Student's t and F distributions and their inverses.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dist_internal.h"
#include "plv_base/result.h"

namespace cellwright_functions::stat {

using namespace detail;
using special::ln_beta;
using special::ln_gamma;
using special::reg_inc_beta;

namespace {

constexpr double kPi = 3.141592653589793;

// The chi-squared tails are regularized gamma functions at half the degrees of freedom and half of
// x, and the two add up to 1. Each is computed directly, so a small tail is not lost by
// subtracting from 1.
double chisq_left(double k, double x) { return special::reg_gamma_p(k / 2, x / 2); }
double chisq_right(double k, double x) { return special::reg_gamma_q(k / 2, x / 2); }

// Right tail of F as a regularized beta function. For d1 = d2 = 2 and x = 3 the argument is 2 / (2
// + 6) = 0.25, and I(0.25; 1, 1) is 0.25. The left-tail version swaps both the argument and the
// parameters, giving 6 / 8 = 0.75.
double f_right(double d1, double d2, double x) {
  if (x <= 0) return 1;
  return reg_inc_beta(d2 / (d2 + d1 * x), d2 / 2, d1 / 2);
}
double f_left(double d1, double d2, double x) {
  if (x <= 0) return 0;
  return reg_inc_beta(d1 * x / (d1 * x + d2), d1 / 2, d2 / 2);
}

// The left tail of Student's t at x.
double t_left(double x, double k) {
  const double it = t_two_tail(x, k);
  // By symmetry half of the two-tailed probability lies on each side: below zero that half is the
  // answer, otherwise it is the part to remove. At x = 0 the two tails together are 1, which gives
  // 0.5.
  return x < 0 ? 0.5 * it : 1 - 0.5 * it;
}

}  // namespace

Res<double> chisq_dist_rt(Args args) {
  PLV_TRY(x, util::num(args, 0));
  PLV_TRY(df, util::num(args, 1));
  const double k = std::trunc(df);
  if (k < 1 || x < 0 || k > 1e10) return CellError::Num;
  return num_result(chisq_right(k, x));
}

Res<double> chisq_inv_rt(Args args) {
  PLV_TRY(p, util::num(args, 0));
  PLV_TRY(df, util::num(args, 1));
  const double k = std::trunc(df);
  // A right tail of 0 is refused because it is reached only at infinity, while p = 1 is valid and
  // answered as 0 on the next line.
  if (k < 1 || p <= 0 || p > 1 || k > 1e10) return CellError::Num;
  if (p >= 1) return 0.0;
  // The function handed to invert falls as x grows, whereas the left-tail inverses below hand it a
  // rising one. Any change to invert has to keep both directions working.
  return num_result(
      special::invert([k](double x) { return chisq_right(k, x); }, p, 0, std::max(k, 1.0), 1e60));
}

Res<double> t_inv_2t(Args args) {
  PLV_TRY(p, util::num(args, 0));
  PLV_TRY(df, util::num(args, 1));
  const double k = std::trunc(df);
  if (k < 1 || p <= 0 || p > 1) return CellError::Num;
  if (p == 1) return 0.0;
  // Half of p goes to each tail, because t_inverse works from the area of one tail. For p = 0.05
  // it receives 0.025.
  return num_result(t_inverse(k, p / 2));
}

// Shared argument reader for the F functions. It checks only the degrees of freedom, truncated to
// whole numbers from 1 up to but not including 1e10. The first value is left unchecked, because it
// is an x for the distributions and a probability for the inverses; each caller must test its own
// range.
Res<FArgs> f_args(Args args) {
  PLV_TRY(x, util::num(args, 0));
  PLV_TRY(df1, util::num(args, 1));
  PLV_TRY(df2, util::num(args, 2));
  const double d1 = std::trunc(df1), d2 = std::trunc(df2);
  if (d2 >= 1e10) return CellError::Num;
  if (d1 >= 1e10 || d1 < 1 || d2 < 1) return CellError::Num;
  return FArgs{x, d1, d2};
}

Res<double> f_dist_rt(Args args) {
  PLV_TRY(f, f_args(args));
  if (f.x < 0) return CellError::Num;
  if (f.x == 0) return 1.0;
  return num_result(f_right(f.d1, f.d2, f.x));
}

Res<double> f_inv_rt(Args args) {
  PLV_TRY(f, f_args(args));
  // In the inverses the x field carries the probability.
  const double p = f.x;
  if (p <= 0 || p > 1) return CellError::Num;
  if (p == 1) return 0.0;
  const double d1 = f.d1, d2 = f.d2;
  return num_result(
      special::invert([d1, d2](double x) { return f_right(d1, d2, x); }, p, 0, 1, 1e60));
}

namespace detail {

Value w_chisq_dist_rt(Args args, Ctx&) { return finish_num(chisq_dist_rt(args)); }
Value w_chisq_inv_rt(Args args, Ctx&) { return finish_num(chisq_inv_rt(args)); }
Value w_t_inv_2t(Args args, Ctx&) { return finish_num(t_inv_2t(args)); }
Value w_f_dist_rt(Args args, Ctx&) { return finish_num(f_dist_rt(args)); }
Value w_f_inv_rt(Args args, Ctx&) { return finish_num(f_inv_rt(args)); }

Value w_chisq_dist(Args args, Ctx&) {
  auto body = [&]() -> Res<double> {
    PLV_TRY(x, util::num(args, 0));
    PLV_TRY(df, util::num(args, 1));
    const double k = std::trunc(df);
    // The degrees of freedom are checked before the cumulative flag is read.
    if (k < 1) return CellError::Num;
    PLV_TRY(cumulative, util::boolean(args, 2));
    if (x < 0 || k > 1e10) return CellError::Num;
    if (cumulative) return num_result(chisq_left(k, x));
    // At zero the log formula below would need log(0), so the limit is given directly: 0.5 for two
    // degrees of freedom, unbounded and therefore an error for one, and 0 for more.
    if (x == 0) {
      if (k == 2) return 0.5;
      if (k < 2) return CellError::Num;
      return 0.0;
    }
    // Density worked out in logs so that large k does not overflow the gamma term. With k = 4 and
    // x = 2 the exponent is -1 - ln 2, giving about 0.184.
    return num_result(std::exp((k / 2 - 1) * std::log(x) - x / 2 - (k / 2) * std::numbers::ln2 -
                               ln_gamma(k / 2)));
  };
  return finish_num(body());
}

Value w_chisq_inv(Args args, Ctx&) {
  auto body = [&]() -> Res<double> {
    PLV_TRY(p, util::num(args, 0));
    PLV_TRY(df, util::num(args, 1));
    const double k = std::trunc(df);
    // The limits mirror the right-tail inverse: here p = 0 is valid and gives 0, while p = 1 would
    // lie at infinity.
    if (k < 1 || p < 0 || p >= 1 || k > 1e10) return CellError::Num;
    if (p <= 0) return 0.0;
    return num_result(
        special::invert([k](double x) { return chisq_left(k, x); }, p, 0, std::max(k, 1.0), 1e60));
  };
  return finish_num(body());
}

Value w_t_dist(Args args, Ctx&) {
  auto body = [&]() -> Res<double> {
    PLV_TRY(x, util::num(args, 0));
    PLV_TRY(df, util::num(args, 1));
    const double k = std::trunc(df);
    // Tested before the flag is read, so bad degrees of freedom give Num whatever the third
    // argument holds.
    if (k < 1) return CellError::Num;
    PLV_TRY(cumulative, util::boolean(args, 2));
    if (cumulative) return num_result(t_left(x, k));
    // No special case is needed at x = 0, since x * x / k + 1 is never below 1. For k = 1 and x =
    // 0 the density is 1 / pi, about 0.318.
    return num_result(std::exp(ln_gamma((k + 1) / 2) - ln_gamma(k / 2) - 0.5 * std::log(k * kPi) -
                               ((k + 1) / 2) * std::log(x * x / k + 1)));
  };
  return finish_num(body());
}

Value w_t_dist_rt(Args args, Ctx&) {
  auto body = [&]() -> Res<double> {
    PLV_TRY(x, util::num(args, 0));
    PLV_TRY(df, util::num(args, 1));
    const double k = std::trunc(df);
    if (k < 1) return CellError::Num;
    return num_result(1 - t_left(x, k));
  };
  return finish_num(body());
}

Value w_t_dist_2t(Args args, Ctx&) {
  auto body = [&]() -> Res<double> {
    PLV_TRY(x, util::num(args, 0));
    PLV_TRY(df, util::num(args, 1));
    const double k = std::trunc(df);
    if (k < 1 || x < 0) return CellError::Num;
    return num_result(t_two_tail(x, k));
  };
  return finish_num(body());
}

Value w_tdist(Args args, Ctx&) {
  auto body = [&]() -> Res<double> {
    PLV_TRY(x, util::num(args, 0));
    PLV_TRY(df, util::num(args, 1));
    const double k = std::trunc(df);
    if (k < 1) return CellError::Num;
    PLV_TRY(tails_arg, util::num(args, 2));
    const double tails = std::trunc(tails_arg);
    if (x < 0 || (tails != 1 && tails != 2)) return CellError::Num;
    // One tail takes half of the two-tailed value and two tails take all of it. The tails argument
    // was truncated first, so 1.9 counts as 1.
    return num_result(tails * 0.5 * t_two_tail(x, k));
  };
  return finish_num(body());
}

Value w_t_inv(Args args, Ctx&) {
  auto body = [&]() -> Res<double> {
    PLV_TRY(p, util::num(args, 0));
    PLV_TRY(df, util::num(args, 1));
    const double k = std::trunc(df);
    // Written as a negated range test so that NaN is refused too.
    if (k < 1 || !(p > 0 && p < 1)) return CellError::Num;
    // t_inverse is only given tail areas below one half, and its result is mirrored for the left
    // side. So p = 0.025 returns the negative of what p = 0.975 returns.
    if (p < 0.5) return num_result(-t_inverse(k, p));
    if (p == 0.5) return 0.0;
    return num_result(t_inverse(k, 1 - p));
  };
  return finish_num(body());
}

Value w_f_dist(Args args, Ctx&) {
  auto body = [&]() -> Res<double> {
    PLV_TRY(f, f_args(args));
    PLV_TRY(cumulative, util::boolean(args, 3));
    const double x = f.x, d1 = f.d1, d2 = f.d2;
    if (x < 0) return CellError::Num;
    if (cumulative) return num_result(f_left(d1, d2, x));
    // The density at zero depends only on d1: unbounded for 1, exactly 1 for 2, and 0 above that.
    // Returning here also keeps log(0) out of the formula below.
    if (x == 0) {
      if (d1 < 2) return CellError::Num;
      return d1 == 2 ? 1.0 : 0.0;
    }
    // The F density in logs, with ln_beta as the normalizing term. For d1 = d2 = 2 and x = 1 only
    // -2 * ln 2 remains, so the result is 0.25.
    return num_result(std::exp((d1 / 2 - 1) * std::log(x) + (d1 / 2) * std::log(d1 / d2) -
                               ((d1 + d2) / 2) * std::log(d1 * x / d2 + 1) -
                               ln_beta(d1 / 2, d2 / 2)));
  };
  return finish_num(body());
}

Value w_f_inv(Args args, Ctx&) {
  auto body = [&]() -> Res<double> {
    PLV_TRY(f, f_args(args));
    const double p = f.x, d1 = f.d1, d2 = f.d2;
    // Zero is allowed and maps to x = 0; one is refused, because the left tail reaches it only at
    // infinity.
    if (p < 0 || p >= 1) return CellError::Num;
    if (p == 0) return 0.0;
    return num_result(
        special::invert([d1, d2](double x) { return f_left(d1, d2, x); }, p, 0, 1, 1e60));
  };
  return finish_num(body());
}

}  // namespace detail
}  // namespace cellwright_functions::stat
