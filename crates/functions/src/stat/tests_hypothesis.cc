// Student's t, z, F and chi-squared tests and the confidence half-widths.
#include <algorithm>
#include <cmath>
#include <vector>

#include "cellwright_functions/stat.h"
#include "dist_internal.h"
#include "plv_base/result.h"

namespace cellwright_functions::stat {

using namespace detail;

namespace {

// An empty vector would give 0 / 0, so callers check the size first.
double mean_of(const std::vector<double>& v) {
  double s = 0;
  for (double x : v) s += x;
  return s / static_cast<double>(v.size());
}

// Sample variance with the mean taken first, so that a constant sample gives
// exactly 0.
double sample_variance(const std::vector<double>& v) {
  const double m = mean_of(v);
  double s = 0;
  for (double x : v) s += (x - m) * (x - m);
  // Needs at least two values: one would divide by zero, and with none the unsigned size() - 1
  // would wrap around. The callers check this before the call.
  return s / static_cast<double>(v.size() - 1);
}

}  // namespace

// Returns the p-value of a t test. Type 1 works on paired differences, type 2 pools the two
// variances, and type 3 keeps them separate.
Res<double> t_test(Args args) {
  PLV_TRY(tails_arg, util::num(args, 2));
  PLV_TRY(type_arg, util::num(args, 3));
  // Fractions are cut off, so 2.9 tails count as 2. NaN equals none of the allowed values and ends
  // as #NUM!.
  const double tails = std::trunc(tails_arg), type = std::trunc(type_arg);
  if ((tails != 1 && tails != 2) || (type != 1 && type != 2 && type != 3)) return CellError::Num;
  double t, df;
  if (type == 1) {
    auto pairs = arg_pairs(args, 0, 1);
    if (util::failed(pairs)) return std::get<1>(pairs);
    const Pairs& p = std::get<0>(pairs);
    std::vector<double> d(p.first.size());
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = p.first[i] - p.second[i];
    if (d.size() < 2) return CellError::Div0;
    const double s2 = sample_variance(d);
    // Equal differences in all pairs have no spread to divide by.
    if (s2 == 0) return CellError::Div0;
    const double n = static_cast<double>(d.size());
    t = mean_of(d) / (std::sqrt(s2) / std::sqrt(n));
    df = n - 1;
  } else {
    if (args.size() < 2) return CellError::Value;
    PLV_TRY(x, util::array_numbers(args[0].value));
    PLV_TRY(y, util::array_numbers(args[1].value));
    if (x.size() < 2 || y.size() < 2) return CellError::Div0;
    const double na = static_cast<double>(x.size()), nb = static_cast<double>(y.size());
    const double va = sample_variance(x), vb = sample_variance(y);
    if (type == 2) {
      df = na + nb - 2;
      // The pooled variance times 1/na + 1/nb. Two samples of 3 with variances 1 and 3 give df = 4
      // and s2 = 2/3 * (2 + 6) / 4 = 4/3.
      const double s2 = (1 / na + 1 / nb) * ((na - 1) * va + (nb - 1) * vb) / df;
      if (s2 == 0) return CellError::Div0;
      t = (mean_of(x) - mean_of(y)) / std::sqrt(s2);
    } else {
      const double h = va / na + vb / nb;
      if (h == 0) return CellError::Div0;
      const double ea = va / na, eb = vb / nb;
      // The Welch-Satterthwaite degrees of freedom, which need not be whole. The same two samples
      // give (16/9) / (1/18 + 1/2) = 3.2, against 4 when pooled.
      df = h * h / (ea * ea / (na - 1) + eb * eb / (nb - 1));
      t = (mean_of(x) - mean_of(y)) / std::sqrt(h);
    }
  }
  // The incomplete beta value is the probability of both tails, and tails * 0.5 keeps half of it
  // or all. Since t is squared its sign is lost, and one tail means the area beyond |t|. For t = 0
  // the result is 0.5 or 1.
  return num_result(tails * 0.5 * special::reg_inc_beta(df / (df + t * t), df / 2, 0.5));
}

Res<double> z_test(Args args) {
  if (args.empty()) return CellError::Value;
  PLV_TRY(v, util::array_numbers(args[0].value));
  PLV_TRY(x, util::num(args, 1));
  if (v.empty()) return CellError::NA;
  double sigma;
  const double n = static_cast<double>(v.size());
  // A given sigma lets a single value be tested. Without it the sample must supply its own
  // deviation, which takes at least two values that are not all equal.
  if (given(args, 2)) {
    PLV_TRY(s, util::num(args, 2));
    if (s <= 0) return CellError::Num;
    sigma = s;
  } else {
    if (v.size() == 1) return CellError::Div0;
    const double s2 = sample_variance(v);
    if (s2 == 0) return CellError::Div0;
    sigma = std::sqrt(s2);
  }
  const double z = (mean_of(v) - x) / (sigma / std::sqrt(n));
  // One minus the normal distribution function at z, the upper tail. The divisor is minus the
  // square root of 2, and z = 0 gives 1 - 0.5 = 0.5.
  return num_result(special::erfc(z / -1.4142135623730951) * -0.5 + 1);
}

Res<double> f_test(Args args) {
  if (args.size() < 2) return CellError::Value;
  PLV_TRY(x, util::array_numbers(args[0].value));
  PLV_TRY(y, util::array_numbers(args[1].value));
  if (x.size() < 2 || y.size() < 2) return CellError::Div0;
  const double va = sample_variance(x), vb = sample_variance(y);
  if (va == 0 || vb == 0) return CellError::Div0;
  const double f = va / vb;
  const double d1 = static_cast<double>(x.size() - 1), d2 = static_cast<double>(y.size() - 1);
  const double p = special::reg_inc_beta(d1 * f / (d1 * f + d2), d1 / 2, d2 / 2);
  // Doubles the smaller tail, so the order of the two samples does not matter: p = 0.98 gives 2 *
  // 0.02 = 0.04.
  return num_result(std::min(2 * std::min(p, 1 - p), 1.0));
}

Res<double> chisq_test(Args args) {
  if (args.size() < 2) return CellError::Value;
  const auto actual = util::as_array(args[0].value);
  const auto expected = util::as_array(args[1].value);
  if (actual->rows != expected->rows || actual->cols != expected->cols) return CellError::NA;
  double statistic = 0;
  const Value blank;
  for (std::size_t r = 0; r < actual->rows; ++r) {
    for (std::size_t c = 0; c < actual->cols; ++c) {
      const Value* ap = actual->get(r, c);
      const Value* ep = expected->get(r, c);
      // Positions without a stored element count as blank, and a pair adds to the statistic only
      // when both sides are numbers. Errors on either side end the test.
      const Value& a = ap ? *ap : blank;
      const Value& e = ep ? *ep : blank;
      if (a.is_error()) return a.as_error();
      if (e.is_error()) return e.as_error();
      if (a.is_number() && e.is_number()) {
        if (e.as_number() == 0) return CellError::Div0;
        const double d = a.as_number() - e.as_number();
        statistic += d * d / e.as_number();
      }
    }
  }
  const double rows = static_cast<double>(actual->rows), cols = static_cast<double>(actual->cols);
  // The degrees of freedom come from the shape alone: a 2x3 table has 1 * 2 = 2, and a single row
  // of five has 4. A single cell has 0 and returns #N/A.
  const double df = rows >= 2 && cols >= 2 ? (rows - 1) * (cols - 1) : rows * cols - 1;
  if (df == 0) return CellError::NA;
  return num_result(special::reg_gamma_q(df / 2, statistic / 2));
}

Res<double> confidence_norm(Args args) {
  PLV_TRY(alpha, util::num(args, 0));
  PLV_TRY(sd, util::num(args, 1));
  PLV_TRY(size, util::num(args, 2));
  // The negated form also refuses a NaN alpha.
  if (!(alpha > 0 && alpha < 1)) return CellError::Num;
  const double n = std::trunc(size);
  if (sd <= 0 || n < 1) return CellError::Num;
  // Half of the two-sided interval, so alpha is split between the tails. Alpha 0.05, deviation 2
  // and size 100.9 give 2 * 1.96 / sqrt(100), about 0.392.
  return num_result(sd * special::norm_inv(1 - alpha / 2) / std::sqrt(n));
}

namespace detail {

Value w_t_test(Args args, Ctx&) { return finish_num(t_test(args)); }
Value w_z_test(Args args, Ctx&) { return finish_num(z_test(args)); }
Value w_f_test(Args args, Ctx&) { return finish_num(f_test(args)); }
Value w_chisq_test(Args args, Ctx&) { return finish_num(chisq_test(args)); }
Value w_confidence_norm(Args args, Ctx&) { return finish_num(confidence_norm(args)); }

Value w_confidence_t(Args args, Ctx&) {
  // The lambda gives the early error returns a Res<double> to return into, since the wrapper
  // itself returns a Value.
  auto body = [&]() -> Res<double> {
    PLV_TRY(alpha, util::num(args, 0));
    PLV_TRY(sd, util::num(args, 1));
    PLV_TRY(size, util::num(args, 2));
    if (!(alpha > 0 && alpha < 1)) return CellError::Num;
    const double n = std::trunc(size);
    if (sd <= 0 || n < 1) return CellError::Num;
    // A single observation leaves n - 1 = 0 degrees of freedom for the t quantile.
    if (n == 1) return CellError::Div0;
    return num_result(sd * t_inverse(n - 1, alpha / 2) / std::sqrt(n));
  };
  return finish_num(body());
}

}  // namespace detail
}  // namespace cellwright_functions::stat
