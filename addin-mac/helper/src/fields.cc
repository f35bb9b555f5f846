/*
 * Turns a text field into a double, or into nothing unless the whole trimmed field is a number
 * under the caller's rules for length, decimal comma and words.
 */
#include "plv_pptx_mac_helper/fields.h"

#include <cstdlib>
#include <limits>
#include <string>
#include "plv_base/ascii.h"

namespace plv_pptx_mac_helper::fields {

std::optional<double> number(std::string_view field, const NumberRules& rules) {
  field = plv_base::ascii::trim_c_space(field);
  if (field.empty() || field.size() > rules.max_length) return std::nullopt;
  std::string text(field);
  if (rules.decimal_comma) {
    for (char& c : text) {
      // "1,5" becomes "1.5"; "1,234,5" becomes "1.234.5", which strtod leaves half read, so the
      // end check refuses it.
      if (c == ',') c = '.';
    }
  }
  if (rules.words) {
    std::string_view body = text;
    const bool negative = body.front() == '-';
    if (body.front() == '+' || body.front() == '-') body.remove_prefix(1);
    if (plv_base::ascii::iequal(body, "inf") || plv_base::ascii::iequal(body, "infinity")) {
      return negative ? -std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::infinity();
    }
    if (plv_base::ascii::iequal(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  }
  bool digit = false;
  // strtod alone would also take hexadecimal and words such as "inf", even with rules.words off;
  // this character check keeps them out.
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (!(c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return v;
}

}  // namespace plv_pptx_mac_helper::fields
