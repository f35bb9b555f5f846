#include "plv_base/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace plv_base::number_text {
namespace {

template <class F>
Digits digits_of(F x) {
  char sci[48];
  const auto res =
      std::to_chars(sci, sci + sizeof sci, std::fabs(x), std::chars_format::scientific);
  const char* e = std::find(sci, res.ptr, 'e');
  Digits d;
  for (const char* p = sci; p < e; ++p) {
    if (*p != '.') d.digit[d.count++] = *p;
  }
  const char* exp = e + 1;
  if (exp < res.ptr && *exp == '+') ++exp;
  std::from_chars(exp, res.ptr, d.exponent);
  return d;
}

template <class F>
std::string shortest_of(F x) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, res.ptr);
}

template <class F>
std::string positional_of(F x) {
  if (x == 0) return "0";
  const Digits d = digits_of(x);
  std::string out;
  if (std::signbit(x)) out += '-';
  const int point = d.exponent + 1;  // digits before the decimal point
  const std::string_view digits = d.view();
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= d.count) {
    out += digits;
    out.append(static_cast<std::size_t>(point - d.count), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

template <class F>
std::string shortest_with_point_of(F x) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, x);
  std::string out(buf, res.ptr);
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

// Fixed for |x| in [from, 1e16) with ".0" when it has no point, else scientific with the
// exponent letter `e`, its sign only when negative (always with `plus`) and no leading zeros;
// appended to `out`.
void append_fixed_or_exponent(std::string& out, double x, char e, double from = 1e-4,
                              bool plus = false) {
  const double a = std::fabs(x);
  char buf[400];
  if (a == 0 || (a >= from && a < 1e16)) {
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    out.append(buf, r.ptr);
    if (std::find(buf, r.ptr, '.') == r.ptr) out += ".0";
    return;
  }
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t at = sci.find('e');
  out += sci.substr(0, at);
  std::string_view exp = sci.substr(at + 1);
  out += e;
  if (exp.front() == '-' || (plus && exp.front() == '+')) out += exp.front();
  if (exp.front() == '+' || exp.front() == '-') exp.remove_prefix(1);
  while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
  out += exp;
}

std::string fixed_or_exponent(double x, char e, double from = 1e-4, bool plus = false) {
  std::string out;
  append_fixed_or_exponent(out, x, e, from, plus);
  return out;
}

}  // namespace

std::string shortest_with_point(double x) { return shortest_with_point_of(x); }
std::string shortest_with_point(float x) { return shortest_with_point_of(x); }

void append_fixed(std::string& out, double x) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  out.append(buf, r.ptr);
}

std::string fixed(double x) {
  std::string out;
  append_fixed(out, x);
  return out;
}

std::size_t write_places(char* buf, double x, int places) {
  places = std::clamp(places, 0, 9);
  // |x| = m × 2^e with a whole m below 2^53, read off the bits.
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = field == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int e = field == 0 ? -1074 : field - 1075;
  // |x| < 2^(e + 53) and 10^places < 2^(4 × places): the scaled value stays below 2^63
  // when e + 53 + 4 × places ≤ 63; larger ones (and nan, inf) go to the C library.
  if (field == 0x7FF || e + 53 + 4 * places > 63) {
    const int n = std::snprintf(buf, kPlacesRoom, "%.*f", places, x);
    return n < 0 ? 0 : std::min(static_cast<std::size_t>(n), kPlacesRoom - 1);
  }
  __extension__ typedef unsigned __int128 u128;
  static constexpr std::uint64_t kPow10[] = {1,
                                             10,
                                             100,
                                             1000,
                                             10000,
                                             100000,
                                             1000000,
                                             10000000,
                                             100000000,
                                             1000000000,
                                             10000000000,
                                             100000000000,
                                             1000000000000,
                                             10000000000000,
                                             100000000000000,
                                             1000000000000000,
                                             10000000000000000,
                                             100000000000000000,
                                             1000000000000000000,
                                             10000000000000000000u};
  std::uint64_t q = 0;
  if (places <= 3 && e < 0 && e > -64) {
    // m × 10^places < 2^53 × 2^10 fits 64 bits: the common case of a chart's
    // coordinates in points, without 128-bit shifts.
    const std::uint64_t n64 = m * kPow10[places];
    const int shift = -e;
    const std::uint64_t whole = n64 >> shift;
    const std::uint64_t rest = n64 & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    q = whole;
    if (rest > half || (rest == half && (q & 1))) ++q;
  } else if (e >= 0) {
    q = static_cast<std::uint64_t>((static_cast<u128>(m) * kPow10[places]) << e);
  } else if (-e >= 128) {
    q = 0;  // far below half a unit of the last place
  } else {
    const u128 n = static_cast<u128>(m) * kPow10[places];
    const int shift = -e;
    const u128 whole = n >> shift;
    const u128 rest = n - (whole << shift);
    const u128 half = static_cast<u128>(1) << (shift - 1);
    q = static_cast<std::uint64_t>(whole);
    if (rest > half || (rest == half && (q & 1))) ++q;
  }
  // The whole part and the fraction apart; three places (a chart's
  // coordinates) divide by a constant.
  std::uint64_t whole = 0;
  std::uint64_t frac = 0;
  if (places == 3) {
    whole = q / 1000;
    frac = q % 1000;
  } else {
    whole = q / kPow10[places];
    frac = q % kPow10[places];
  }
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char* at = buf;
  if (std::signbit(x)) *at++ = '-';
  // Counted first so the digits go straight to their places, two at a step
  // from the right: no reversed copy.
  int len = 1;
  while (len < 20 && whole >= kPow10[len]) ++len;
  char* p = at + len;
  while (whole >= 100) {
    const auto pair = static_cast<std::size_t>(whole % 100) * 2;
    whole /= 100;
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
  }
  if (whole >= 10) {
    const auto pair = static_cast<std::size_t>(whole) * 2;
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
  } else {
    *--p = static_cast<char>('0' + whole);
  }
  at += len;
  if (places > 0) {
    *at++ = '.';
    for (int i = places - 1; i >= 0; --i) {
      at[i] = static_cast<char>('0' + frac % 10);
      frac /= 10;
    }
    at += places;
  }
  return static_cast<std::size_t>(at - buf);
}

void append_places(std::string& out, double x, int places) {
  char buf[kPlacesRoom];
  out.append(buf, write_places(buf, x, places));
}

std::string places(double x, int n) {
  std::string out;
  append_places(out, x, n);
  return out;
}

std::string rust_debug(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  return fixed_or_exponent(x, 'e');
}

std::string scene(double x) {
  std::string out;
  append_scene(out, x);
  return out;
}

void append_scene(std::string& out, double x) {
  if (!std::isfinite(x)) {
    out += "null";
    return;
  }
  append_fixed_or_exponent(out, x, 'e', 1e-5, true);
}

std::string serde(double x) {
  if (!std::isfinite(x)) return "null";
  if (x == 0) return std::signbit(x) ? "-0.0" : "0.0";
  const Digits d = digits_of(x);
  const std::string_view digits = d.view();
  const int len = d.count;
  const int point = d.exponent + 1;  // digits before the decimal point
  std::string out;
  if (x < 0) out += '-';
  if (len <= point && point <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(point - len), '0');
    out += ".0";
  } else if (0 < point && point <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  } else if (-5 < point && point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    out += digits[0];
    if (len > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(point - 1);
  }
  return out;
}

std::string ooxml(double x) {
  if (!std::isfinite(x)) return "0";
  if (x == std::trunc(x) && std::fabs(x) < 1e15) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(x));
    return std::string(buf, r.ptr);
  }
  return fixed_or_exponent(x, 'E');
}

Digits shortest_digits(double x) { return digits_of(x); }
Digits shortest_digits(float x) { return digits_of(x); }

std::string shortest(double x) { return shortest_of(x); }
std::string shortest(float x) { return shortest_of(x); }

void append_js(std::string& out, double x) {
  if (std::isnan(x)) {
    out += "NaN";
    return;
  }
  if (x == 0) {
    out += '0';
    return;
  }
  if (std::isinf(x)) {
    out += x < 0 ? "-Infinity" : "Infinity";
    return;
  }
  const Digits d = digits_of(x);
  const char* digits = d.digit;
  const int k = d.count;
  // At most 17 digits, 21 places of zeros and a sign: the text fits here,
  // and one append keeps the writer's output growing in few steps.
  char text[64];
  char* w = text;
  if (x < 0) *w++ = '-';
  const int n = d.exponent + 1;  // value = 0.digits × 10^n
  if (k <= n && n <= 21) {
    w = std::copy(digits, digits + k, w);
    w = std::fill_n(w, n - k, '0');
  } else if (0 < n && n <= 21) {
    w = std::copy(digits, digits + n, w);
    *w++ = '.';
    w = std::copy(digits + n, digits + k, w);
  } else if (-6 < n && n <= 0) {
    *w++ = '0';
    *w++ = '.';
    w = std::fill_n(w, -n, '0');
    w = std::copy(digits, digits + k, w);
  } else {
    const int ex = n - 1;
    *w++ = digits[0];
    if (k > 1) {
      *w++ = '.';
      w = std::copy(digits + 1, digits + k, w);
    }
    *w++ = 'e';
    *w++ = ex < 0 ? '-' : '+';
    w = std::to_chars(w, text + sizeof text, ex < 0 ? -ex : ex).ptr;
  }
  out.append(text, w);
}

std::string js(double x) {
  std::string out;
  append_js(out, x);
  return out;
}

std::string positional(double x) { return positional_of(x); }
std::string positional(float x) { return positional_of(x); }

}  // namespace plv_base::number_text
