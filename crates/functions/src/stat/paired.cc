/*
 * Computes covariance, correlation and straight-line regression results from two paired columns.
 * Most of them reduce the data to means and centred sums in one helper, then combine those few
 * numbers. Data pairs arrive with y first, while that helper takes x first, so the regression
 * functions swap them on the way in; correlation is symmetric and need not.
 */
#include <algorithm>
#include <cmath>

#include "stat_internal.h"

namespace cellwright_functions::stat {

// The centred sums carry no division by the count, so each caller applies its own divisor. For xs
// 1, 2, 3 and ys 2, 4, 6 the means are 2 and 4, with sxy = 4, sxx = 2 and syy = 8.
Res<Moments> moments(const std::vector<double>& xs, const std::vector<double>& ys) {
  if (xs.empty() || ys.empty()) return CellError::Div0;
  Moments m;
  m.mean_x = detail::sum_of(xs) / static_cast<double>(xs.size());
  m.mean_y = detail::sum_of(ys) / static_cast<double>(ys.size());
  const std::size_t n = std::min(xs.size(), ys.size());
  for (std::size_t i = 0; i < n; ++i) {
    const double dx = xs[i] - m.mean_x;
    const double dy = ys[i] - m.mean_y;
    m.sxy += dx * dy;
    m.sxx += dx * dx;
    m.syy += dy * dy;
  }
  return m;
}

Res<double> correl(const std::vector<double>& xs, const std::vector<double>& ys) {
  if (xs.size() < 2) return CellError::Div0;
  auto mr = moments(xs, ys);
  if (util::failed(mr)) return std::get<1>(mr);
  const Moments& m = std::get<0>(mr);
  // A constant column has no spread, and the quotient below would be 0 / 0.
  if (m.sxx == 0 || m.syy == 0) return CellError::Div0;
  return m.sxy / std::sqrt(m.sxx * m.syy);
}

Res<double> covariance(Args args, bool sample) {
  auto pairs = arg_pairs(args, 0, 1);
  if (util::failed(pairs)) return std::get<1>(pairs);
  const auto& p = std::get<0>(pairs);
  const double n = static_cast<double>(p.first.size());
  // The sample form divides by n - 1, so a single pair would divide by zero.
  if (p.first.size() < (sample ? 2u : 1u)) return CellError::Div0;
  auto mr = moments(p.first, p.second);
  if (util::failed(mr)) return std::get<1>(mr);
  return std::get<0>(mr).sxy / (sample ? n - 1 : n);
}

Res<double> intercept(const std::vector<double>& ys, const std::vector<double>& xs) {
  auto mr = moments(xs, ys);
  if (util::failed(mr)) return std::get<1>(mr);
  const Moments& m = std::get<0>(mr);
  if (m.sxx == 0) return CellError::Div0;
  return m.mean_y - (m.sxy / m.sxx) * m.mean_x;
}

Res<double> forecast(Args args) {
  auto x = util::num(args, 0);
  if (util::failed(x)) return std::get<1>(x);
  auto pairs = arg_pairs(args, 1, 2);
  if (util::failed(pairs)) return std::get<1>(pairs);
  const auto& ys = std::get<0>(pairs).first;
  const auto& xs = std::get<0>(pairs).second;
  if (ys.empty()) return CellError::Div0;
  auto b = intercept(ys, xs);
  if (util::failed(b)) return b;
  // Taking the value unchecked relies on intercept having succeeded on the same data: that proves
  // the columns are not empty and sxx is not 0, which the slope also needs.
  const Moments m = std::get<0>(moments(xs, ys));
  const double slope = m.sxy / m.sxx;
  return std::get<0>(b) + std::get<0>(x) * slope;
}

namespace detail {
namespace {

// The pairs of the two data arguments, y first: (known_ys, known_xs).
template <typename F>
Value paired(Args args, F reduce) {
  auto pairs = arg_pairs(args, 0, 1);
  if (util::failed(pairs)) return Value(std::get<1>(pairs));
  const auto& p = std::get<0>(pairs);
  return fin(reduce(p.first, p.second));
}

}  // namespace

Value w_covariance_p(Args args, Ctx&) { return fin(covariance(args, false)); }
Value w_covariance_s(Args args, Ctx&) { return fin(covariance(args, true)); }

Value w_correl(Args args, Ctx&) {
  return paired(args, [](const auto& a, const auto& b) { return correl(a, b); });
}

Value w_rsq(Args args, Ctx&) {
  return paired(args, [](const auto& ys, const auto& xs) -> Res<double> {
    auto r = correl(ys, xs);
    if (util::failed(r)) return r;
    return std::get<0>(r) * std::get<0>(r);
  });
}

Value w_slope(Args args, Ctx&) {
  return paired(args, [](const auto& ys, const auto& xs) -> Res<double> {
    auto mr = moments(xs, ys);
    if (util::failed(mr)) return std::get<1>(mr);
    const Moments& m = std::get<0>(mr);
    if (m.sxx == 0) return CellError::Div0;
    return m.sxy / m.sxx;
  });
}

Value w_intercept(Args args, Ctx&) {
  return paired(args, [](const auto& ys, const auto& xs) { return intercept(ys, xs); });
}

Value w_steyx(Args args, Ctx&) {
  return paired(args, [](const auto& ys, const auto& xs) -> Res<double> {
    // The residual is divided by n - 2, as the fitted line uses up two degrees of freedom, so two
    // points leave nothing to divide by.
    if (ys.size() < 3) return CellError::Div0;
    auto mr = moments(xs, ys);
    if (util::failed(mr)) return std::get<1>(mr);
    const Moments& m = std::get<0>(mr);
    if (m.sxx == 0) return CellError::Div0;
    const double n = static_cast<double>(ys.size());
    // Rounding can leave a perfect fit's residual slightly negative.
    const double v = std::max(0.0, (m.syy - m.sxy * m.sxy / m.sxx) / (n - 2));
    return v == 0 ? 0.0 : std::sqrt(v);
  });
}

Value w_forecast(Args args, Ctx&) { return fin(forecast(args)); }

}  // namespace detail
}  // namespace cellwright_functions::stat
