/*
 * Parses texts into numbers and lists and builds the pick list of font sizes. The three number
 * readers accept a text only as a whole: anything left over, or a missing digit, gives no value
 * instead of a partial one. They check the form themselves, since the library conversions behind
 * them accept more or less than is wanted here.
 */
#include "menus/toolbar_actions/module_reading.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <vector>
#include <charconv>
#include <cstdlib>

#include "plv_base/utf8.h"

namespace plv_pptx_ui_model::menus::toolbar_actions::module_reading {

namespace {

// Independent of the locale, and defined for negative char values, which std::isdigit is not.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Value split_parts(std::string_view text) {
  Value parts = Value::array();
  while (true) {
    // Without a further bar, `bar` is npos and substr takes the rest, so the last piece is handled
    // before the loop ends. " a | |b" gives ["a", "b"], an empty text an empty array.
    const std::size_t bar = text.find('|');
    const std::string_view piece = plv_base::utf8::trim_white_space(text.substr(0, bar));
    if (!piece.empty()) parts.push_back(Value(piece));
    if (bar == std::string_view::npos) break;
    text.remove_prefix(bar + 1);
  }
  return parts;
}

std::optional<double> decimal_number(std::string_view s) {
  // Sign, digits with at most one ".", at least one digit, then an optional
  // exponent with digits: checked here so that strtod reads nothing else
  // ("inf", hexadecimal, white space).
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  }
  // "5." and ".5" pass, a lone "." or sign does not.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exp;
    if (exp == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  // strtod needs a terminating zero, which a string_view does not promise.
  const std::string copy(s);
  return std::strtod(copy.c_str(), nullptr);
}

std::optional<std::int64_t> decimal_integer(std::string_view s) {
  // One optional sign, then digits only ("+-3" and "-" are no numbers).
  std::string_view body = s;
  // from_chars reads a minus but no plus, so a plus is taken off here. For "+-3" the rest is "-3",
  // and as `s` does not begin with a minus, the digit check below refuses it.
  if (!body.empty() && body.front() == '+') body.remove_prefix(1);
  const std::string_view digits = !s.empty() && s.front() == '-' ? body.substr(1) : body;
  if (digits.empty() || !is_digit(digits.front())) return std::nullopt;
  std::int64_t out = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), out);
  // Also refuses values outside 64 bits, which from_chars reports as an error.
  if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
  return out;
}

std::optional<std::uint64_t> decimal_unsigned(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  // Refuses "-1" and a second plus as well as an empty text.
  if (s.empty() || !is_digit(s.front())) return std::nullopt;
  std::uint64_t out = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions::module_reading

namespace plv_pptx_ui_model::menus::toolbar_actions {

std::pair<Options, std::optional<std::size_t>> font_size_choice(double current, double low,
                                                                double high) {
  static constexpr double kUsual[] = {6,  7,  8,  9,  10, 11, 12, 14, 16, 18, 20, 24, 28,
                                      32, 36, 40, 44, 48, 54, 60, 66, 72, 80, 88, 96};
  std::vector<double> sizes;
  for (const double s : kUsual)
    if (s >= low && s <= high) sizes.push_back(s);
  // A current size outside the range is not added, and no entry is then marked as current.
  if (std::isfinite(current) && current >= low && current <= high &&
      std::find(sizes.begin(), sizes.end(), current) == sizes.end())
    sizes.insert(std::lower_bound(sizes.begin(), sizes.end(), current), current);
  Options options;
  std::optional<std::size_t> at;
  for (const double s : sizes) {
    // Exact comparison suffices, as the current size was either found equal or inserted itself.
    // For 10.5 between 8 and 12 the list is 8, 9, 10, 10.5, 11, 12 and the index 3.
    if (s == current) at = options.size();
    options.push_back(Option{module_reading::shortest(s), Value(s)});
  }
  return {std::move(options), at};
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions
