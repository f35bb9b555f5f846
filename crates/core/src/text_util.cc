/*
 * Reads a whole string as a double or a signed 64-bit integer, giving nullopt when any character
 * is left over. The double reader checks the grammar itself before calling std::from_chars, and it
 * settles out-of-range results as infinity or zero instead of failing. The integer reader refuses
 * values that do not fit.
 */
#include "cellwright_core/text_util.h"

#include "plv_base/ascii.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace cellwright_core::text {

std::optional<double> read_decimal(std::string_view s) {
  bool negative = false;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const std::string_view body = s.substr(i);
  if (plv_base::ascii::iequal(body, "inf") || plv_base::ascii::iequal(body, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  if (plv_base::ascii::iequal(body, "nan")) return std::numeric_limits<double>::quiet_NaN();

  // Grammar: (digits | digits "." digits? | "." digits) (e sign? digits)?
  std::size_t int_digits = 0;
  std::size_t frac_digits = 0;
  std::size_t p = 0;
  while (p < body.size() && plv_base::ascii::is_digit(body[p])) ++p, ++int_digits;
  if (p < body.size() && body[p] == '.') {
    ++p;
    while (p < body.size() && plv_base::ascii::is_digit(body[p])) ++p, ++frac_digits;
  }
  // A mantissa needs at least one digit on either side of the point, so "." and "e5" fail here.
  if (int_digits + frac_digits == 0) return std::nullopt;
  const std::size_t mantissa_end = p;
  long long exponent = 0;
  if (p < body.size() && (body[p] == 'e' || body[p] == 'E')) {
    ++p;
    bool exp_negative = false;
    if (p < body.size() && (body[p] == '+' || body[p] == '-')) {
      exp_negative = body[p] == '-';
      ++p;
    }
    std::size_t exp_digits = 0;
    while (p < body.size() && plv_base::ascii::is_digit(body[p])) {
      // Once the exponent reaches 1000000000 further digits are consumed but not added, which
      // prevents overflow and still leaves the sign of the magnitude clear.
      if (exponent < 1000000000) exponent = exponent * 10 + (body[p] - '0');
      ++p;
      ++exp_digits;
    }
    if (exp_digits == 0) return std::nullopt;
    if (exp_negative) exponent = -exponent;
  }
  if (p != body.size()) return std::nullopt;

  double value = 0;
  const auto res =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Decide between overflow and underflow from the decimal magnitude of the
    // first significant digit.
    long long magnitude = 0;
    bool found = false;
    // Power of ten of the first digit. For "0.001e-400" it starts at 0, drops to -3 at the digit
    // 1, and with the exponent gives -403, hence zero.
    long long position = static_cast<long long>(int_digits) - 1;
    for (std::size_t k = 0; k < mantissa_end; ++k) {
      if (body[k] == '.') continue;
      if (body[k] != '0') {
        magnitude = position;
        found = true;
        break;
      }
      --position;
    }
    if (!found) {
      value = 0;
    } else {
      magnitude += exponent;
      value = magnitude >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
  } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  // The sign is applied last because only the unsigned body was converted; "-0" therefore yields
  // negative zero.
  return negative ? -value : value;
}

std::optional<std::int64_t> read_i64(std::string_view s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  if (i == s.size()) return std::nullopt;
  // Accumulate negatively so that the most negative value is reachable.
  std::int64_t acc = 0;
  for (; i < s.size(); ++i) {
    if (!plv_base::ascii::is_digit(s[i])) return std::nullopt;
    const int d = s[i] - '0';
    // Division truncates toward zero, which makes this bound exact. With acc at
    // -922337203685477580, a digit 8 passes and reaches the minimum, while 9 is refused.
    if (acc < (std::numeric_limits<std::int64_t>::min() + d) / 10) return std::nullopt;
    acc = acc * 10 - d;
  }
  if (!negative) {
    // The minimum has no positive counterpart, so negating it would overflow.
    if (acc == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
    return -acc;
  }
  return acc;
}

}  // namespace cellwright_core::text
