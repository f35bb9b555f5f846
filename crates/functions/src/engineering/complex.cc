// Complex numbers as cell text ("3+4i", "-2.5j"): the strict reader, the
// writer that keeps 15 significant digits, and the COMPLEX and IM functions.
#include <charconv>
#include <cmath>
#include <numbers>

#include "cellwright_core/number_text.h"
#include "internal.h"

namespace cellwright_functions::engineering {
namespace {

using cellwright_core::value::Kind;
using cellwright_core::value::number_to_text;

constexpr double kLn10 = 2.302585092994046;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether the suffixes met so far agree with s; the first letter met is kept.
bool merge_suffix(Suffix& kept, Suffix s) {
  // A real number has no letter and agrees with either one, so "3" can be combined with "2j",
  // while "i" followed by "j" is a mismatch.
  if (s == Suffix::None) return true;
  if (kept == Suffix::None) {
    kept = s;
    return true;
  }
  return kept == s;
}

// When |im| passes about 710, cosh and sinh overflow; the parts are then no longer finite and
// fmt_complex answers Num.
Cx cx_cos(Cx z) { return {std::cos(z.re) * std::cosh(z.im), -(std::sin(z.re) * std::sinh(z.im))}; }
Cx cx_sin(Cx z) { return {std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)}; }
Cx cx_cosh(Cx z) { return {std::cosh(z.re) * std::cos(z.im), std::sinh(z.re) * std::sin(z.im)}; }
Cx cx_sinh(Cx z) { return {std::sinh(z.re) * std::cos(z.im), std::cosh(z.re) * std::sin(z.im)}; }

// Subtraction cannot fail, but it returns Res so that it has the same signature as cx_div and fits
// im_binary.
Res<Cx> cx_sub(Cx a, Cx b) { return Cx{a.re - b.re, a.im - b.im}; }

// Reads one argument, computes, and writes the result with the argument's letter.
template <typename F>
Value unary(Args args, F f) {
  auto p = cx_arg(args, 0);
  if (util::failed(p)) return Value(std::get<1>(p));
  const Parsed& a = std::get<0>(p);
  Res<Cx> r = f(a.z);
  if (util::failed(r)) return Value(std::get<1>(r));
  const Cx w = std::get<0>(r);
  return util::finish(fmt_complex(a.suffix, w.re, w.im));
}

template <typename F>
Value real_result(Args args, F f) {
  auto p = cx_arg(args, 0);
  if (util::failed(p)) return Value(std::get<1>(p));
  return detail::fin(Res<double>(f(std::get<0>(p).z)));
}

// Gives the principal logarithm: ln|z| with an angle between -pi and pi, so -1 yields 0 + pi i.
// Zero has no logarithm and is Num.
Res<Cx> ln_of(Cx z) {
  if (z.re == 0 && z.im == 0) return CellError::Num;
  return Cx{std::log(std::hypot(z.re, z.im)), std::atan2(z.im, z.re)};
}

}  // namespace

double clean(double x) { return util::to_sig_digits(15, x); }

// Accepts the text only if all of it is a number: a sign, digits with at most one point, and an
// optional exponent. The scan checks the grammar and gathers what is needed to judge a range
// error; from_chars then does the conversion.
std::optional<double> parse_real(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') {
    negative = s[i] == '-';
    ++i;
  }
  // The sign is left out of what from_chars sees, because from_chars does not accept a leading
  // plus. It is put back on return.
  const std::size_t body = i;
  std::size_t mantissa_digits = 0;
  bool point = false;
  // Decimal exponent of the leading non-zero digit, for telling underflow
  // from overflow when the value is out of range.
  long lead = 0;
  bool seen_nonzero = false;
  long int_digits = 0, zeros_after_point = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (is_digit(c)) {
      ++mantissa_digits;
      if (!point) {
        if (seen_nonzero || c != '0') ++int_digits;
      } else if (!seen_nonzero && c == '0') {
        ++zeros_after_point;
      }
      if (c != '0') seen_nonzero = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Turns away ".", a lone sign, and words such as "inf" or "nan", which from_chars would
  // otherwise accept.
  if (mantissa_digits == 0) return std::nullopt;
  long exponent = 0;
  if (i < s.size()) {
    if (s[i] != 'e' && s[i] != 'E') return std::nullopt;
    ++i;
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      eneg = s[i] == '-';
      ++i;
    }
    if (i == s.size()) return std::nullopt;
    for (; i < s.size(); ++i) {
      if (!is_digit(s[i])) return std::nullopt;
      // The value stops growing once it reaches 100,000, so it stays below a million and cannot
      // overflow however many digits follow. Those digits are still checked.
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (eneg) exponent = -exponent;
  }
  // Examples: "250e-400" has three integer digits, so lead is 2 - 400 = -398; "0.004e5" has two
  // zeros after the point, so lead is -3 + 5 = 2, matching 400.
  lead = int_digits > 0 ? int_digits - 1 + exponent : -(zeros_after_point + 1) + exponent;
  double x = 0;
  std::string_view digits = s.substr(body);
  auto r =
      std::from_chars(digits.data(), digits.data() + digits.size(), x, std::chars_format::general);
  // from_chars reports the same error for both ends of the range and leaves x unset, so lead
  // decides: "1e-400" becomes 0 and "1e400" is refused.
  if (r.ec == std::errc::result_out_of_range) {
    // Tiny magnitudes underflow to zero, which is finite; huge ones are not.
    if (!seen_nonzero || lead < 0) {
      x = 0;
    } else {
      return std::nullopt;
    }
  } else if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
    return std::nullopt;
  }
  if (!std::isfinite(x)) return std::nullopt;
  return negative ? -x : x;
}

// Turns a cell value into a complex number plus the letter it was written with. Numbers and plain
// real text carry Suffix::None, logicals are a Value error, an error passes through, and text that
// cannot be read is Num.
Res<Parsed> cx_of(const Value& value) {
  Value v = value;
  while (v.is_array()) v = v.scalar();
  switch (v.kind()) {
    case Kind::Empty:
      return Parsed{};
    case Kind::Number:
      return Parsed{Cx{v.as_number(), 0}, Suffix::None};
    case Kind::Bool:
      return CellError::Value;
    case Kind::Error:
      return v.as_error();
    default:
      break;
  }
  std::string_view t = v.as_text();
  if (t.empty()) return Parsed{};
  const char last = t.back();
  // Only the lower-case letters count. "3+4I" is therefore tried as a plain real number, which
  // fails with Num.
  if (last != 'i' && last != 'j') {
    auto x = parse_real(t);
    if (!x) return CellError::Num;
    return Parsed{Cx{*x, 0}, Suffix::None};
  }
  const Suffix suffix = last == 'i' ? Suffix::I : Suffix::J;
  std::string_view b = t.substr(0, t.size() - 1);
  // A letter with no digits stands for one unit, so "i" is 1i; a lone sign before it gives 1i or
  // -1i.
  if (b.empty()) return Parsed{Cx{0, 1}, suffix};
  if (b.size() == 1) {
    if (b[0] == '+') return Parsed{Cx{0, 1}, suffix};
    if (b[0] == '-') return Parsed{Cx{0, -1}, suffix};
    auto y = parse_real(b);
    if (!y) return CellError::Num;
    return Parsed{Cx{0, *y}, suffix};
  }
  std::size_t split = 0;
  // Looks from the right for the sign that starts the imaginary part, skipping signs that belong
  // to an exponent: "1e-3-2e+5i" splits before "-2e+5". Index 0 is not examined, so a leading sign
  // does not split, and split == 0 means there is no real part. b has at least two characters
  // here, so k starts at 1 or more.
  for (std::size_t k = b.size() - 1; k >= 1; --k) {
    if ((b[k] == '+' || b[k] == '-') && b[k - 1] != 'e' && b[k - 1] != 'E') {
      split = k;
      break;
    }
  }
  if (split == 0) {
    auto y = parse_real(b);
    if (!y) return CellError::Num;
    return Parsed{Cx{0, *y}, suffix};
  }
  auto x = parse_real(b.substr(0, split));
  if (!x) return CellError::Num;
  // The sign stays with the imaginary text. That is how "3-i" reaches the bare "-" case and gives
  // -1.
  std::string_view imag = b.substr(split);
  double y = 0;
  if (imag == "+") {
    y = 1;
  } else if (imag == "-") {
    y = -1;
  } else {
    auto r = parse_real(imag);
    if (!r) return CellError::Num;
    y = *r;
  }
  return Parsed{Cx{*x, y}, suffix};
}

Res<Parsed> cx_arg(Args args, std::size_t i) {
  // An argument that was not supplied is read as an empty value, not reported as an error.
  if (i >= args.size()) return cx_of(Value());
  return cx_of(args[i].value.scalar());
}

// Writes the shortest form: 3 and -1 give "3-i", 0 and 2 give "2i", 3 and 0 give "3". The result
// is text even when it is purely real, and Suffix::None is written as "i".
Res<Value> fmt_complex(Suffix letter, double re, double im) {
  if (!std::isfinite(re) || !std::isfinite(im)) return CellError::Num;
  // Rounding must come before the comparisons with 0, 1 and -1, so that an imaginary part of
  // 0.9999999999999999 is written as "i" and not as "1i".
  re = clean(re);
  im = clean(im);
  if (im == 0) return util::text_val(number_to_text(re));
  std::string out;
  if (re != 0) {
    out = number_to_text(re);
    // A plus is needed only between two parts; a negative imaginary part brings its own minus.
    if (im > 0) out += '+';
  }
  if (im == 1) {
  } else if (im == -1) {
    out += '-';
  } else {
    out += number_to_text(im);
  }
  out += letter == Suffix::J ? 'j' : 'i';
  return util::text_val(std::move(out));
}

// Multiplies through by the conjugate of b: (1+2i)/(3+4i) has d = 25 and gives 11/25 + 2/25 i =
// 0.44 + 0.08i.
Res<Cx> cx_div(Cx a, Cx b) {
  const double d = b.re * b.re + b.im * b.im;
  if (d == 0) return CellError::Num;
  return Cx{(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

// Works in polar form, raising the modulus to p and multiplying the angle by p. Zero has no angle
// and is settled first: a positive power gives 0, while 0^0 and negative powers are Num.
Res<Cx> Cx::powf(Cx z, double p) {
  if (z.re == 0 && z.im == 0) {
    if (p > 0) return Cx{0, 0};
    return CellError::Num;
  }
  const double r = std::pow(std::hypot(z.re, z.im), p);
  const double t = p * std::atan2(z.im, z.re);
  return Cx{r * std::cos(t), r * std::sin(t)};
}

// Runs op over the arguments from left to right, with acc and kept shared by every call of take.
// The letters must agree across the whole argument list, not just within one range.
Res<Value> im_fold(Args args, CxOp op, Cx start) {
  Cx acc = start;
  Suffix kept = Suffix::None;
  auto take = [&](const Value& v) -> util::Status {
    auto p = cx_of(v);
    if (util::failed(p)) return std::get<1>(p);
    const Parsed& a = std::get<0>(p);
    if (!merge_suffix(kept, a.suffix)) return CellError::Value;
    acc = op(acc, a.z);
    return {};
  };
  for (const auto& a : args) {
    if (a.value.is_array()) {
      for (const auto& e : a.value.as_array().data) {
        // Empty cells inside a range are skipped, whereas an empty value passed directly goes
        // through take and enters the operation.
        if (e.is_empty()) continue;
        PLV_TRY(take(e));
      }
    } else {
      PLV_TRY(take(a.value));
    }
  }
  return fmt_complex(kept, acc.re, acc.im);
}

// Errors have a fixed order: the first argument's, the second's, a clash of letters (Value), then
// the operation's own, such as Num for division by zero.
Res<Value> im_binary(Args args, CxOpRes op) {
  auto p1 = cx_arg(args, 0);
  if (util::failed(p1)) return std::get<1>(p1);
  auto p2 = cx_arg(args, 1);
  if (util::failed(p2)) return std::get<1>(p2);
  Suffix kept = std::get<0>(p1).suffix;
  if (!merge_suffix(kept, std::get<0>(p2).suffix)) return CellError::Value;
  auto r = op(std::get<0>(p1).z, std::get<0>(p2).z);
  if (util::failed(r)) return std::get<1>(r);
  return fmt_complex(kept, std::get<0>(r).re, std::get<0>(r).im);
}

namespace detail {

Value w_complex(Args args, Ctx&) {
  auto re = util::num(args, 0);
  if (util::failed(re)) return Value(std::get<1>(re));
  auto im = util::num(args, 1);
  if (util::failed(im)) return Value(std::get<1>(im));
  Suffix letter = Suffix::I;
  if (given(args, 2)) {
    auto s = util::text(args, 2);
    if (util::failed(s)) return Value(std::get<1>(s));
    const std::string& t = std::get<0>(s);
    // Upper-case letters are refused with Value; empty text counts as "i".
    if (t == "j") {
      letter = Suffix::J;
    } else if (!t.empty() && t != "i") {
      return Value(CellError::Value);
    }
  }
  return util::finish(fmt_complex(letter, std::get<0>(re), std::get<0>(im)));
}

Value w_imabs(Args args, Ctx&) {
  return real_result(args, [](Cx z) { return std::hypot(z.re, z.im); });
}
Value w_imaginary(Args args, Ctx&) {
  return real_result(args, [](Cx z) { return z.im; });
}
Value w_imreal(Args args, Ctx&) {
  return real_result(args, [](Cx z) { return z.re; });
}

Value w_imargument(Args args, Ctx&) {
  auto p = cx_arg(args, 0);
  if (util::failed(p)) return Value(std::get<1>(p));
  const Cx z = std::get<0>(p).z;
  // The angle of zero is undefined, and here that is Div0, unlike the Num that ln_of gives for the
  // same input.
  if (z.re == 0 && z.im == 0) return Value(CellError::Div0);
  return fin(Res<double>(std::atan2(z.im, z.re)));
}

Value w_imconjugate(Args args, Ctx&) {
  return unary(args, [](Cx z) { return Res<Cx>(Cx{z.re, -z.im}); });
}
Value w_imcos(Args args, Ctx&) {
  return unary(args, [](Cx z) { return Res<Cx>(cx_cos(z)); });
}
Value w_imcosh(Args args, Ctx&) {
  return unary(args, [](Cx z) { return Res<Cx>(cx_cosh(z)); });
}
Value w_imsin(Args args, Ctx&) {
  return unary(args, [](Cx z) { return Res<Cx>(cx_sin(z)); });
}
Value w_imsinh(Args args, Ctx&) {
  return unary(args, [](Cx z) { return Res<Cx>(cx_sinh(z)); });
}
Value w_imtan(Args args, Ctx&) {
  return unary(args, [](Cx z) { return cx_div(cx_sin(z), cx_cos(z)); });
}
Value w_imcot(Args args, Ctx&) {
  // The sine of 0 is exactly 0, so cx_div returns Num there; IMCSC and IMCSCH meet the same case.
  return unary(args, [](Cx z) { return cx_div(cx_cos(z), cx_sin(z)); });
}
Value w_imsec(Args args, Ctx&) {
  return unary(args, [](Cx z) { return cx_div(Cx{1, 0}, cx_cos(z)); });
}
Value w_imcsc(Args args, Ctx&) {
  return unary(args, [](Cx z) { return cx_div(Cx{1, 0}, cx_sin(z)); });
}
Value w_imsech(Args args, Ctx&) {
  return unary(args, [](Cx z) { return cx_div(Cx{1, 0}, cx_cosh(z)); });
}
Value w_imcsch(Args args, Ctx&) {
  return unary(args, [](Cx z) { return cx_div(Cx{1, 0}, cx_sinh(z)); });
}
Value w_imexp(Args args, Ctx&) {
  return unary(args, [](Cx z) {
    const double e = std::exp(z.re);
    return Res<Cx>(Cx{e * std::cos(z.im), e * std::sin(z.im)});
  });
}
Value w_imln(Args args, Ctx&) { return unary(args, ln_of); }
Value w_imlog10(Args args, Ctx&) {
  return unary(args, [](Cx z) -> Res<Cx> {
    auto l = ln_of(z);
    if (util::failed(l)) return l;
    // Changing the base divides both parts, the angle as well as the logarithm of the modulus.
    return Cx{std::get<0>(l).re / kLn10, std::get<0>(l).im / kLn10};
  });
}
Value w_imlog2(Args args, Ctx&) {
  return unary(args, [](Cx z) -> Res<Cx> {
    auto l = ln_of(z);
    if (util::failed(l)) return l;
    return Cx{std::get<0>(l).re / std::numbers::ln2, std::get<0>(l).im / std::numbers::ln2};
  });
}
Value w_imsqrt(Args args, Ctx&) {
  // Halving an angle between -pi and pi keeps it within a quarter turn of the positive real axis,
  // which selects the principal root.
  return unary(args, [](Cx z) { return Cx::powf(z, 0.5); });
}

Value w_impower(Args args, Ctx&) {
  auto p = cx_arg(args, 0);
  if (util::failed(p)) return Value(std::get<1>(p));
  auto e = util::num(args, 1);
  if (util::failed(e)) return Value(std::get<1>(e));
  const Parsed& a = std::get<0>(p);
  const Cx z = a.z;
  const double power = std::get<0>(e);
  Res<Cx> w = Cx{1, 0};
  // Whole powers up to 64 are multiplied out because the polar form leaves residue: i^2 through
  // powf has an imaginary part near 1.2e-16, while multiplying gives exactly -1. A zero base goes
  // to powf, which holds the rules for it.
  if (std::trunc(power) == power && std::fabs(power) <= 64 && !(z.re == 0 && z.im == 0)) {
    Cx acc{1, 0};
    const int times = static_cast<int>(std::fabs(power));
    for (int k = 0; k < times; ++k)
      acc = Cx{acc.re * z.re - acc.im * z.im, acc.im * z.re + acc.re * z.im};
    // Negative powers invert the finished product: for 2i and -2, acc is -4 and the result is
    // -0.25.
    w = power < 0 ? cx_div(Cx{1, 0}, acc) : Res<Cx>(acc);
  } else {
    w = Cx::powf(z, power);
  }
  if (util::failed(w)) return Value(std::get<1>(w));
  return util::finish(fmt_complex(a.suffix, std::get<0>(w).re, std::get<0>(w).im));
}

// The start value is the operation's identity, 1 for products and 0 for sums, and it is also the
// answer when a range holds nothing but empty cells.
Value w_improduct(Args args, Ctx&) { return util::finish(im_fold(args, Cx::mul, Cx{1, 0})); }
Value w_imsum(Args args, Ctx&) { return util::finish(im_fold(args, Cx::add, Cx{0, 0})); }
Value w_imsub(Args args, Ctx&) { return util::finish(im_binary(args, cx_sub)); }
Value w_imdiv(Args args, Ctx&) { return util::finish(im_binary(args, cx_div)); }

}  // namespace detail
}  // namespace cellwright_functions::engineering
