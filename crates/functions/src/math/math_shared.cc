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

// The integers of GCD and LCM, read as Excel's add-in functions read them: a
// typed value reads as a number; a text that reads as a number counts too,
// inside an array written or computed in the formula or in a single cell; a
// logical given as a single cell, or a text that reads as no number, is
// #VALUE!; a range of several cells skips its texts, logicals and empty
// cells; a value below 0 is #NUM! (before it is truncated: -0.5 too); the
// first error met is the result.
Res<std::vector<std::uint64_t>> integer_args(Args args) {
  std::vector<std::uint64_t> out;
  auto take = [&out](double x) -> std::optional<CellError> {
    const double t = std::trunc(x);
    if (!(x >= 0) || t >= detail::kTwo53) return CellError::Num;
    out.push_back(static_cast<std::uint64_t>(t));
    return std::nullopt;
  };
  for (const Arg& a : args) {
    if (!a.from_ref && !a.value.is_array()) {
      const Value& v = a.value;
      if (v.is_empty()) continue;
      auto n = v.to_number_in(cellwright_core::date::DateSystem::D1900);
      if (!n) return n.error();
      if (auto e = take(*n)) return *e;
      continue;
    }
    const auto arr = util::as_array(a.value);
    const bool one_cell = a.from_ref && arr->data.size() == 1;
    for (const Value& v : arr->data) {
      // A range of several cells passes over its texts and logicals.
      if (a.from_ref && !one_cell && (v.is_text() || v.is_bool())) continue;
      switch (v.kind()) {
        case cellwright_core::value::Kind::Empty:
          break;
        case cellwright_core::value::Kind::Number:
          if (auto e = take(v.as_number())) return *e;
          break;
        case cellwright_core::value::Kind::Error:
          return v.as_error();
        case cellwright_core::value::Kind::Text: {
          auto n = v.to_number_in(cellwright_core::date::DateSystem::D1900);
          if (!n) return CellError::Value;
          if (auto e = take(*n)) return *e;
          break;
        }
        default:
          return CellError::Value;
      }
    }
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
