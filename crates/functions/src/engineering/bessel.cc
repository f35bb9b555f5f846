// Bessel functions of integer order. J by the trapezoidal rule over one
// period of its integral (exact for trigonometric polynomials, so it
// converges fast), Y from Miller's backward recurrence and the Neumann
// series, I by its power series and K by quadrature of its integral; the
// large-argument asymptotic forms take over where the direct methods would
// cost too much or lose accuracy.
#include <cmath>
#include <numbers>
#include <vector>

#include "cellwright_functions/special.h"
#include "internal.h"

namespace cellwright_functions::engineering {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kTwoOverPi = 0.6366197723675814;
constexpr double kFourOverPi = 1.2732395447351628;
constexpr double kEuler = 0.5772156649015329;

// bessel_j needs about 2(|x| + n) + 64 points, so with n at most 100,000 this limit is first
// passed near |x| = 1.9 million.
constexpr double kMaxJPoints = 4'000'000;
constexpr double kMaxOrder = 100'000;

// The trapezoidal sum of the integral of exp(-x cosh t) cosh(v t) over t >= 0.
double k_integral(double x, double v) {
  constexpr double h = 0.02;
  double sum = std::exp(-x) / 2;
  bool small = false;
  for (long i = 1;; ++i) {
    const double t = static_cast<double>(i) * h;
    const double u = std::fabs(v * t);
    // The logarithm of cosh(v t) is joined to the exponent before exp is taken, so a large cosh
    // cannot overflow on its own. Once cosh(t) itself overflows, xc is infinite and the term is 0.
    const double log_cosh = u + std::log1p(std::exp(-2 * u)) - std::numbers::ln2;
    const double xc = x * std::cosh(t);
    const double term = std::exp(log_cosh - xc);
    sum += term;
    if (term < 1e-18 * sum) small = true;
    // For x well above 745 every term underflows to 0, the test 0 < 0 fails and small stays false;
    // this bound then ends the loop after about 40,000 steps.
    if (!(t + h < 800)) break;
    if (small && !(xc <= 50)) break;
  }
  return sum * h;
}

}  // namespace

Res<BesselArgs> bessel_args(Args args) {
  auto x = util::num(args, 0);
  if (util::failed(x)) return std::get<1>(x);
  auto n = util::num(args, 1);
  if (util::failed(n)) return std::get<1>(n);
  const double order = std::trunc(std::get<0>(n));
  // Truncation comes first, so 2.9 means order 2 and -0.5 means order 0. The negated test also
  // refuses NaN, which must not reach the integer cast.
  if (!(order >= 0 && order <= kMaxOrder)) return CellError::Num;
  return BesselArgs{std::get<0>(x), static_cast<std::uint32_t>(order)};
}

// Sums the large-x expansion: even terms go to p, odd ones to q, with signs running + + - -. For v
// = 0 and x = 25 the first terms are 1, -0.005 and 0.0001125, giving p near 0.99989 and q near
// -0.005.
std::optional<JY> hankel(double v, double x) {
  const double mu = 4 * v * v;
  double p = 0, q = 0;
  double t = 1, prev = 0;
  for (int k = 0; k < 200; ++k) {
    // The series diverges in the end, so it is cut before the first term that exceeds its
    // predecessor. The k > 0 guard is needed because prev starts at 0.
    if (k > 0 && std::fabs(t) > std::fabs(prev)) break;
    const double signed_t = (k % 4 == 0 || k % 4 == 1) ? t : -t;
    if (k % 2 == 0) {
      p += signed_t;
    } else {
      q += signed_t;
    }
    if (std::fabs(t) < 1e-17) break;
    prev = t;
    const double odd = 2.0 * k + 1;
    t = t * (mu - odd * odd) / (8.0 * (k + 1) * x);
  }
  const double chi = x - (v / 2 + 0.25) * kPi;
  const double a = std::sqrt(2 / (kPi * x));
  JY r{a * (std::cos(chi) * p - std::sin(chi) * q), a * (std::sin(chi) * p + std::cos(chi) * q)};
  if (!std::isfinite(r.j) || !std::isfinite(r.y)) return std::nullopt;
  return r;
}

Res<double> bessel_j(double x, std::uint32_t n) {
  const double order = n;
  // A sum over m points also picks up J of orders n ± m, n ± 2m and so on. Keeping m above twice
  // |x| + n makes those orders far exceed |x|, where J is negligible. For x = 1, n = 0 this gives
  // 66 points.
  const double m = std::ceil(2 * (std::fabs(x) + order) + 64);
  double j = 0;
  if (m <= kMaxJPoints) {
    const auto points = static_cast<long>(m);
    const double step = kTwoPi / m;
    double sum = 0;
    for (long i = 0; i < points; ++i) {
      const double t = step * static_cast<double>(i);
      sum += std::cos(order * t - x * std::sin(t));
    }
    j = (1 / m) * sum;
  } else {
    // NaN arrives here too, since it fails the comparison with kMaxJPoints, and is refused by the
    // negated test.
    if (!(std::fabs(x) > 1'000'000)) return CellError::Num;
    auto h = hankel(order, std::fabs(x));
    if (!h) return CellError::Num;
    // hankel was given |x|, so the sign comes back through J_n(-x) = (-1)^n J_n(x).
    j = (x < 0 && n % 2 == 1) ? -h->j : h->j;
  }
  if (!std::isfinite(j)) return CellError::Num;
  return j;
}

Res<double> bessel_y(double x, std::uint32_t n) {
  if (!(x > 0)) return CellError::Num;
  double y0 = 0, y1 = 0;
  if (x > 25) {
    auto h0 = hankel(0, x);
    auto h1 = hankel(1, x);
    if (!h0 || !h1) return CellError::Num;
    y0 = h0->y;
    y1 = h1->y;
  } else {
    // The recurrence starts far above x, where J is tiny: x = 10 gives 10 + 20 + 30 = 60. An even
    // big_n lets the sums below read p[2k + 1] up to p[big_n + 1], the last element.
    auto big_n =
        static_cast<std::size_t>(std::ceil(x) + std::floor(std::sqrt(40 * std::max(x, 1.0))) + 30);
    if (big_n % 2 == 1) ++big_n;
    std::vector<double> p(big_n + 2, 0.0);
    p[big_n] = 1e-30;
    for (std::size_t k = big_n; k >= 1; --k) {
      double v = (2.0 * static_cast<double>(k) / x) * p[k] - p[k + 1];
      // Only the ratios between entries matter until the division by s, so the whole array can be
      // scaled down. v is not stored yet and must be scaled with it.
      if (std::fabs(v) > 1e250) {
        for (double& e : p) e *= 1e-250;
        v *= 1e-250;
      }
      p[k - 1] = v;
    }
    double even = 0;
    for (std::size_t k = 2; k < p.size(); k += 2) even += p[k];
    // J_0 + 2(J_2 + J_4 + ...) equals 1, so dividing by s turns the arbitrary 1e-30 start into
    // true J values.
    const double s = p[0] + 2 * even;
    if (s != 0) {
      for (double& e : p) e /= s;
    }
    const double w = std::log(x / 2) + kEuler;
    const std::size_t half = big_n / 2;
    double s0 = 0, s1 = 0;
    for (std::size_t k = 1; k <= half; ++k) {
      const double sign = k % 2 == 0 ? 1.0 : -1.0;
      const double kk = static_cast<double>(k);
      s0 += sign * p[2 * k] / kk;
      s1 += sign * (p[2 * k - 1] - p[2 * k + 1]) / kk;
    }
    y0 = kTwoOverPi * w * p[0] - kFourOverPi * s0;
    // Y_1 is minus the derivative of Y_0. The derivative of J_2k is half of J_2k-1 - J_2k+1, which
    // is why the factor on s1 is 2/pi and not 4/pi.
    y1 = kTwoOverPi * (w * p[1] - p[0] / x + s1);
    if (!std::isfinite(y0) || !std::isfinite(y1)) return CellError::Num;
  }
  if (n == 0) return y0;
  double prev = y0, cur = y1;
  // Going up in order is stable for Y because it grows with the order. Growth past the double
  // range ends in Num.
  for (std::uint32_t k = 1; k < n; ++k) {
    const double next = (2.0 * k / x) * cur - prev;
    if (!std::isfinite(next)) return CellError::Num;
    prev = cur;
    cur = next;
  }
  return cur;
}

Res<double> bessel_i(double x, std::uint32_t n) {
  if (x == 0) return n == 0 ? 1.0 : 0.0;
  const double order = n;
  const double q = x * x / 4;
  double s = 1, t = 1;
  for (long k = 1; k <= 1'000'000; ++k) {
    const double kk = static_cast<double>(k);
    // The leading factor (x/2)^n / n! is left out of the series and added as a logarithm below, so
    // large orders do not overflow midway. For x = 2, n = 1 the terms are 1, 0.5, 0.0833, and s
    // tends to 1.5906.
    t = t * q / (kk * (kk + order));
    s = s + t;
    if (!std::isfinite(s)) return CellError::Num;
    if (t < s * 1e-17) break;
  }
  double r =
      std::exp(order * std::log(std::fabs(x) / 2) - special::ln_gamma(order + 1) + std::log(s));
  if (x < 0 && n % 2 == 1) r = -r;
  if (!std::isfinite(r)) return CellError::Num;
  return r;
}

Res<double> bessel_k(double x, std::uint32_t n) {
  if (!(x > 0)) return CellError::Num;
  const double k0 = k_integral(x, 0);
  if (n == 0) {
    if (!std::isfinite(k0)) return CellError::Num;
    return k0;
  }
  double prev = k0, cur = k_integral(x, 1);
  // K_k+1 = K_k-1 + (2k/x) K_k adds positive values, so nothing cancels on the way up.
  for (std::uint32_t k = 1; k < n; ++k) {
    const double next = prev + (2.0 * k / x) * cur;
    if (!std::isfinite(next)) return CellError::Num;
    prev = cur;
    cur = next;
  }
  if (!std::isfinite(cur)) return CellError::Num;
  return cur;
}

namespace detail {
namespace {

// The kernel is a template argument, so one body serves the four wrappers below; a bad argument is
// returned before F runs.
template <Res<double> (*F)(double, std::uint32_t)>
Value bessel(Args args) {
  auto a = bessel_args(args);
  if (util::failed(a)) return Value(std::get<1>(a));
  return fin(F(std::get<0>(a).x, std::get<0>(a).n));
}

}  // namespace

Value w_besselj(Args args, Ctx&) { return bessel<bessel_j>(args); }
Value w_bessely(Args args, Ctx&) { return bessel<bessel_y>(args); }
Value w_besseli(Args args, Ctx&) { return bessel<bessel_i>(args); }
Value w_besselk(Args args, Ctx&) { return bessel<bessel_k>(args); }

}  // namespace detail
}  // namespace cellwright_functions::engineering
