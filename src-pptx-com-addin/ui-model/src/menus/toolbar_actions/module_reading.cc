#include "menus/toolbar_actions/module_reading.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "plv_base/utf8.h"

namespace plv_pptx_ui_model::menus::toolbar_actions::module_reading {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Value split_parts(std::string_view text) {
  Value parts = Value::array();
  while (true) {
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
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exp;
    if (exp == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  const std::string copy(s);
  return std::strtod(copy.c_str(), nullptr);
}

std::optional<std::int64_t> decimal_integer(std::string_view s) {
  // One optional sign, then digits only ("+-3" and "-" are no numbers).
  std::string_view body = s;
  if (!body.empty() && body.front() == '+') body.remove_prefix(1);
  const std::string_view digits = !s.empty() && s.front() == '-' ? body.substr(1) : body;
  if (digits.empty() || !is_digit(digits.front())) return std::nullopt;
  std::int64_t out = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), out);
  if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
  return out;
}

std::optional<std::uint64_t> decimal_unsigned(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || !is_digit(s.front())) return std::nullopt;
  std::uint64_t out = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar_actions::module_reading
