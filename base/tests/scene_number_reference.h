// The chart scene's number form placed from std::to_chars alone: the
// reference the scene writer's exact road is held to, by the tests and by
// the fuzz target.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

namespace plv_base_test {

inline std::string scene_by_the_library(double x) {
  if (!std::isfinite(x)) return "null";
  char buf[400];
  const double a = std::fabs(x);
  if (a == 0 || (a >= 1e-5 && a < 1e16)) {
    std::string t(buf, std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed).ptr);
    if (t.find('.') == std::string::npos) t += ".0";
    return t;
  }
  std::string t(buf, std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific).ptr);
  const std::size_t e = t.find('e');
  std::string exp = t.substr(e + 2);
  while (exp.size() > 1 && exp.front() == '0') exp.erase(0, 1);
  return t.substr(0, e + 2) + exp;
}

}  // namespace plv_base_test
