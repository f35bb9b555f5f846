// The calling contract of worksheet functions: one row of the function table,
// the evaluated argument record and what a function may ask of its caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cellwright_core/date_system.h"
#include "cellwright_core/value.h"

namespace cellwright_functions {

using cellwright_core::value::CellError;
using cellwright_core::value::Value;

enum class Category : std::uint8_t {
  Financial, Logical, Text, DateTime, Lookup, MathTrig, Statistical, Engineering, Information,
  Database, Compatibility, Web, Cube, AddIn,
};

struct Arg {
  Value value;
  bool from_ref = false;  // written as a cell, range or union reference
};

using Args = std::span<const Arg>;

class SharedWork;

class Ctx {
 public:
  virtual ~Ctx() = default;
  virtual cellwright_core::date::DateSystem date_system() const = 0;
  virtual double now_serial() const = 0;
  virtual double random() = 0;
  // A formula criterion of a database function's criteria range, evaluated
  // for one data row; none when it cannot be evaluated.
  virtual std::optional<bool> computed_criterion(std::size_t criteria_row, std::size_t criteria_col,
                                                 const cellwright_core::value::Array& database,
                                                 std::size_t data_row) {
    (void)criteria_row, (void)criteria_col, (void)database, (void)data_row;
    return std::nullopt;
  }
  // Indexes shared by the formulas of one recalculation; none outside one.
  virtual SharedWork* shared_work() { return nullptr; }
};

using Func = Value (*)(Args args, Ctx& ctx);

inline constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();

struct FunctionSpec {
  std::string name;
  std::vector<std::uint8_t> scalar;  // lift mask; the last byte repeats
  std::string signature;
  std::string description;
  std::size_t min_args = 0;
  std::size_t max_args = 0;
  Func func = nullptr;
  Category category = Category::MathTrig;
  bool is_volatile = false;
  // A function that came from Excel's Analysis ToolPak: a range of several
  // cells where it takes one value gives #VALUE! instead of being applied
  // cell by cell (an array there still is), as in Excel.
  bool refuses_ranges = false;
  // Argument positions (bit k for position k) of such a function that are
  // logical arguments: a logical read from a cell is taken there as written.
  std::uint32_t logical_args = 0;

  // Whether argument position k is applied element by element.
  bool lifts(std::size_t k) const {
    if (scalar.empty()) return false;
    return (k < scalar.size() ? scalar[k] : scalar.back()) != 0;
  }
};

// The row for a name as written in a formula ("_xlfn." prefixes and case
// ignored), or none.
const FunctionSpec* lookup(std::string_view name);

// Checks the argument count (#VALUE! when wrong), then calls, lifting arrays
// that stand where the function wants single values.
Value call(const FunctionSpec& spec, Args args, Ctx& ctx);

namespace lift {
Value call_lifted(const FunctionSpec& spec, Args args, Ctx& ctx);
}

namespace registry {
// Every row in registry order; built once, on first use, thread-safe.
const std::vector<FunctionSpec>& rows();
}  // namespace registry

}  // namespace cellwright_functions
