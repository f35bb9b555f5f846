// The statistical module: the aggregation core that SUBTOTAL and AGGREGATE
// hand their collected values to.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "cellwright_functions/function.h"

namespace cellwright_functions::stat {

// Function numbers 1-19 (101-111 act as 1-11). Errors among the values (also
// inside arrays) come first; text and logicals count only for function 3.
Value aggregate_values(std::uint32_t function_number, std::span<const Value> values);
// The same with k, which functions 14-19 need.
Value aggregate_values_k(std::uint32_t function_number, std::span<const Value> values, const Value& k);
// The common computation; k absent for the form without k.
std::variant<double, CellError> aggregate_impl(std::uint32_t function_number, std::span<const Value> values,
                                               const std::optional<Value>& k);

}  // namespace cellwright_functions::stat
