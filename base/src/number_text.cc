#include "plv_base/number_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace plv_base::number_text {
namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The `len` decimal digits of `v` below 10^8 (zero-padded on the left) at
// `at`, two at a step from the right.
void put_digits8(char* at, std::uint32_t v, int len) {
  if (len == 8) {
    // Four pairs from two halves worked out side by side, not one chain of
    // four divisions: the low eight digits of every long number.
    const std::uint32_t high = v / 10000, low = v % 10000;
    std::memcpy(at, kDigitPairs + 2 * (high / 100), 2);
    std::memcpy(at + 2, kDigitPairs + 2 * (high % 100), 2);
    std::memcpy(at + 4, kDigitPairs + 2 * (low / 100), 2);
    std::memcpy(at + 6, kDigitPairs + 2 * (low % 100), 2);
    return;
  }
  char* p = at + len;
  while (p - at >= 2) {
    const auto pair = static_cast<std::size_t>(v % 100) * 2;
    v /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (p > at) *--p = static_cast<char>('0' + v % 10);
}

// The `len` decimal digits of `v` (zero-padded on the left) at `at`: the
// low eight and the rest worked out side by side, so a 17-digit number is
// not one long chain of divisions.
void put_digits(char* at, std::uint64_t v, int len) {
  if (len <= 8) {
    put_digits8(at, static_cast<std::uint32_t>(v), len);
    return;
  }
  const std::uint64_t high = v / 100000000;
  put_digits8(at + len - 8, static_cast<std::uint32_t>(v % 100000000), 8);
  if (len <= 16) {
    put_digits8(at, static_cast<std::uint32_t>(high), len - 8);
    return;
  }
  put_digits8(at + len - 16, static_cast<std::uint32_t>(high % 100000000), 8);
  put_digits8(at, static_cast<std::uint32_t>(high / 100000000), len - 16);
}

constexpr std::uint64_t kPow10Whole[] = {1u,
                                         10u,
                                         100u,
                                         1000u,
                                         10000u,
                                         100000u,
                                         1000000u,
                                         10000000u,
                                         100000000u,
                                         1000000000u,
                                         10000000000u,
                                         100000000000u,
                                         1000000000000u,
                                         10000000000000u,
                                         100000000000000u,
                                         1000000000000000u,
                                         10000000000000000u,
                                         100000000000000000u,
                                         1000000000000000000u,
                                         10000000000000000000u};

int digit_count(std::uint64_t v) {
  // From the bit length: floor(bits · log10(2)) or one more.
  const int bits = 64 - std::countl_zero(v | 1);
  const int n = (bits * 1233) >> 12;
  return v == 0 ? 1 : n + (n < 20 && v >= kPow10Whole[n] ? 1 : 0);
}

// q split at `places` decimal places: q / 10^places and q % 10^places, by
// a divisor fixed at compile time for each count (a multiplication, not a
// division instruction), picked from a table.
struct Split {
  std::uint64_t whole;
  std::uint64_t frac;
};
template <std::size_t P>
Split split_at(std::uint64_t q) {
  return {q / kPow10Whole[P], q % kPow10Whole[P]};
}
template <std::size_t... P>
constexpr std::array<Split (*)(std::uint64_t), sizeof...(P)> split_table(
    std::index_sequence<P...>) {
  return {&split_at<P>...};
}
constexpr auto kSplits = split_table(std::make_index_sequence<20>{});

// The digits of `whole`, a point and the `places` digits of `frac`
// (zero-padded) at `at`, each straight to its place; returns the end.
char* put_point(char* at, std::uint64_t whole, std::uint64_t frac, int places) {
  const int len = digit_count(whole);
  put_digits(at, whole, len);
  at += len;
  *at++ = '.';
  put_digits(at, frac, places);
  return at + places;
}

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
    const bool point = std::find(buf, r.ptr, '.') != r.ptr;
    auto n = static_cast<std::size_t>(std::copy(buf, r.ptr, out) - out);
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
  std::uint64_t q = 0;
  if (e < 0 && e > -64) {
    // x × 10^places = n / 2^shift with a shift below 64: the common case of
    // a chart's coordinates and sizes in points. The whole part is the
    // product's two 64-bit halves joined at the shift (it is below 2^63, as
    // checked above) and the rest lies in the low half, so no 128-bit shift
    // is made.
    const u128 n = static_cast<u128>(m) * kPow10Whole[places];
    const auto low = static_cast<std::uint64_t>(n);
    const auto high = static_cast<std::uint64_t>(n >> 64);
    const int shift = -e;
    const std::uint64_t whole = (low >> shift) | (high << (64 - shift));
    const std::uint64_t rest = low & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    q = whole;
    if (rest > half || (rest == half && (q & 1))) ++q;
  } else if (e >= 0) {
    q = static_cast<std::uint64_t>((static_cast<u128>(m) * kPow10Whole[places]) << e);
  } else if (-e >= 128) {
    q = 0;  // far below half a unit of the last place
  } else {
    const u128 n = static_cast<u128>(m) * kPow10Whole[places];
    const int shift = -e;
    const u128 whole = n >> shift;
    const u128 rest = n - (whole << shift);
    const u128 half = static_cast<u128>(1) << (shift - 1);
    q = static_cast<std::uint64_t>(whole);
    if (rest > half || (rest == half && (q & 1))) ++q;
  }
  // The whole part and the fraction apart, by a divisor fixed for each
  // count of places; three and four (a chart's coordinates and sizes)
  // without the table's indirect call.
  const Split parts = places == 3   ? split_at<3>(q)
                      : places == 4 ? split_at<4>(q)
                                    : kSplits[static_cast<std::size_t>(places)](q);
  std::uint64_t whole = parts.whole;
  const std::uint64_t frac = parts.frac;
  char* at = buf;
  if (std::signbit(x)) *at++ = '-';
  // Counted first so the digits go straight to their places, two at a step
  // from the right: no reversed copy.
  const int len = digit_count(whole);
  char* p = at + len;
  while (whole >= 100) {
    const auto pair = static_cast<std::size_t>(whole % 100) * 2;
    whole /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (whole >= 10) {
    const auto pair = static_cast<std::size_t>(whole) * 2;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  } else {
    *--p = static_cast<char>('0' + whole);
  }
  at += len;
  if (places > 0) {
    *at++ = '.';
    // Three and four places (coordinates, sizes) as a digit and a pair or
    // as two pairs, without a loop.
    const auto f = static_cast<std::uint32_t>(frac);  // below 10^9
    if (places == 3) {
      at[0] = static_cast<char>('0' + f / 100);
      std::memcpy(at + 1, kDigitPairs + 2 * (f % 100), 2);
    } else if (places == 4) {
      std::memcpy(at, kDigitPairs + 2 * (f / 100), 2);
      std::memcpy(at + 2, kDigitPairs + 2 * (f % 100), 2);
    } else {
      put_digits8(at, f, places);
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

// `c` · 10^-places (places up to 22) as a scene number after the sign of
// x: "12.0" for a whole number, trailing zeros of the fraction left out.
// Returns the end.
char* put_scaled(char* at, bool negative, std::uint64_t c, int places) {
  Split parts{c, 0};
  if (places >= static_cast<int>(kSplits.size())) {
    parts = {0, c};  // c < 2^64 < 10^places
  } else if (places > 0) {
    parts = kSplits[static_cast<std::size_t>(places)](c);
  }
  // The fraction's trailing zeros left out eight, four, two and one at a
  // time: a short decimal such as 12.5 comes with a dozen or more of them.
  // Below eight there are at most seven, which the last three steps take.
  if (parts.frac == 0) {
    places = 0;
  } else {
    while (places >= 8 && parts.frac % 100000000 == 0) {
      parts.frac /= 100000000;
      places -= 8;
    }
    if (places >= 4 && parts.frac % 10000 == 0) {
      parts.frac /= 10000;
      places -= 4;
    }
    if (places >= 2 && parts.frac % 100 == 0) {
      parts.frac /= 100;
      places -= 2;
    }
    if (places >= 1 && parts.frac % 10 == 0) {
      parts.frac /= 10;
      places -= 1;
    }
  }
  if (negative) *at++ = '-';
  if (places == 0) {
    const int len = digit_count(parts.whole);
    put_digits(at, parts.whole, len);
    at += len;
    *at++ = '.';
    *at++ = '0';
    return at;
  }
  return put_point(at, parts.whole, parts.frac, places);
}

// Of x · 10^K = f + rest / one, with the edges of the half-unit around x
// `below_gap` under and `above_gap` over it (in units of 1 / one, the edges
// themselves inside when `edges_in`): whether a K-place decimal reads back
// as x, and then the one the library's search picks (the nearer of two, a
// tie to the even one) in `c`.
template <typename U>
bool decide(U one, U f, U rest, U below_gap, U above_gap, bool edges_in, std::uint64_t& c) {
  const bool below = edges_in ? rest <= below_gap : rest < below_gap;
  const bool above = edges_in ? one - rest <= above_gap : one - rest < above_gap;
  if (!below && !above) return false;
  U pick = below ? f : f + 1;
  if (below && above) {
    const U half = one >> 1;
    if (rest > half || (rest == half && (f & 1))) pick = f + 1;
  }
  c = static_cast<std::uint64_t>(pick);
  return true;
}

// The shortest round trip of a finite |x| from 1e-5 below 2^49, whose
// decimals at `k` places are at least 10^-k apart while no more than a
// unit of the last place of x (|x| · 10^k below 2^49), and which needs at
// most `k` + 3 places (x · 10^k is at least about 2^44, so k + 3 places
// give 17 significant digits, always enough). For each place count K from
// k, x · 10^K and the edges of the half-unit around x scaled alike are exact
// fractions over a power of two (10^K = 5^K · 2^K, and 5^22 · 2^55 fits 128
// bits), so the two K-place decimals on either side of x are tested against
// the edges exactly, with no division and no rounding. At k places at most
// one decimal lies inside, and every shorter decimal that reads back as x is
// that one with trailing zeros: dropping them gives the fewest digits. Past
// k, the first K with a decimal inside is the fewest digits, and of two
// inside the nearer wins, a tie going to the even one, as the library's
// search decides. Returns the length written, or 0 when none is found.
std::size_t write_scene_exact(char* buf, double x, int k) {
  __extension__ typedef unsigned __int128 u128;
  const auto bits = std::bit_cast<std::uint64_t>(std::fabs(x));
  const int field = static_cast<int>(bits >> 52);
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int e = field - 1075;  // |x| = m · 2^e
  // In quarter units of 2^e: x is 4m, the edges 4m - 2 (4m - 1 at a power
  // of two, where the gap below halves) and 4m + 2; a decimal exactly on an
  // edge reads back as x when m is even.
  const std::uint64_t lo4 = 4 * m - (m == (std::uint64_t{1} << 52) && field > 1 ? 1 : 2);
  const bool edges_in = (m & 1) == 0;
  static constexpr std::uint64_t kPow5[] = {1,
                                            5,
                                            25,
                                            125,
                                            625,
                                            3125,
                                            15625,
                                            78125,
                                            390625,
                                            1953125,
                                            9765625,
                                            48828125,
                                            244140625,
                                            1220703125,
                                            6103515625,
                                            30517578125,
                                            152587890625,
                                            762939453125,
                                            3814697265625,
                                            19073486328125,
                                            95367431640625,
                                            476837158203125,
                                            2384185791015625};
  // How far the edges lie below and above x, in quarters.
  const std::uint64_t gap_below = 4 * m - lo4;
  const std::uint64_t gap_above = 2;
  for (int places = k; places <= k + 3 && places <= 22; ++places) {
    const int up = e - 2 + places;
    const u128 nx = static_cast<u128>(4 * m) * kPow5[places];
    if (up >= 0) {
      // x · 10^places is a whole number: itself the decimal.
      return static_cast<std::size_t>(
          put_scaled(buf, std::signbit(x), static_cast<std::uint64_t>(nx << up), places) - buf);
    }
    // x · 10^places = nx / 2^shift: the whole number below it and what is
    // left, and the gaps to the edges, in units of 2^-shift. A chart's
    // coordinates mostly shift by less than 64, and then all of it but the
    // product fits 64 bits: the whole number is below 2^59 (x · 10^k is
    // below 2^49, and places stay within k + 3) and the gaps below 2^53.
    const int shift = -up;
    std::uint64_t c = 0;
    const bool found =
        shift < 64 ? decide<std::uint64_t>(
                         std::uint64_t{1} << shift,
                         (static_cast<std::uint64_t>(nx) >> shift) |
                             (static_cast<std::uint64_t>(nx >> 64) << (64 - shift)),
                         static_cast<std::uint64_t>(nx) & ((std::uint64_t{1} << shift) - 1),
                         gap_below * kPow5[places], gap_above * kPow5[places], edges_in, c)
                   : decide<u128>(static_cast<u128>(1) << shift, nx >> shift,
                                  nx & ((static_cast<u128>(1) << shift) - 1),
                                  static_cast<u128>(gap_below) * kPow5[places],
                                  static_cast<u128>(gap_above) * kPow5[places], edges_in, c);
    if (found) return static_cast<std::size_t>(put_scaled(buf, std::signbit(x), c, places) - buf);
  }
  return 0;
}

// The scene text of a finite |x| from 1e-5 below 2^49, or 0 when the
// general search must decide.
std::size_t write_scene_short(char* buf, double x) {
  const double a = std::fabs(x);
  if (!(a >= 1e-5 && a < 562949953421312.0)) return 0;  // 2^49
  const int e2 = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7FF) - 1023;
  // a < 2^(e2 + 1), so a · 10^k < 2^49 for k ≤ (48 - e2) · log10(2);
  // 1233 / 4096 lies just below log10(2).
  return write_scene_exact(buf, x, std::min(19, ((48 - e2) * 1233) >> 12));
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

std::size_t write_ooxml(char* buf, double x) {
  if (!std::isfinite(x)) {
    *buf = '0';
    return 1;
  }
  if (x == std::trunc(x) && std::fabs(x) < 1e15)
    return static_cast<std::size_t>(
        std::to_chars(buf, buf + kSceneRoom, static_cast<long long>(x)).ptr - buf);
  // What is left of the fixed range is never whole below 2^49, so the point the fixed form
  // writes is there already: the scene's exact road gives the same text, without the
  // library's digit search (a chart cache writes 100,000 of these).
  if (std::fabs(x) >= 1e-4)
    if (const std::size_t n = write_scene_short(buf, x)) return n;
  return write_fixed_or_exponent(buf, x, 'E');
}

void append_ooxml(std::string& out, double x) {
  char buf[kSceneRoom];
  out.append(buf, write_ooxml(buf, x));
}

std::string ooxml(double x) {
  std::string out;
  append_ooxml(out, x);
  return out;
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
