// The chart scene's and the Office Open XML parts' number forms placed from
// std::to_chars alone: the references the writers' exact road is held to,
// by the tests and by the fuzz target.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

namespace plv_base_test {

// Fixed from `from` below 1e16 (and zero) with ".0" when it has no point,
// otherwise scientific with the exponent letter `letter`, its sign when
// negative (always with `plus`) and no leading zeros.
inline std::string fixed_or_exponent_by_the_library(double x, double from, char letter,
                                                    bool plus) {
  char buf[400];
  const double a = std::fabs(x);
  if (a == 0 || (a >= from && a < 1e16)) {
    std::string t(buf, std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed).ptr);
    if (t.find('.') == std::string::npos) t += ".0";
    return t;
  }
  std::string t(buf, std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific).ptr);
  const std::size_t e = t.find('e');
  const char sign = t[e + 1];
  std::string exp = t.substr(e + 2);
  while (exp.size() > 1 && exp.front() == '0') exp.erase(0, 1);
  return t.substr(0, e) + letter + (sign == '-' || plus ? std::string(1, sign) : "") + exp;
}

inline std::string scene_by_the_library(double x) {
  if (!std::isfinite(x)) return "null";
  return fixed_or_exponent_by_the_library(x, 1e-5, 'e', true);
}

inline std::string ooxml_by_the_library(double x) {
  if (!std::isfinite(x)) return "0";
  if (x == std::trunc(x) && std::fabs(x) < 1e15) return std::to_string(static_cast<long long>(x));
  return fixed_or_exponent_by_the_library(x, 1e-4, 'E', false);
}

}  // namespace plv_base_test
