// Database functions: a table whose first row names its fields, the records
// a criteria table selects, and one field of them aggregated.
#pragma once

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "cellwright_functions/function.h"
#include "plv_base/result.h"

namespace cellwright_functions::database {

std::vector<FunctionSpec> specs();

struct Selection {
  std::optional<std::size_t> field;   // 0-based column; none when no field was given
  std::vector<std::size_t> records;   // matching database rows, ascending (1 and up)
  std::shared_ptr<const cellwright_core::value::Array> table;
};

plv_base::Result<Selection, CellError> select(Args args, Ctx& ctx);
std::optional<std::size_t> find_column(const cellwright_core::value::Array& database, std::string_view name);
plv_base::Result<std::vector<double>, CellError> field_numbers(Args args, Ctx& ctx);
plv_base::Result<double, CellError> variance(const std::vector<double>& numbers, bool sample);

}  // namespace cellwright_functions::database
