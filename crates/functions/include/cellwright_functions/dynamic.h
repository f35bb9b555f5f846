// Dynamic-array functions: FILTER, SORT, SORTBY, UNIQUE, the array-shaping
// functions (SEQUENCE to EXPAND) and GROUPBY/PIVOTBY, with the argument and
// result helpers, the equality key and the sort order they share.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cellwright_functions/util.h"

namespace cellwright_functions::dynamic {

std::vector<FunctionSpec> specs();

using ArrayPtr = std::shared_ptr<const cellwright_core::value::Array>;

// Position i holds a value, or a reference (a blank cell counts).
bool present(Args args, std::size_t i);

util::Res<ArrayPtr> arr_arg(Args args, std::size_t i);
util::Res<std::optional<ArrayPtr>> opt_arr(Args args, std::size_t i);
// A count truncated toward zero; a magnitude above 1e15: #NUM!.
util::Res<std::optional<std::int64_t>> opt_count(Args args, std::size_t i);
// Every element as a whole number; a magnitude above 1e15: #VALUE!.
util::Res<std::vector<std::int64_t>> int_list(const Value& arg);
// An include or filter flag: a text is #VALUE!, Empty FALSE.
util::Res<bool> truthy(const Value& v);
// Rows padded to the longest with `pad`; none, or width 0: #CALC!.
util::Res<Value> from_rows(const std::vector<std::vector<Value>>& rows, const Value& pad);

// Equality key of a list: texts ignore case, numbers compare bit for bit.
std::string row_key(std::span<const Value> values);
// Order of key lists under directions (1 ascending, -1 descending); blanks
// stay last either way.
std::weak_ordering cmp_keys(std::span<const Value> a, std::span<const Value> b, std::span<const int> orders);
// Stable sort of the lines by their key lists; returns the new line order.
std::vector<std::size_t> sort(const std::vector<std::vector<Value>>& keys, std::span<const int> orders);

// Size arguments of SEQUENCE and RANDARRAY.
util::Res<std::pair<std::size_t, std::size_t>> dims(Args args);

// Aggregations of GROUPBY and PIVOTBY.
// PercentOf is a group's sum over the sum of every row of its value column;
// `aggregate` alone, which sees only the group, gives its sum.
enum class Agg : std::uint8_t {
  Sum,
  Average,
  Count,
  CountA,
  Max,
  Min,
  Product,
  Median,
  StdevS,
  StdevP,
  VarS,
  VarP,
  PercentOf
};
util::Res<Agg> parse_agg(const Value& v);
Value aggregate(Agg agg, std::span<const Value* const> values);

struct Prepared {
  std::vector<Value> key_headers;
  std::vector<Value> value_headers;
  std::vector<std::size_t> rows;
  bool show_headers = false;
};
util::Res<Prepared> prepare(std::span<const ArrayPtr> keys, const cellwright_core::value::Array& values,
                            std::optional<std::int64_t> field_headers, const std::optional<ArrayPtr>& filter);
// The first row of each distinct key, sorted.
std::vector<std::vector<Value>> distinct_keys(const std::vector<std::vector<Value>>& key_rows,
                                              std::int64_t sort_order);

}  // namespace cellwright_functions::dynamic
