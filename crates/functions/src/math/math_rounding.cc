/*
 * Rounds numbers to a digit position, to a multiple of a significance, or to an even or odd
 * integer. The digit functions and the even, odd and integer ones read with util::num, while the
 * multiple-based ones read through rounding_num, which refuses some padded texts. The work then
 * goes to round_dir, round_half or ceil_floor_math, or is done in the wrapper. Scaled values and
 * quotients are mostly cleaned to 15 digits before floor or ceil, because binary noise just beside
 * an integer would move the result a whole step.
 */
#include "cellwright_core/parse.h"
#include "math_internal.h"
#include "plv_base/ascii.h"

namespace cellwright_functions::math {

using detail::Res;
using detail::Two;

namespace {

// 10^n by square-and-multiply; infinite from 10^309 on.
double pow10i(int n) {
  // Multiplies in the squares that match the set bits of n: 13 is 8 + 4 + 1, so 10^8 * 10^4 * 10.
  // The last squaring may overflow, but that value is never used. n must not be negative, or the
  // result is 1.
  double result = 1, base = 10;
  while (n > 0) {
    if (n & 1) result *= base;
    base *= base;
    n >>= 1;
  }
  return result;
}

// Excel's multiple-rounding functions refuse a date or time typed as text
// with blanks around it (" 2024-01-10 "), which other functions read.
Res<double> rounding_num(Args args, std::size_t i) {
  if (i < args.size()) {
    const Value& v = args[i].value;
    // For an array the first element is examined; an empty array stands for itself and so is not
    // text.
    const Value& s = v.is_array() ? v.as_array().data.empty() ? v : v.as_array().data.front() : v;
    if (s.is_text()) {
      const std::string_view text = s.as_text();
      const std::string_view bare = plv_base::ascii::trim_blanks(text);
      if (bare.size() != text.size()) {
        auto n =
            cellwright_core::parse::parse_numeric(bare, cellwright_core::date::DateSystem::D1900);
        // These letters in the parsed format mark a date or time. Padded text whose format has
        // none of them goes on to the normal read below.
        if (n && n->format && n->format->find_first_of("dyhs") != std::string_view::npos)
          return CellError::Value;
      }
    }
  }
  return util::num(args, i);
}

// Arguments 0 and 1 read with `rounding_num`, the first failure winning.
Res<Two> rounding_nums(Args args) {
  auto a = rounding_num(args, 0);
  if (util::failed(a)) return std::get<1>(a);
  auto b = rounding_num(args, 1);
  if (util::failed(b)) return std::get<1>(b);
  return Two{std::get<0>(a), std::get<0>(b)};
}

// The significance by the "given" rule (default 1).
Res<double> significance_arg(Args args) {
  if (!detail::given(args, 1)) return 1.0;
  return rounding_num(args, 1);
}

Res<double> math_variant(Args args, bool ceiling) {
  auto n = rounding_num(args, 0);
  if (util::failed(n)) return std::get<1>(n);
  auto s = significance_arg(args);
  if (util::failed(s)) return std::get<1>(s);
  auto mode = util::opt_num(args, 2, 0);
  if (util::failed(mode)) return std::get<1>(mode);
  bool alt = std::get<0>(mode) != 0;
  // The mode affects negative numbers only, and in opposite senses. With -5.5 and 2, ceiling gives
  // -4 and with a non-zero mode -6; floor gives -6 and with a non-zero mode -4.
  return ceil_floor_math(ceiling, ceiling ? alt : !alt, std::get<0>(n), std::get<0>(s));
}

Res<double> round_wrapper(Args args, bool up) {
  auto n = util::num(args, 0);
  if (util::failed(n)) return std::get<1>(n);
  auto d = digits_arg(args);
  if (util::failed(d)) return std::get<1>(d);
  return round_dir(std::get<0>(d), up, std::get<0>(n));
}

}  // namespace

double round_dir(int digits, bool up, double x) {
  if (x == 0 || !std::isfinite(x)) return x;
  // Works on the magnitude and restores the sign at the end, so "up" means away from zero and
  // "down" toward it.
  const double a = clean(std::fabs(x));
  const int ad = digits < 0 ? -digits : digits;
  const double p = pow10i(ad);
  // Negative digit counts divide by a positive power, since 10^-n has no exact binary form.
  const double c = digits >= 0 ? a * p : a / p;
  // Past 1e17 there is no digit at that position left to round.
  if (!std::isfinite(c) || c >= 1e17) return x;
  // 2.3 * 100 is 229.99999999999997; without this step, rounding 2.3 down to two digits would give
  // 2.29.
  const double f = clean(c);
  const double h = up ? std::ceil(f) : std::floor(f);
  double mag;
  if (digits >= 0) {
    mag = clean(h / p);
  } else if (!up && h == 0) {
    // The power may be infinite here, from 309 places on, and infinity times 0 would be NaN
    // instead of 0.
    mag = 0;
  } else {
    mag = p * h;  // non-finite when the true result would overflow
  }
  return x < 0 ? -mag : mag;
}

// The sign of the significance is ignored. One flag steers numbers from 0 up and the other
// negative ones, so the callers get each direction by combining the two.
Res<double> ceil_floor_math(bool positive_up, bool negative_away, double number, double significance) {
  if (number == 0 || significance == 0) return 0.0;
  const double s = std::fabs(significance);
  const double g = clean(number / s);
  double r;
  if (number >= 0) {
    r = positive_up ? std::ceil(g) : std::floor(g);
  } else {
    r = negative_away ? std::floor(g) : std::ceil(g);
  }
  const double out = clean(s * r);
  if (!std::isfinite(out)) return CellError::Num;
  // Turns a negative zero into plain 0: -0.5 with significance 1 and ceil gives -0.
  return out == 0 ? 0.0 : out;
}

Res<double> ceiling_precise(Args args) {
  auto n = rounding_num(args, 0);
  if (util::failed(n)) return std::get<1>(n);
  auto s = significance_arg(args);
  if (util::failed(s)) return std::get<1>(s);
  // These flags round toward positive infinity on both sides of zero; w_floor_precise passes the
  // reverse for negative infinity.
  return ceil_floor_math(true, false, std::get<0>(n), std::get<0>(s));
}

namespace detail {

Value w_round(Args args, Ctx&) {
  auto n = util::num(args, 0);
  if (util::failed(n)) return Value(std::get<1>(n));
  auto d = digits_arg(args);
  if (util::failed(d)) return Value(std::get<1>(d));
  // round_half rounds halves away from zero on the 15-digit decimal text, so 1.005 to two digits
  // gives 1.01 although its binary value lies slightly below.
  return fin(round_half(std::get<0>(d), std::get<0>(n)));
}

Value w_roundup(Args args, Ctx&) { return fin(round_wrapper(args, true)); }
Value w_rounddown(Args args, Ctx&) { return fin(round_wrapper(args, false)); }

Value w_mround(Args args, Ctx&) {
  // An argument left out between the commas is missing to Excel's add-in
  // MROUND, #N/A, where an empty cell reads as 0.
  for (const Arg& a : args) {
    if (!a.from_ref && a.value.is_empty()) return Value(CellError::NA);
  }
  auto r = rounding_nums(args);
  if (util::failed(r)) return Value(std::get<1>(r));
  auto [number, multiple] = std::get<0>(r);
  if (number == 0 || multiple == 0) return Value::number(0);
  if ((number > 0) != (multiple > 0)) return Value(CellError::Num);
  // The signs agree by now, so the quotient is positive and halves move away from zero: -7 and -2
  // give 3.5, then 4, then -8.
  const double q = round_half(0, number / multiple);
  return fin(Res<double>(clean(multiple * q)));
}

Value w_ceiling(Args args, Ctx&) {
  auto r = rounding_nums(args);
  if (util::failed(r)) return Value(std::get<1>(r));
  auto [number, sig] = std::get<0>(r);
  if (number == 0 || sig == 0) return Value::number(0);
  if (number > 0 && sig < 0) return Value(CellError::Num);
  // The significance keeps its sign, which sets the direction for negative numbers: -5.5 with 2
  // gives -4, with -2 it gives -6.
  return fin(Res<double>(clean(sig * std::ceil(clean(number / sig)))));
}

Value w_floor(Args args, Ctx&) {
  auto r = rounding_nums(args);
  if (util::failed(r)) return Value(std::get<1>(r));
  auto [number, sig] = std::get<0>(r);
  // Tested before the number alone, so that only 0 with significance 0 gives 0 and other numbers
  // give #DIV/0!.
  if (sig == 0) return number == 0 ? Value::number(0) : Value(CellError::Div0);
  if (number == 0) return Value::number(0);
  if (number > 0 && sig < 0) return Value(CellError::Num);
  // Here -5.5 with 2 gives -6, and with -2 it gives -4, the reverse of w_ceiling.
  return fin(Res<double>(clean(sig * std::floor(clean(number / sig)))));
}

Value w_ceiling_math(Args args, Ctx&) { return fin(math_variant(args, true)); }
Value w_floor_math(Args args, Ctx&) { return fin(math_variant(args, false)); }
Value w_ceiling_precise(Args args, Ctx&) { return fin(ceiling_precise(args)); }

Value w_floor_precise(Args args, Ctx&) {
  auto n = rounding_num(args, 0);
  if (util::failed(n)) return Value(std::get<1>(n));
  auto s = significance_arg(args);
  if (util::failed(s)) return Value(std::get<1>(s));
  return fin(ceil_floor_math(false, true, std::get<0>(n), std::get<0>(s)));
}

Value w_int_fn(Args args, Ctx&) {
  auto n = util::num(args, 0);
  if (util::failed(n)) return Value(std::get<1>(n));
  // Floors toward negative infinity, so -2.5 gives -3; the value is not cleaned first.
  return fin(Res<double>(std::floor(std::get<0>(n))));
}

namespace {
Value even_odd(Args args, bool even) {
  auto n = util::num(args, 0);
  if (util::failed(n)) return Value(std::get<1>(n));
  const double x = std::get<0>(n);
  double a = std::ceil(clean(std::fabs(x)));
  // Parity is found in double arithmetic, which also holds for values too large for an integer
  // type.
  const bool is_odd = a - 2 * std::trunc(a / 2) != 0;
  // True when the parity is the wrong one, either way round. One more step away from zero then
  // fixes it: odd for -2 goes 2, 3 and returns -3.
  if (even == is_odd) a += 1;
  return fin(Res<double>(x < 0 ? -a : a));
}
}  // namespace

Value w_even(Args args, Ctx&) { return even_odd(args, true); }
Value w_odd(Args args, Ctx&) { return even_odd(args, false); }

}  // namespace detail
}  // namespace cellwright_functions::math
