#include <algorithm>

#include "math_internal.h"

namespace cellwright_functions::math {

using detail::Res;

double clean(double x) { return util::to_sig_digits(15, x); }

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
