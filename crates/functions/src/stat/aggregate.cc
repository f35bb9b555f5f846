/*
 * Evaluates one of nineteen statistics, selected by number, over a list of values that may contain
 * arrays. The input is first flattened into a vector of numbers plus a count of filled entries,
 * and the selected statistic then runs on that. Codes 14 to 19 also need a parameter k. The two
 * public entry points differ only in whether they supply k.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "plv_base/result.h"
#include "stat_internal.h"

namespace cellwright_functions::stat {
namespace {

using Result = plv_base::Result<double, CellError>;
using detail::squares;
using detail::sum_of;

// Walks a value and, in row-major order, the elements of an array (nested
// arrays too, to a fixed depth); the first error ends the walk.
util::Status walk(const Value& v, std::vector<double>& numbers, std::size_t& filled, int depth) {
  // Text and logicals raise only the filled count, which code 3 reports; kinds under default raise
  // neither count.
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
    case cellwright_core::value::Kind::Array:
      // The outermost array is at depth 0, so an array inside sixteen others is skipped without an
      // error.
      if (depth >= 16) break;
      for (const Value& el : v.as_array().data) {
        PLV_TRY(walk(el, numbers, filled, depth + 1));
      }
      break;
    default:
      break;
  }
  return {};
}

util::Status collect(std::span<const Value> values, std::vector<double>& numbers,
                     std::size_t& filled) {
  for (const Value& v : values) {
    PLV_TRY(walk(v, numbers, filled, 0));
  }
  return {};
}

}  // namespace

Result aggregate_impl(std::uint32_t function_number, std::span<const Value> values, const std::optional<Value>& k) {
  std::vector<double> nums;
  std::size_t filled = 0;
  // The data is collected before k is looked at, so an error among the values wins over a missing
  // or bad k.
  PLV_TRY(collect(values, nums, filled));
  // Codes 101 to 111 are aliases, e.g. 109 becomes 9. Code 112 is left as it is and ends in the
  // default error.
  const std::uint32_t f = (function_number >= 101 && function_number <= 111) ? function_number - 100 : function_number;
  double kv = 0;
  if (f >= 14 && f <= 19) {
    if (!k) return CellError::Value;
    auto x = k->scalar().to_number_in(cellwright_core::date::DateSystem::D1900);
    if (!x) return x.error();
    kv = *x;
  }
  // Taken before the switch, since several cases move nums away.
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
      // No numbers gives 0, not an error, for the maximum, the minimum and the product.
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
      // The divisor n - 1 needs at least two numbers; the population forms below need only one.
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
  // Index 1 of the result holds the error and index 0 the number.
  if (r.index() == 1) return util::finish(std::get<1>(r));
  return util::finish(Value::number(std::get<0>(r)));
}
}  // namespace

// With no k, codes 14 to 19 end in a Value error.
Value aggregate_values(std::uint32_t function_number, std::span<const Value> values) {
  return finish_result(aggregate_impl(function_number, values, std::nullopt));
}

// For codes outside 14 to 19 k is never read, so an error in it has no effect there.
Value aggregate_values_k(std::uint32_t function_number, std::span<const Value> values, const Value& k) {
  return finish_result(aggregate_impl(function_number, values, k));
}

}  // namespace cellwright_functions::stat
