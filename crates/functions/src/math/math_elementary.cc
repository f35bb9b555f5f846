/*
 * Computes the elementary worksheet functions: powers, logarithms, circular and hyperbolic
 * functions with their inverses, random draws and a power series. Most one-argument functions hand
 * a small lambda to a shared wrapper, which reads the number, passes a read error straight back
 * and turns the lambda's result into a cell value. Functions with several arguments read them from
 * left to right and stop at the first failure, so the leftmost bad argument decides the error.
 * Domain checks run before the library call and pick the cell error. The only state touched is the
 * random source in the call context.
 */
#include <algorithm>

#include "math_internal.h"

namespace cellwright_functions::math::detail {

namespace {

// The bound is exclusive: 134217727 is accepted, while 134217728 and its negative give Num. Sinh,
// cosh and tanh do not apply it, but their reciprocals do.
constexpr double kCircularLimit = 134217728.0;  // 2^27

// One numeric argument, then the function's own checks and formula.
template <typename F>
Value unary(Args args, F f) {
  // The formula runs only on a number that was read successfully, so the lambdas need no test for
  // a missing or failed argument.
  auto x = util::num(args, 0);
  if (util::failed(x)) return Value(std::get<1>(x));
  return fin(f(std::get<0>(x)));
}

Res<double> circular(double x, double (*f)(double)) {
  if (std::fabs(x) >= kCircularLimit) return CellError::Num;
  return f(x);
}

// A reciprocal whose argument 0 has no value, after the argument limit.
Res<double> reciprocal(double x, double (*f)(double)) {
  // The limit comes before the division. Within it sinh can still overflow to infinity, and the
  // reciprocal is then 0, as for an argument of 1000.
  if (std::fabs(x) >= kCircularLimit) return CellError::Num;
  if (x == 0) return CellError::Div0;
  return 1.0 / f(x);
}

// Power with the cell errors chosen by case, shared by w_power and w_seriessum. Zero to the power
// 0 is Num, zero to a negative power is Div0, and zero to a positive power is 0.
Res<double> pow_checked(double x, double p) {
  if (x == 0) {
    if (p == 0) return CellError::Num;
    if (p < 0) return CellError::Div0;
    return 0.0;
  }
  // A negative base needs a whole exponent: -2 to the power 3 gives -8, but -8 to the power 0.5
  // has no real result and gives Num.
  if (x < 0 && p - std::trunc(p) != 0) return CellError::Num;
  const double r = std::pow(x, p);
  if (!std::isfinite(r)) return CellError::Num;
  return r;
}

}  // namespace

Value w_abs(Args a, Ctx&) { return unary(a, [](double x) -> Res<double> { return std::fabs(x); }); }
Value w_sign(Args a, Ctx&) {
  return unary(a, [](double x) -> Res<double> { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; });
}
Value w_sqrt(Args a, Ctx&) {
  return unary(a, [](double x) -> Res<double> {
    if (x < 0) return CellError::Num;
    return std::sqrt(x);
  });
}
Value w_sqrtpi(Args a, Ctx&) {
  return unary(a, [](double x) -> Res<double> {
    if (x < 0) return CellError::Num;
    return std::sqrt(x * kPi);
  });
}
Value w_exp(Args a, Ctx&) { return unary(a, [](double x) -> Res<double> { return std::exp(x); }); }
Value w_ln(Args a, Ctx&) {
  return unary(a, [](double x) -> Res<double> {
    if (x <= 0) return CellError::Num;
    return std::log(x);
  });
}
Value w_log10(Args a, Ctx&) {
  return unary(a, [](double x) -> Res<double> {
    if (x <= 0) return CellError::Num;
    return std::log10(x);
  });
}
// The inner lambda must stay captureless, because it converts to the plain function pointer that
// circular takes.
Value w_sin(Args a, Ctx&) { return unary(a, [](double x) { return circular(x, [](double v) { return std::sin(v); }); }); }
Value w_cos(Args a, Ctx&) { return unary(a, [](double x) { return circular(x, [](double v) { return std::cos(v); }); }); }
Value w_tan(Args a, Ctx&) { return unary(a, [](double x) { return circular(x, [](double v) { return std::tan(v); }); }); }
Value w_csc(Args a, Ctx&) { return unary(a, [](double x) { return reciprocal(x, [](double v) { return std::sin(v); }); }); }
Value w_cot(Args a, Ctx&) { return unary(a, [](double x) { return reciprocal(x, [](double v) { return std::tan(v); }); }); }
Value w_csch(Args a, Ctx&) { return unary(a, [](double x) { return reciprocal(x, [](double v) { return std::sinh(v); }); }); }
Value w_coth(Args a, Ctx&) { return unary(a, [](double x) { return reciprocal(x, [](double v) { return std::tanh(v); }); }); }
// Zero needs no Div0 case here, unlike in reciprocal, since cos(0) is 1. The same holds for cosh
// in w_sech.
Value w_sec(Args a, Ctx&) {
  return unary(a, [](double x) -> Res<double> {
    if (std::fabs(x) >= kCircularLimit) return CellError::Num;
    return 1.0 / std::cos(x);
  });
}
Value w_sech(Args a, Ctx&) {
  return unary(a, [](double x) -> Res<double> {
    if (std::fabs(x) >= kCircularLimit) return CellError::Num;
    return 1.0 / std::cosh(x);
  });
}
Value w_sinh(Args a, Ctx&) { return unary(a, [](double x) -> Res<double> { return std::sinh(x); }); }
Value w_cosh(Args a, Ctx&) { return unary(a, [](double x) -> Res<double> { return std::cosh(x); }); }
Value w_tanh(Args a, Ctx&) { return unary(a, [](double x) -> Res<double> { return std::tanh(x); }); }
Value w_asin(Args a, Ctx&) {
  return unary(a, [](double x) -> Res<double> {
    if (std::fabs(x) > 1) return CellError::Num;
    return std::asin(x);
  });
}
Value w_acos(Args a, Ctx&) {
  return unary(a, [](double x) -> Res<double> {
    if (std::fabs(x) > 1) return CellError::Num;
    return std::acos(x);
  });
}
Value w_atan(Args a, Ctx&) { return unary(a, [](double x) -> Res<double> { return std::atan(x); }); }
// Subtracting from half of pi keeps the result between 0 and pi, so -1 gives three quarters of pi
// and not a negative angle.
Value w_acot(Args a, Ctx&) { return unary(a, [](double x) -> Res<double> { return kPi / 2 - std::atan(x); }); }
Value w_asinh(Args a, Ctx&) {
  return unary(a, [](double x) -> Res<double> {
    // ln(|x| + sqrt(x^2 + 1)) in a form that neither overflows for huge |x|
    // nor loses digits for tiny |x|.
    const double ax = std::fabs(x), inv = 1 / ax;
    // For zero, inv is infinite, the inner quotient becomes 0 and the result is log1p(0) = 0, so
    // zero needs no branch.
    const double r = std::log1p(ax + ax / (std::hypot(1.0, inv) + inv));
    return x < 0 ? -r : r;
  });
}
Value w_acosh(Args a, Ctx&) {
  return unary(a, [](double x) -> Res<double> {
    if (x < 1) return CellError::Num;
    // Two separate roots avoid squaring x, which would overflow for large arguments.
    return std::log(x + std::sqrt(x - 1) * std::sqrt(x + 1));
  });
}
Value w_atanh(Args a, Ctx&) {
  return unary(a, [](double x) -> Res<double> {
    if (std::fabs(x) >= 1) return CellError::Num;
    // With x = 0.5 the quotient is 2, and half of ln 3 is about 0.549. Using log1p keeps the
    // digits of an x near zero.
    return 0.5 * std::log1p(2 * x / (1 - x));
  });
}
Value w_acoth(Args a, Ctx&) {
  return unary(a, [](double x) -> Res<double> {
    if (std::fabs(x) <= 1) return CellError::Num;
    // Beyond 1 in either direction both terms have the same sign, so the logarithm's argument is
    // positive: 3 gives half of ln 2, and -3 its negative.
    return 0.5 * std::log((x + 1) / (x - 1));
  });
}
Value w_degrees(Args a, Ctx&) { return unary(a, [](double x) -> Res<double> { return x * 180 / kPi; }); }
Value w_radians(Args a, Ctx&) { return unary(a, [](double x) -> Res<double> { return x * kPi / 180; }); }

Value w_pi(Args, Ctx&) { return Value::number(kPi); }

Value w_power(Args args, Ctx&) {
  auto x = util::num(args, 0);
  if (util::failed(x)) return Value(std::get<1>(x));
  auto p = util::num(args, 1);
  if (util::failed(p)) return Value(std::get<1>(p));
  return fin(pow_checked(std::get<0>(x), std::get<0>(p)));
}

Value w_log(Args args, Ctx&) {
  auto x = util::num(args, 0);
  if (util::failed(x)) return Value(std::get<1>(x));
  auto b = util::opt_num(args, 1, 10);
  if (util::failed(b)) return Value(std::get<1>(b));
  const double n = std::get<0>(x), base = std::get<0>(b);
  if (n <= 0 || base <= 0) return Value(CellError::Num);
  // The logarithm of base 1 is 0 and would be the divisor below. The sign test comes first, so a
  // number of 0 with base 1 gives Num.
  if (base == 1) return Value(CellError::Div0);
  // Bases 10 and 2 use their own functions so exact powers give exact results.
  if (base == 10) return fin(Res<double>(std::log10(n)));
  if (base == 2) return fin(Res<double>(std::log2(n)));
  return fin(Res<double>(std::log(n) / std::log(base)));
}

Value w_atan2(Args args, Ctx&) {
  auto x = util::num(args, 0);
  if (util::failed(x)) return Value(std::get<1>(x));
  auto y = util::num(args, 1);
  if (util::failed(y)) return Value(std::get<1>(y));
  if (std::get<0>(x) == 0 && std::get<0>(y) == 0) return Value(CellError::Div0);
  // The worksheet order is x then y, while std::atan2 takes y first. Arguments 0 and 1 give half
  // of pi.
  return fin(Res<double>(std::atan2(std::get<0>(y), std::get<0>(x))));
}

Value w_rand(Args, Ctx& ctx) { return fin(Res<double>(ctx.random())); }

Value w_randbetween(Args args, Ctx& ctx) {
  auto b = util::num(args, 0);
  if (util::failed(b)) return Value(std::get<1>(b));
  auto t = util::num(args, 1);
  if (util::failed(t)) return Value(std::get<1>(t));
  // The bounds round inwards to whole numbers: 1.2 and 3.8 allow 2 and 3, while 1.2 and 1.8 leave
  // nothing and give Num.
  const double lo = std::ceil(std::get<0>(b)), hi = std::floor(std::get<0>(t));
  if (!(lo <= hi)) return Value(CellError::Num);
  double r = ctx.random();
  // NaN is replaced first because std::clamp would let it through.
  r = std::isnan(r) ? 0 : std::clamp(r, 0.0, 1.0);
  // With bounds 2 and 3, a draw of 0.5 gives 2 + floor(1) = 3. A draw of exactly 1 would give 4,
  // so the minimum brings it back to 3.
  return fin(Res<double>(std::min(lo + std::floor((hi - lo + 1) * r), hi)));
}

Value w_seriessum(Args args, Ctx&) {
  auto x = util::num(args, 0);
  if (util::failed(x)) return Value(std::get<1>(x));
  auto n = util::num(args, 1);
  if (util::failed(n)) return Value(std::get<1>(n));
  auto m = util::num(args, 2);
  if (util::failed(m)) return Value(std::get<1>(m));
  if (args.size() < 4) return Value(CellError::Value);
  auto coeffs = util::as_array(args[3].value);
  const double xv = std::get<0>(x), nv = std::get<0>(n), mv = std::get<0>(m);
  const std::size_t count = coeffs->rows * coeffs->cols;
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // A position beyond the stored elements has no cell to read and ends in Value, as does a cell
    // that is not a number. An error cell returns its own error.
    const Value* e = i < coeffs->data.size() ? &coeffs->data[i] : nullptr;
    if (e && e->is_error()) return Value(e->as_error());
    if (!e || !e->is_number()) return Value(CellError::Value);
    // The exponent grows by the step for each coefficient: x = 2, start 1, step 2 and coefficients
    // 3 and 4 give 3*2 + 4*8 = 38.
    const double p = nv + mv * static_cast<double>(i);
    auto term = pow_checked(xv, p);
    if (util::failed(term)) return Value(std::get<1>(term));
    sum += e->as_number() * std::get<0>(term);
  }
  return fin(Res<double>(sum));
}

}  // namespace cellwright_functions::math::detail
