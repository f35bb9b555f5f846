#include "plv_base/number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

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
// written at `out`, which has room for kSceneRoom bytes (the text is at most 25 for a
// `from` of at least 1e-5); returns its length.
std::size_t write_fixed_or_exponent(char* out, double x, char e, double from = 1e-4,
                                    bool plus = false) {
  const double a = std::fabs(x);
  char buf[64];
  if (a == 0 || (a >= from && a < 1e16)) {
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    auto n = static_cast<std::size_t>(r.ptr - buf);
    const bool point = std::find(buf, r.ptr, '.') != r.ptr;
    std::memcpy(out, buf, n);
    if (!point) {
      std::memcpy(out + n, ".0", 2);
      n += 2;
    }
    return n;
  }
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  // A scientific text always has its exponent letter.
  const char* letter = std::find(buf, r.ptr, 'e');
  char* w = std::copy(static_cast<const char*>(buf), letter, out);
  std::string_view exp(letter + 1, static_cast<std::size_t>(r.ptr - letter - 1));
  *w++ = e;
  if (exp.front() == '-' || (plus && exp.front() == '+')) *w++ = exp.front();
  if (exp.front() == '+' || exp.front() == '-') exp.remove_prefix(1);
  while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
  w = std::copy(exp.begin(), exp.end(), w);
  return static_cast<std::size_t>(w - out);
}

std::string fixed_or_exponent(double x, char e, double from = 1e-4, bool plus = false) {
  char buf[kSceneRoom];
  return std::string(buf, write_fixed_or_exponent(buf, x, e, from, plus));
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

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The `len` decimal digits of `v` (zero-padded on the left) at `at`, two at
// a step from the right.
void put_digits(char* at, std::uint64_t v, int len) {
  char* p = at + len;
  while (p - at >= 2) {
    const auto pair = static_cast<std::size_t>(v % 100) * 2;
    v /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (p > at) *--p = static_cast<char>('0' + v % 10);
}

int digit_count(std::uint64_t v) {
  int n = 1;
  while (v >= 10) {
    v /= 10;
    ++n;
  }
  return n;
}

constexpr double kPow10Exact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                                  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// The scene text of a finite |x| from 1e-5 up to 2^49, when a decimal of at
// most 15 significant digits reads back as x: what the shortest round trip
// writes, found with one multiplication and one division instead of the
// general digit search. With |x| · 10^k below 2^49, the half-unit around x
// is narrower than 10^-k, so at most one k-place decimal reads back as x,
// and the rounded product is that one when it exists; the correctly
// rounded quotient q / 10^k equals x exactly when the decimal q · 10^-k
// reads back as x. A shorter decimal is the same number with trailing
// zeros, so stripping them gives the fewest digits. Returns the length
// written, or 0 when the general search must decide.
std::size_t write_scene_short(char* buf, double x) {
  const double a = std::fabs(x);
  if (!(a >= 1e-5 && a < 562949953421312.0)) return 0;  // 2^49
  const int e2 = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7FF) - 1023;
  // a < 2^(e2 + 1), so a · 10^k < 2^49 for k ≤ (48 - e2) · log10(2);
  // 1233 / 4096 lies just below log10(2).
  const int k = std::min(19, ((48 - e2) * 1233) >> 12);
  const double scaled = a * kPow10Exact[k];
  const auto q = static_cast<std::uint64_t>(scaled + 0.5);
  if (static_cast<double>(q) / kPow10Exact[k] != a) return 0;
  std::uint64_t whole = q;
  std::uint64_t frac = 0;
  int places = 0;
  if (k > 0) {
    const auto p10 = static_cast<std::uint64_t>(kPow10Exact[k]);
    whole = q / p10;
    frac = q % p10;
    places = k;
    while (places > 0 && frac % 10 == 0) {
      frac /= 10;
      --places;
    }
  }
  char* at = buf;
  if (std::signbit(x)) *at++ = '-';
  const int len = digit_count(whole);
  put_digits(at, whole, len);
  at += len;
  *at++ = '.';
  if (places == 0) {
    *at++ = '0';
  } else {
    put_digits(at, frac, places);
    at += places;
  }
  return static_cast<std::size_t>(at - buf);
}

}  // namespace

std::size_t write_scene(char* buf, double x) {
  if (!std::isfinite(x)) {
    std::memcpy(buf, "null", 4);
    return 4;
  }
  if (x == 0) {
    if (std::signbit(x)) {
      std::memcpy(buf, "-0.0", 4);
      return 4;
    }
    std::memcpy(buf, "0.0", 3);
    return 3;
  }
  if (const std::size_t n = write_scene_short(buf, x)) return n;
  return write_fixed_or_exponent(buf, x, 'e', 1e-5, true);
}

void append_scene(std::string& out, double x) {
  char buf[kSceneRoom];
  out.append(buf, write_scene(buf, x));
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
