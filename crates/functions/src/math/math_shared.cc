#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "math_internal.h"

namespace cellwright_functions::math {

using detail::Res;

double clean(double x) { return util::to_sig_digits(15, x); }

double round_half(int digits, double x) {
  if (x == 0 || !std::isfinite(x)) return x;
  digits = std::clamp(digits, -400, 400);
  // The 15 significant digits of |x|, correctly rounded, and its exponent.
  char buf[40];
  const int len = std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
  if (len <= 0 || len >= static_cast<int>(sizeof buf)) return x;
  std::string text(buf, static_cast<std::size_t>(len));
  const auto epos = text.find('e');
  if (epos == std::string::npos) return x;
  int e = std::atoi(text.c_str() + epos + 1);
  std::string digits15;
  for (std::size_t i = 0; i < epos; ++i) {
    if (text[i] != '.') digits15 += text[i];
  }
  const int k = e + digits + 1;
  if (k >= 15) return clean(x);
  if (k < 0) return 0.0;
  std::string kept = digits15.substr(0, static_cast<std::size_t>(k));
  if (digits15[static_cast<std::size_t>(k)] >= '5') {
    int i = k - 1;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++kept[static_cast<std::size_t>(i)];
    } else {
      kept.insert(kept.begin(), '1');
      ++e;
    }
  } else if (k == 0) {
    return 0.0;
  }
  const std::string back = "0." + kept + "e" + std::to_string(e + 1);
  char* end = nullptr;
  const double v = std::strtod(back.c_str(), &end);
  if (end != back.c_str() + back.size()) return x;
  return x < 0 ? -v : v;
}

Res<int> digits_arg(Args args) {
  auto d = util::opt_num(args, 1, 0);
  if (util::failed(d)) return std::get<1>(d);
  double t = std::trunc(std::get<0>(d));
  if (std::isnan(t)) return CellError::Num;
  return static_cast<int>(std::clamp(t, -400.0, 400.0));
}

Res<std::vector<std::uint64_t>> integer_args(Args args) {
  auto nums = util::numbers(args);
  if (util::failed(nums)) return std::get<1>(nums);
  std::vector<std::uint64_t> out;
  out.reserve(std::get<0>(nums).size());
  for (double x : std::get<0>(nums)) {
    double t = std::trunc(x);
    if (!(t >= 0) || t >= detail::kTwo53) return CellError::Num;
    out.push_back(static_cast<std::uint64_t>(t));
  }
  return out;
}

Res<Value> to_value_array(std::size_t rows, std::size_t cols, const std::vector<double>& numbers) {
  if (cols != 0 && rows > util::kMaxElements / cols) return CellError::Num;
  std::vector<Value> elems;
  elems.reserve(numbers.size());
  for (double x : numbers) elems.push_back(std::isfinite(x) ? Value::number(x) : Value(CellError::Num));
  return util::array_val(rows, cols, std::move(elems));
}

}  // namespace cellwright_functions::math
