#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "stat_internal.h"

namespace cellwright_functions::stat {

std::vector<double> sorted(std::vector<double> values) {
  // Mapping each double to an integer whose signed order is the IEEE total
  // order lets one integer sort do the work; equal keys are equal bit
  // patterns, so the sort is stable in effect.
  constexpr auto kFlip = std::numeric_limits<std::int64_t>::max();
  std::vector<std::int64_t> keys(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    keys[i] = detail::total_key(values[i]);
  }
  std::sort(keys.begin(), keys.end());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto k = keys[i];
    values[i] = std::bit_cast<double>(k < 0 ? k ^ kFlip : k);
  }
  return values;
}

namespace {

std::size_t positions(const cellwright_core::value::Array& a) { return a.rows * a.cols; }

const Value& element(const cellwright_core::value::Array& a, std::size_t p) {
  static const Value kEmpty;
  return p < a.data.size() ? a.data[p] : kEmpty;
}

}  // namespace

Res<Pairs> arg_pairs(Args args, std::size_t i, std::size_t j) {
  if (i >= args.size() || j >= args.size()) return CellError::Value;
  const auto a = util::as_array(args[i].value);
  const auto b = util::as_array(args[j].value);
  const std::size_t n = positions(*a);
  if (n != positions(*b)) return CellError::NA;
  Pairs out;
  // Past both element lists every position is empty on both sides and is
  // skipped, so the walk stops there even for a whole-sheet range.
  const std::size_t stored = std::min(n, std::max(a->data.size(), b->data.size()));
  for (std::size_t p = 0; p < stored; ++p) {
    const Value& x = element(*a, p);
    const Value& y = element(*b, p);
    if (x.is_error()) return x.as_error();
    if (y.is_error()) return y.as_error();
    if (x.is_number() && y.is_number()) {
      out.first.push_back(x.as_number());
      out.second.push_back(y.as_number());
    }
  }
  return out;
}

Res<std::vector<double>> mode_numbers(Args args) {
  std::vector<double> out;
  for (const Arg& a : args) {
    const Value& v = a.value;
    switch (v.kind()) {
      case cellwright_core::value::Kind::Number:
        out.push_back(v.as_number());
        break;
      case cellwright_core::value::Kind::Empty:
        return CellError::Value;
      case cellwright_core::value::Kind::Error:
        return v.as_error();
      case cellwright_core::value::Kind::Array:
        for (const Value& e : v.as_array().data) {
          if (e.is_number()) out.push_back(e.as_number());
          if (e.is_error()) return e.as_error();
        }
        break;
      default:
        break;  // text and logicals are not data here, typed or not
    }
  }
  return out;
}

Res<Value> col_value(const std::vector<double>& values) {
  std::vector<Value> cells;
  cells.reserve(values.size());
  for (double x : values) cells.push_back(detail::cell(x));
  return util::array_val(values.size(), 1, std::move(cells));
}

}  // namespace cellwright_functions::stat
