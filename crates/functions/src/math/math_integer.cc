/*
 * Computes the worksheet functions that work on whole numbers: remainders, factorials, combination
 * and permutation counts, GCD and LCM, and conversion between numbers and Roman or base-n text.
 * Each wrapper reads its arguments first and returns a read error at once. Most then truncate
 * toward zero, check the range and work in double, where whole numbers are exact below 2^53. The
 * combination wrappers and the multinomial share combin_of, GCD and LCM share gcd_u64, and both
 * Roman directions share roman_value. Range checks written as !(a >= b) also refuse NaN, which a
 * plain a < b would let through.
 */
#include <algorithm>
#include <array>
#include <string>

#include <unicode/uchar.h>

#include "math_internal.h"
#include "plv_base/utf8.h"

namespace cellwright_functions::math {

using detail::Res;
using detail::Two;
using detail::two_nums;

namespace {

// ln Gamma(x) for x above 10^7, where the asymptotic series is exact to
// double precision after two correction terms.
double ln_gamma_large(double x) {
  constexpr double kHalfLn2Pi = 0.91893853320467274178;
  return (x - 0.5) * std::log(x) - x + kHalfLn2Pi + 1.0 / (12.0 * x) - 1.0 / (360.0 * x * x * x);
}

// Euclid's method: (12, 18) becomes (18, 12), (12, 6), (6, 0) and gives 6. With a zero on one side
// the other value comes back, so w_gcd can start from 0.
std::uint64_t gcd_u64(std::uint64_t a, std::uint64_t b) {
  while (b != 0) {
    std::uint64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// Zero means "not a Roman symbol": w_arabic rejects the text on it, and also uses 0 as the value
// after the last letter.
int roman_value(char c) {
  switch (c) {
    case 'I': case 'i': return 1;
    case 'V': case 'v': return 5;
    case 'X': case 'x': return 10;
    case 'L': case 'l': return 50;
    case 'C': case 'c': return 100;
    case 'D': case 'd': return 500;
    case 'M': case 'm': return 1000;
    default: return 0;
  }
}

struct RomanEntry {
  int value;
  std::string text;
};

// The symbols and subtractive pairs of one form, largest value first.
std::vector<RomanEntry> roman_symbols(int form) {
  static constexpr std::array<int, 5> kLimitIXC{10, 10, 100, 100, 1000};
  static constexpr std::array<int, 5> kLimitVLD{0, 20, 20, 200, 200};
  static constexpr std::array<char, 7> kSym{'I', 'V', 'X', 'L', 'C', 'D', 'M'};
  std::vector<RomanEntry> out;
  for (char c : kSym) out.push_back({roman_value(c), std::string(1, c)});
  // Puts each symbol before each larger one and keeps the pair if the ratio of their values is
  // within the limit for this form. Even positions (I, X, C, M) use the first limit table, odd
  // ones (V, L, D) the second. Form 0 allows IV and IX but not IL, whose ratio is 50; form 4
  // allows even IM for 999.
  for (std::size_t i = 0; i < kSym.size(); ++i) {
    const int vs = roman_value(kSym[i]);
    const int limit = i % 2 == 0 ? kLimitIXC[static_cast<std::size_t>(form)] : kLimitVLD[static_cast<std::size_t>(form)];
    for (std::size_t j = i + 1; j < kSym.size(); ++j) {
      const int vt = roman_value(kSym[j]);
      const int diff = vt - vs;
      bool single = false;
      // A difference that one symbol already expresses is dropped: V before X would be 5, which is
      // V itself.
      for (char c : kSym) single = single || roman_value(c) == diff;
      if (vt / vs <= limit && !single) out.push_back({diff, std::string{kSym[i], kSym[j]}});
    }
  }
  // The greedy loop in w_roman takes the first entry that fits, so it depends on this descending
  // order.
  std::stable_sort(out.begin(), out.end(), [](const RomanEntry& a, const RomanEntry& b) {
    if (a.value != b.value) return a.value > b.value;
    return a.text.size() < b.text.size();
  });
  return out;
}

}  // namespace

Res<double> combin_of(double n, double k) {
  n = std::trunc(n);
  k = std::trunc(k);
  if (!(k <= n) || n < 0 || k < 0) return CellError::Num;
  // C(n, k) equals C(n, n - k), so the shorter product is used: C(100, 98) takes two steps.
  const double m = std::min(k, n - k);
  if (m > 10'000'000) {
    // Past ten million steps the loop gives way to n! / (m! (n - m)!) in logarithms, with ln x!
    // taken as ln Gamma(x + 1).
    const double r = std::exp(ln_gamma_large(n + 1) - ln_gamma_large(m + 1) - ln_gamma_large(n - m + 1));
    if (!std::isfinite(r)) return CellError::Num;
    return r;
  }
  double r = 1;
  // The running value is itself a binomial coefficient that at least doubles
  // per step, so the loop ends by overflow long before m steps when m is large.
  for (double i = 1; i <= m; i += 1) {
    // Multiplying before dividing keeps the running value a whole binomial: for C(5, 2) it goes 1
    // * 4 / 1 = 4, then 4 * 5 / 2 = 10.
    r = r * (n - m + i) / i;
    if (std::isinf(r)) return CellError::Num;
  }
  // Removes fractions left by inexact division; from about 2^53 on a double has no fractional part
  // to remove.
  if (r < 9e15) r = std::round(r);
  return r;
}

namespace detail {

Value w_mod(Args args, Ctx&) {
  auto r2 = two_nums(args);
  if (util::failed(r2)) return Value(std::get<1>(r2));
  auto [number, divisor] = std::get<0>(r2);
  if (divisor == 0) return Value(CellError::Div0);
  // The floored quotient gives the result the sign of the divisor: for -7 and 3 it is -7 - 3 *
  // (-3) = 2.
  const double r = number - divisor * std::floor(number / divisor);
  // A remainder with the wrong sign comes from rounding in the quotient; adding the divisor moves
  // it back to the divisor's side.
  if (r != 0 && (r < 0) != (divisor < 0)) return fin(Res<double>(divisor + r));
  // Rounding can also leave the whole divisor as remainder: -1e-20 with divisor 3 floors to -1 and
  // yields 3, which is returned as 0.
  if (std::fabs(r) >= std::fabs(divisor)) return Value::number(0);
  return fin(Res<double>(clean(r)));
}

Value w_quotient(Args args, Ctx&) {
  auto r2 = two_nums(args);
  if (util::failed(r2)) return Value(std::get<1>(r2));
  auto [n, d] = std::get<0>(r2);
  if (d == 0) return Value(CellError::Div0);
  // Cleaning to 15 digits must come before truncation: 0.3 / 0.1 is 2.9999999999999996 in binary
  // and would otherwise give 2.
  return fin(Res<double>(std::trunc(clean(n / d))));
}

Value w_fact(Args args, Ctx&) {
  auto x = util::num(args, 0);
  if (util::failed(x)) return Value(std::get<1>(x));
  const double t = std::trunc(std::get<0>(x));
  // 170! is the largest factorial a double can hold. For 0 and 1 the loop does not run and the
  // result is 1.
  if (!(t >= 0 && t <= 170)) return Value(CellError::Num);
  double r = 1;
  for (double f = 2; f <= t; f += 1) r *= f;
  return fin(Res<double>(r));
}

Value w_factdouble(Args args, Ctx&) {
  auto x = util::num(args, 0);
  if (util::failed(x)) return Value(std::get<1>(x));
  const double t = std::trunc(std::get<0>(x));
  // 300!! still fits a double and 301!! does not. Both -1 and 0 skip the loop and give 1; 7 gives
  // 7 * 5 * 3 = 105.
  if (!(t >= -1 && t <= 300)) return Value(CellError::Num);
  double r = 1;
  for (double f = t; f > 1; f -= 2) r *= f;
  return fin(Res<double>(r));
}

Value w_combin(Args args, Ctx&) {
  auto r2 = two_nums(args);
  if (util::failed(r2)) return Value(std::get<1>(r2));
  return fin(combin_of(std::get<0>(r2).a, std::get<0>(r2).b));
}

Value w_combina(Args args, Ctx&) {
  auto r2 = two_nums(args);
  if (util::failed(r2)) return Value(std::get<1>(r2));
  const double n = std::trunc(std::get<0>(r2).a), k = std::trunc(std::get<0>(r2).b);
  if (!(n >= 0) || !(k >= 0)) return Value(CellError::Num);
  if (n == 0 && k > 0) return Value(CellError::Num);
  // Must come before the formula: n = 0 and k = 0 would ask combin_of for C(-1, 0), which is
  // #NUM!.
  if (k == 0) return Value::number(1);
  // Choosing k of n with repetition is C(n + k - 1, k): 4 and 3 give C(6, 3) = 20.
  return fin(combin_of(n + k - 1, k));
}

Value w_permut(Args args, Ctx&) {
  auto r2 = two_nums(args);
  if (util::failed(r2)) return Value(std::get<1>(r2));
  const double n = std::trunc(std::get<0>(r2).a), k = std::trunc(std::get<0>(r2).b);
  if (!(k <= n) || n < 0 || k < 0) return Value(CellError::Num);
  double r = 1;
  // Every factor but the last is at least 2, so a long product overflows
  // within about a thousand steps.
  for (double i = 0; i < k; i += 1) {
    r *= n - i;
    if (std::isinf(r)) return Value(CellError::Num);
  }
  return fin(Res<double>(r));
}

Value w_permutationa(Args args, Ctx&) {
  auto r2 = two_nums(args);
  if (util::failed(r2)) return Value(std::get<1>(r2));
  const double n = std::trunc(std::get<0>(r2).a), k = std::trunc(std::get<0>(r2).b);
  if (!(n >= 0) || !(k >= 0)) return Value(CellError::Num);
  return fin(Res<double>(std::pow(n, k)));
}

namespace {
// A typed text or boolean is no integer for GCD and LCM: Excel refuses it
// (an error typed before it stays the result).
bool typed_non_number(Args args) {
  for (const Arg& a : args) {
    // References and arrays are left to integer_args, which has its own rules for their texts and
    // logicals.
    if (a.from_ref || a.value.is_array()) continue;
    if (a.value.is_error()) return false;
    if (a.value.is_text() || a.value.is_bool()) return true;
  }
  return false;
}
}  // namespace

Value w_gcd(Args args, Ctx&) {
  if (typed_non_number(args)) return Value(CellError::Value);
  auto ints = integer_args(args);
  if (util::failed(ints)) return Value(std::get<1>(ints));
  std::uint64_t g = 0;
  for (std::uint64_t v : std::get<0>(ints)) {
    // Zeros do not change the result, and if there is nothing but zeros it stays 0.
    if (v != 0) g = gcd_u64(g, v);
  }
  return Value::number(static_cast<double>(g));
}

Value w_lcm(Args args, Ctx&) {
  if (typed_non_number(args)) return Value(CellError::Value);
  auto ints = integer_args(args);
  if (util::failed(ints)) return Value(std::get<1>(ints));
  double l = 1;
  for (std::uint64_t v : std::get<0>(ints)) {
    // A zero makes the result 0, but only after integer_args has read all arguments, so an error
    // in a later one still wins.
    if (v == 0) return Value::number(0);
    const auto g = gcd_u64(static_cast<std::uint64_t>(l), v);
    // Dividing first keeps the product small: 4 and 6 give 4 / 2 * 6 = 12. The limit below keeps l
    // under 2^53, so its cast to an integer in the next round is exact.
    l = l / static_cast<double>(g) * static_cast<double>(v);
    if (l >= kTwo53) return Value(CellError::Num);
  }
  return Value::number(l);
}

Value w_multinomial(Args args, Ctx&) {
  auto nums = util::numbers(args);
  if (util::failed(nums)) return Value(std::get<1>(nums));
  double s = 0, r = 1;
  for (double x : std::get<0>(nums)) {
    const double t = std::trunc(x);
    if (t < 0) return Value(CellError::Num);
    s += t;
    // Builds (a + b + ...)! / (a! b! ...) from binomials over the running sum, without the large
    // factorials. For 2, 3, 4 that is C(2, 2) * C(5, 3) * C(9, 4) = 1 * 10 * 126 = 1260. The sum
    // must include t before the call.
    auto c = combin_of(s, t);
    if (util::failed(c)) return Value(std::get<1>(c));
    r *= std::get<0>(c);
    if (!std::isfinite(r)) return Value(CellError::Num);
  }
  return fin(Res<double>(r));
}

Value w_roman(Args args, Ctx&) {
  auto x = util::num(args, 0);
  if (util::failed(x)) return Value(std::get<1>(x));
  double form = 0;
  if (args.size() > 1) {
    Value f = args[1].value.scalar();
    // A logical picks an end of the scale, TRUE for form 0 and FALSE for form 4, so it must be
    // caught before the numeric read.
    if (f.is_bool()) {
      form = f.as_bool() ? 0 : 4;
    } else {
      auto fn = util::num(args, 1);
      if (util::failed(fn)) return Value(std::get<1>(fn));
      form = std::trunc(std::get<0>(fn));
    }
  }
  const double n = std::trunc(std::get<0>(x));
  // The form indexes the five-entry limit tables in roman_symbols, so it has to lie in 0 to 4 by
  // now.
  if (!(n >= 0 && n <= 3999) || !(form >= 0 && form <= 4)) return Value(CellError::Value);
  const auto symbols = roman_symbols(static_cast<int>(form));
  int left = static_cast<int>(n);
  std::string out;
  while (left > 0) {
    for (const auto& e : symbols) {
      if (e.value <= left) {
        out += e.text;
        left -= e.value;
        break;
      }
    }
  }
  return util::text_val(std::move(out));
}

Value w_arabic(Args args, Ctx&) {
  auto t = util::text(args, 0);
  if (util::failed(t)) return Value(std::get<1>(t));
  std::string_view s = plv_base::utf8::trim_white_space(std::get<0>(t));
  if (plv_base::utf8::char_count(s) > 255) return Value(CellError::Value);
  bool negative = false;
  if (!s.empty() && s.front() == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  double total = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const int v = roman_value(s[i]);
    if (v == 0) return Value(CellError::Value);
    const int next = i + 1 < s.size() ? roman_value(s[i + 1]) : 0;
    // A symbol counts as negative when the one right after it is larger: XIV is 10 - 1 + 5 = 14.
    // Order is not otherwise checked, so IIX reads as 1 - 1 + 10 = 10.
    total += next > v ? -v : v;
  }
  return fin(Res<double>(negative ? -total : total));
}

Value w_base(Args args, Ctx&) {
  auto x = util::num(args, 0);
  if (util::failed(x)) return Value(std::get<1>(x));
  auto rdx = util::num(args, 1);
  if (util::failed(rdx)) return Value(std::get<1>(rdx));
  auto len = util::opt_num(args, 2, 0);
  if (util::failed(len)) return Value(std::get<1>(len));
  const double n = std::trunc(std::get<0>(x)), r = std::trunc(std::get<0>(rdx));
  if (!(n >= 0 && n < kTwo53) || !(r >= 2 && r <= 36)) return Value(CellError::Num);
  const double g = std::trunc(std::get<0>(len));
  if (!(g >= 0 && g <= 255)) return Value(CellError::Num);
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  auto v = static_cast<std::uint64_t>(n);
  const auto radix = static_cast<std::uint64_t>(r);
  std::string digits;
  // Digits come out lowest first, and the do loop gives 0 its single digit. Padding is appended
  // before the reversal and so ends up in front: 7 in base 2 with length 5 gives 00111. A longer
  // number is not cut.
  do {
    digits.push_back(kDigits[v % radix]);
    v /= radix;
  } while (v != 0);
  while (digits.size() < static_cast<std::size_t>(g)) digits.push_back('0');
  std::reverse(digits.begin(), digits.end());
  return util::text_val(std::move(digits));
}

Value w_decimal(Args args, Ctx&) {
  auto t = util::text(args, 0);
  if (util::failed(t)) return Value(std::get<1>(t));
  auto rdx = util::num(args, 1);
  if (util::failed(rdx)) return Value(std::get<1>(rdx));
  const double r = std::trunc(std::get<0>(rdx));
  if (!(r >= 2 && r <= 36)) return Value(CellError::Num);
  const std::string& text = std::get<0>(t);
  // The length is counted before trimming, so outer blanks count here, unlike in w_arabic.
  if (plv_base::utf8::char_count(text) > 255) return Value(CellError::Num);
  const std::string_view s = plv_base::utf8::trim_white_space(text);
  double value = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'A' && c <= 'Z') {
      d = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'z') {
      d = c - 'a' + 10;
    } else {
      return Value(CellError::Num);
    }
    if (d >= r) return Value(CellError::Num);
    // Each digit shifts the value by one place: FF in base 16 is 15, then 15 * 16 + 15 = 255. A
    // long text may run to infinity, which the limit after the loop turns into #NUM!.
    value = value * r + d;
  }
  if (value >= kTwo53) return Value(CellError::Num);
  return fin(Res<double>(value));
}

}  // namespace detail
}  // namespace cellwright_functions::math
