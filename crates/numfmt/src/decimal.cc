/*
 * Reduces a double to at most 15 significant decimal digits plus a power-of-ten exponent, then
 * lays those digits out as fixed or General-style text. decimal_digits does the first step, and
 * fixed_from_digits does the second for both fixed and format_general_fit. The digit steps work on
 * positive magnitudes, so format_general_fit takes the sign off first and writes it back itself.
 */
#include "cellwright_numfmt/decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cellwright_numfmt::decimal {

namespace {

// Any finite double has at most 767 significant digits in its exact decimal
// expansion; beyond this many every digit is zero.
constexpr unsigned kMaxExactDigits = 800;
// The smallest double is near 4.9e-324, so its 15th digit sits around decimal 338. At 400 places
// every digit is covered, and further places are plain zeros.
constexpr std::uint32_t kMaxFixedDecimals = 400;
constexpr std::uint32_t kMaxZeroDecimals = 1600;

bool positive_finite(double x) { return std::isfinite(x) && x > 0; }

std::string strip_trailing_zeros(std::string s) {
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

}  // namespace

// Drops the sign. The exponent belongs to the first digit: 1234.5 with n = 3 gives 1, 2, 3 and
// exponent 3.
SignificantDigits significant_digits(unsigned n, double x) {
  SignificantDigits out;
  if (n == 0) return out;
  if (!std::isfinite(x) || x == 0) {
    out.digits.assign(n, 0);
    return out;
  }
  const unsigned asked = std::min(n, kMaxExactDigits);
  // "%.*e" gives the correctly rounded digits of the exact binary value.
  std::vector<char> buf(asked + 32);
  const int len =
      std::snprintf(buf.data(), buf.size(), "%.*e", static_cast<int>(asked - 1), std::fabs(x));
  out.digits.reserve(n);
  int at = 0;
  // Stopping at the 'e' keeps the exponent's digits out of the list; the digit test skips the
  // decimal point.
  for (; at < len && buf[at] != 'e'; ++at) {
    if (buf[at] >= '0' && buf[at] <= '9')
      out.digits.push_back(static_cast<std::uint8_t>(buf[at] - '0'));
  }
  if (at < len)
    out.exponent = static_cast<std::int32_t>(std::strtol(buf.data() + at + 1, nullptr, 10));
  out.digits.resize(n, 0);
  return out;
}

// Rounds to 15 digits with exact halves going down: 100000000000000.5 becomes 100000000000000.
// Sixteen rounded digits settle the direction unless the last one is 5.
Digits decimal_digits(double x) {
  Digits out;
  if (!positive_finite(x)) return out;
  const SignificantDigits d16 = significant_digits(16, x);
  auto take15 = [&](const SignificantDigits& d) {
    std::copy_n(d.digits.begin(), 15, out.d.begin());
    out.e = d.exponent;
  };
  const std::uint8_t sixteenth = d16.digits[15];
  if (sixteenth <= 4) {
    take15(d16);
    return out;
  }
  if (sixteenth >= 6) {
    take15(d16);
    // Carries through trailing nines. Fifteen nines become 1 followed by zeros with the exponent
    // one higher, as for 0.9999999999999998.
    int k = 14;
    while (k >= 0 && out.d[k] == 9) out.d[k--] = 0;
    if (k >= 0) {
      ++out.d[k];
    } else {
      out.d.fill(0);
      out.d[0] = 1;
      ++out.e;
    }
    return out;
  }
  // The 16th digit is 5: an exact tie keeps the lower value.
  auto is_tie = [](const SignificantDigits& d) {
    if (d.digits[15] != 5) return false;
    return std::all_of(d.digits.begin() + 16, d.digits.end(),
                       [](std::uint8_t v) { return v == 0; });
  };
  // The 30-digit test rejects most values cheaply, but it is itself rounded, so the full expansion
  // has to confirm a tie.
  if (is_tie(significant_digits(30, x)) && is_tie(significant_digits(kMaxExactDigits, x))) {
    take15(d16);
    return out;
  }
  // Rounds again from the exact value, because the 16-digit form may show 5 for something slightly
  // below the half.
  take15(significant_digits(15, x));
  return out;
}

// The exponent is a separate argument so that callers can shift the point. i indexes the last
// digit kept: 12.345 has exponent 1, so two decimals give i = 3, keep 1234, and the next digit 5
// rounds it to 12.35.
FixedText fixed_from_digits(const Digits& digits, std::int32_t exponent, std::uint32_t decimals) {
  const std::int64_t m = std::min(decimals, kMaxFixedDecimals);
  const std::int64_t i = m + static_cast<std::int64_t>(exponent);
  std::string kept;
  if (i >= 0) {
    if (i < 14) {
      for (std::int64_t k = 0; k <= i; ++k) kept.push_back(static_cast<char>('0' + digits.d[k]));
      if (digits.d[i + 1] >= 5) {
        std::int64_t k = i;
        while (k >= 0 && kept[k] == '9') kept[k--] = '0';
        if (k >= 0) {
          ++kept[k];
        } else {
          kept.insert(kept.begin(), '1');
        }
      }
    } else {
      for (std::uint8_t d : digits.d) kept.push_back(static_cast<char>('0' + d));
      kept.append(static_cast<std::size_t>(i - 14), '0');
    }
  } else if (i == -1) {
    // The first digit lies just past the last place, so it can only round up to one unit: 0.007 at
    // two decimals gives 0.01.
    if (digits.d[0] >= 5) kept = "1";
  }
  const std::size_t first = kept.find_first_not_of('0');
  kept = first == std::string::npos ? std::string() : kept.substr(first);
  const std::int64_t n = static_cast<std::int64_t>(kept.size());
  FixedText out;
  if (n > m) {
    out.int_digits = kept.substr(0, static_cast<std::size_t>(n - m));
    out.frac_digits = kept.substr(static_cast<std::size_t>(n - m));
  } else {
    out.frac_digits.assign(static_cast<std::size_t>(m - n), '0');
    out.frac_digits += kept;
  }
  if (decimals > kMaxFixedDecimals) out.frac_digits.append(decimals - kMaxFixedDecimals, '0');
  return out;
}

FixedText fixed(std::uint32_t decimals, double x) {
  if (!positive_finite(x)) {
    FixedText out;
    out.frac_digits.assign(std::min(decimals, kMaxZeroDecimals), '0');
    return out;
  }
  const Digits d = decimal_digits(x);
  return fixed_from_digits(d, d.e, decimals);
}

std::optional<std::string> format_general_fit(std::uint32_t width, double x) {
  if (!std::isfinite(x)) return std::nullopt;
  if (x == 0) {
    if (width > 0) return std::string("0");
    return std::nullopt;
  }
  const bool negative = x < 0;
  const Digits digits = decimal_digits(std::fabs(x));
  const std::int32_t e = digits.e;
  const std::string sign = negative ? "-" : "";

  if (e >= -4) {
    const std::int64_t b = std::max<std::int64_t>(e, 0) + (negative ? 1 : 0);
    if (b < width) {
      // Leaves room for the first integer digit and the point. For 123456.789123 in width 11, b is
      // 5 and k is 4, giving 123456.7891.
      std::int64_t k = static_cast<std::int64_t>(width) - b - 2;
      if (k < 0) k = 0;
      for (; k >= 0; --k) {
        const FixedText f = fixed_from_digits(digits, e, static_cast<std::uint32_t>(k));
        const std::string frac = strip_trailing_zeros(f.frac_digits);
        // A non-zero value that would show as 0 goes to scientific form instead: 0.0001 in width 5
        // becomes 1E-04.
        if (f.int_digits.empty() && frac.empty()) break;
        std::string text = sign + (f.int_digits.empty() ? "0" : f.int_digits);
        if (!frac.empty()) text += "." + frac;
        if (text.size() <= width) return text;
      }
    }
  }

  for (std::int64_t k = std::min<std::uint32_t>(width, 14); k >= 0; --k) {
    FixedText f = fixed_from_digits(digits, 0, static_cast<std::uint32_t>(k));
    std::int32_t shown_e = e;
    // Rounding took the mantissa to 10, as 9.9996 does at three decimals, so it is laid out again
    // one place lower and the exponent goes up by one.
    if (f.int_digits.size() == 2) {
      f = fixed_from_digits(digits, -1, static_cast<std::uint32_t>(k));
      shown_e = e + 1;
    }
    const std::string frac = strip_trailing_zeros(f.frac_digits);
    std::string text = sign + (f.int_digits.empty() ? "0" : f.int_digits);
    if (!frac.empty()) text += "." + frac;
    text += shown_e >= 0 ? "E+" : "E-";
    const std::string mag =
        std::to_string(shown_e >= 0 ? shown_e : -static_cast<std::int64_t>(shown_e));
    if (mag.size() < 2) text += "0";
    text += mag;
    if (text.size() <= width) return text;
  }
  return std::nullopt;
}

}  // namespace cellwright_numfmt::decimal
