#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "cellwright_functions/stat.h"
#include "cellwright_functions/util.h"

namespace cellwright_functions::stat {
namespace {

using Result = std::variant<double, CellError>;

// Ascending under the IEEE total order, so -0 sorts before +0.
std::vector<double> sorted(std::vector<double> v) {
  auto key = [](double x) {
    const auto bits = std::bit_cast<std::int64_t>(x);
    return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
  };
  std::stable_sort(v.begin(), v.end(), [&](double a, double b) { return key(a) < key(b); });
  return v;
}

double sum_of(const std::vector<double>& v) {
  double s = -0.0;
  for (double x : v) s += x;
  return s;
}

// Sum of squared deviations from the mean, the mean computed first.
double squares(const std::vector<double>& v) {
  const double mean = sum_of(v) / static_cast<double>(v.size());
  double ss = -0.0;
  for (double x : v) ss += (x - mean) * (x - mean);
  return ss;
}

Result median(std::vector<double> v) {
  if (v.empty()) return CellError::Num;
  v = sorted(std::move(v));
  const std::size_t m = v.size() / 2;
  if (v.size() % 2 == 1) return v[m];
  const double a = v[m], b = v[m - 1];
  const double half_max = std::numeric_limits<double>::max() / 2;
  if (std::fabs(a) <= half_max && std::fabs(b) <= half_max) return (a + b) * 0.5;
  return a * 0.5 + b * 0.5;
}

Result mode_sngl(const std::vector<double>& v) {
  std::vector<std::pair<double, std::size_t>> counts;
  for (double x : v) {
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return e.first == x; });
    if (it == counts.end()) {
      counts.emplace_back(x, 1);
    } else {
      ++it->second;
    }
  }
  std::size_t best = 0;
  for (const auto& e : counts) best = std::max(best, e.second);
  if (best <= 1) return CellError::NA;
  for (const auto& e : counts) {
    if (e.second == best) return e.first;
  }
  return CellError::NA;
}

Result kth(std::vector<double> v, double k, bool largest) {
  const double kk = std::ceil(k);
  if (!(kk >= 1) || kk > static_cast<double>(v.size())) return CellError::Num;
  v = sorted(std::move(v));
  const auto i = static_cast<std::size_t>(kk);
  return largest ? v[v.size() - i] : v[i - 1];
}

double interpolate(const std::vector<double>& s, double h) {
  const double fl = std::floor(h);
  const auto i = static_cast<std::size_t>(fl);
  const double f = h - fl;
  const double v = s[i];
  if (f > 0 && i + 1 < s.size()) return v + f * (s[i + 1] - v);
  return v;
}

Result percentile_inc(std::vector<double> v, double k) {
  if (v.empty() || !(k >= 0 && k <= 1)) return CellError::Num;
  v = sorted(std::move(v));
  return interpolate(v, k * static_cast<double>(v.size() - 1));
}

Result percentile_exc(std::vector<double> v, double k) {
  if (v.empty() || !(k > 0 && k < 1)) return CellError::Num;
  const double n = static_cast<double>(v.size());
  const double h = k * (n + 1);
  if (h < 1 || h > n) return CellError::Num;
  v = sorted(std::move(v));
  return interpolate(v, h - 1);
}

Result quartile_inc(std::vector<double> v, double quart) {
  const double q = std::trunc(quart);
  if (!(q >= 0 && q <= 4)) return CellError::Num;
  return percentile_inc(std::move(v), q * 0.25);
}

Result quartile_exc(std::vector<double> v, double quart) {
  const double q = std::trunc(quart);
  if (!(q >= 1 && q <= 3)) return CellError::Num;
  return percentile_exc(std::move(v), q * 0.25);
}

// Walks values and array elements in order; the first error ends the walk.
std::optional<CellError> collect(std::span<const Value> values, std::vector<double>& numbers, std::size_t& filled) {
  auto one = [&](const Value& v) -> std::optional<CellError> {
    switch (v.kind()) {
      case cellwright_core::value::Kind::Error:
        return v.as_error();
      case cellwright_core::value::Kind::Number:
        numbers.push_back(v.as_number());
        ++filled;
        break;
      case cellwright_core::value::Kind::Text:
      case cellwright_core::value::Kind::Bool:
        ++filled;
        break;
      default:
        break;
    }
    return std::nullopt;
  };
  for (const Value& v : values) {
    if (v.is_array()) {
      for (const Value& el : v.as_array().data) {
        if (auto e = one(el)) return e;
      }
    } else if (auto e = one(v)) {
      return e;
    }
  }
  return std::nullopt;
}

}  // namespace

Result aggregate_impl(std::uint32_t function_number, std::span<const Value> values, const std::optional<Value>& k) {
  std::vector<double> nums;
  std::size_t filled = 0;
  if (auto e = collect(values, nums, filled)) return *e;
  const std::uint32_t f = (function_number >= 101 && function_number <= 111) ? function_number - 100 : function_number;
  double kv = 0;
  if (f >= 14 && f <= 19) {
    if (!k) return CellError::Value;
    auto x = k->scalar().to_number_in(cellwright_core::date::DateSystem::D1900);
    if (!x) return x.error();
    kv = *x;
  }
  const double n = static_cast<double>(nums.size());
  switch (f) {
    case 1:
      if (nums.empty()) return CellError::Div0;
      return sum_of(nums) / n;
    case 2:
      return n;
    case 3:
      return static_cast<double>(filled);
    case 4:
      return nums.empty() ? 0.0 : *std::max_element(nums.begin(), nums.end());
    case 5:
      return nums.empty() ? 0.0 : *std::min_element(nums.begin(), nums.end());
    case 6: {
      if (nums.empty()) return 0.0;
      double p = 1;
      for (double x : nums) p *= x;
      return p;
    }
    case 7:
    case 10:
      if (nums.size() < 2) return CellError::Div0;
      return f == 7 ? std::sqrt(squares(nums) / (n - 1)) : squares(nums) / (n - 1);
    case 8:
    case 11:
      if (nums.empty()) return CellError::Div0;
      return f == 8 ? std::sqrt(squares(nums) / n) : squares(nums) / n;
    case 9:
      return sum_of(nums);
    case 12:
      return median(std::move(nums));
    case 13:
      return mode_sngl(nums);
    case 14:
    case 15:
      return kth(std::move(nums), kv, f == 14);
    case 16:
      return percentile_inc(std::move(nums), kv);
    case 17:
      return quartile_inc(std::move(nums), kv);
    case 18:
      return percentile_exc(std::move(nums), kv);
    case 19:
      return quartile_exc(std::move(nums), kv);
    default:
      return CellError::Value;
  }
}

namespace {
Value finish_result(const Result& r) {
  if (r.index() == 1) return util::finish(std::get<1>(r));
  return util::finish(Value::number(std::get<0>(r)));
}
}  // namespace

Value aggregate_values(std::uint32_t function_number, std::span<const Value> values) {
  return finish_result(aggregate_impl(function_number, values, std::nullopt));
}

Value aggregate_values_k(std::uint32_t function_number, std::span<const Value> values, const Value& k) {
  return finish_result(aggregate_impl(function_number, values, k));
}

}  // namespace cellwright_functions::stat
