/*
 * Reads the longest number at the start of a text and ignores what follows, as JavaScript's
 * parseFloat does: "12px" gives 12 and a text without a leading number gives NaN.
 */
#include "plv_pptx_ui_model/menus/parse_float.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "menus/js_space.h"

namespace plv_pptx_ui_model::menus {

namespace {

bool digit_at(std::string_view s, std::size_t i) {
  return i < s.size() && s[i] >= '0' && s[i] <= '9';
}

}  // namespace

double parse_float(std::string_view text) {
  const std::string_view s = skip_number_lead_space(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (s.substr(i, 8) == "Infinity") return negative ? -INFINITY : INFINITY;
  const std::size_t start = i;
  std::size_t digits = 0;
  while (digit_at(s, i)) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (digit_at(s, i)) ++i, ++digits;
  }
  // Digits on either side of the point are enough, so ".5" and "5." are numbers and "." is not.
  if (digits == 0) return NAN;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t e = i + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    // An exponent counts only with a digit in it; for "2em" or "2e+" i stays before the 'e' and
    // the result is 2.
    if (digit_at(s, e)) {
      while (digit_at(s, e)) ++e;
      i = e;
    }
  }
  // The prefix is checked, so strtod reads exactly it, correctly rounded.
  const std::string number(s.substr(start, i - start));
  const double v = std::strtod(number.c_str(), nullptr);
  return negative ? -v : v;
}

}  // namespace plv_pptx_ui_model::menus
