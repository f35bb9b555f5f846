#include "plv_pptx_mac_helper/fields.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace plv_pptx_mac_helper::fields {
namespace {

bool white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_word(std::string_view body, std::string_view word) {
  if (body.size() != word.size()) return false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (lower(body[i]) != word[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view trim(std::string_view s) {
  while (!s.empty() && white(s.front())) s.remove_prefix(1);
  while (!s.empty() && white(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<double> number(std::string_view field, const NumberRules& rules) {
  field = trim(field);
  if (field.empty() || field.size() > rules.max_length) return std::nullopt;
  std::string text(field);
  if (rules.decimal_comma) {
    for (char& c : text) {
      if (c == ',') c = '.';
    }
  }
  if (rules.words) {
    std::string_view body = text;
    const bool negative = body.front() == '-';
    if (body.front() == '+' || body.front() == '-') body.remove_prefix(1);
    if (is_word(body, "inf") || is_word(body, "infinity")) {
      return negative ? -std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::infinity();
    }
    if (is_word(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  }
  bool digit = false;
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
