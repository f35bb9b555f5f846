/*
 * Turns doubles into text without depending on the locale, using std::to_chars. number_to_text
 * picks fixed or scientific notation by magnitude, and both paths pass their digits through
 * trim_decimal.
 */
#include "cellwright_core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace cellwright_core::value {

std::string trim_decimal(std::string_view text) {
  // Without a point the zeros are part of the number: "100" stays, while "2.50" becomes "2.5" and
  // "2.00" becomes "2".
  if (text.find('.') == std::string_view::npos) return std::string(text);
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == '0') --end;
  while (end > 0 && text[end - 1] == '.') --end;
  std::string out(text.substr(0, end));
  if (out == "-0") return "0";
  return out;
}

std::string sci_text(unsigned digits, double x) {
  const int q = digits == 0 ? 0 : static_cast<int>(std::min(digits - 1, 1000u));
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  // Mantissa of at most 1002 characters plus the exponent.
  char buf[1100];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, q);
  const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e = text.find('e');
  if (e == std::string_view::npos) return std::string(text);

  std::string out = trim_decimal(text.substr(0, e));
  std::string_view exp_text = text.substr(e + 1);
  bool negative = false;
  if (!exp_text.empty() && (exp_text[0] == '+' || exp_text[0] == '-')) {
    negative = exp_text[0] == '-';
    exp_text.remove_prefix(1);
  }
  int exponent = 0;
  const auto er = std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
  if (er.ec != std::errc() || er.ptr != exp_text.data() + exp_text.size()) {
    exponent = 0;
    negative = false;
  }
  out += 'E';
  out += negative && exponent != 0 ? '-' : '+';
  // The exponent has at least two digits and a sign: 1e-10 gives "1E-10" and 1.5e7 gives
  // "1.5E+07".
  if (exponent < 10) out += '0';
  out += std::to_string(exponent);
  return out;
}

std::string number_to_text(double x) {
  if (x == 0 || !std::isfinite(x)) return "0";
  const double ax = std::fabs(x);
  if (ax >= 1e-9 && ax < 1e15) {
    const int e = static_cast<int>(std::floor(std::log10(ax)));
    // Leaves fifteen significant digits: 123.456 has e = 2, hence 12 decimals. Just below 1e15
    // log10 may round up to 15, and the clamp then turns -1 into 0.
    const int p = std::clamp(14 - e, 0, 30);
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, p);
    return trim_decimal(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
  }
  return sci_text(15, x);
}

}  // namespace cellwright_core::value
