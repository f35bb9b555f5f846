#pragma once
// Calculated fields: named formulas over a PivotTable's source fields, evaluated in each report
// cell on that cell's sums. A formula is compiled once per computation; every field it names
// becomes a generated name ("__pcf0", "__pcf1", ...) that evaluation replaces by the value.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_core/value.h"
#include "cellwright_formula/ast.h"
#include "cellwright_model/features.h"
#include "cellwright_model/workbook.h"
#include "plv_base/result.h"

namespace cellwright_engine::pivot_calc {

using cellwright_core::value::Value;
using cellwright_formula::ast::Expr;
using cellwright_model::workbook::Workbook;

inline constexpr std::size_t kMaxFormulaBytes = 8192;
inline constexpr std::size_t kMaxCalcFields = 256;
inline constexpr int kMaxDepth = 65;

struct Compiled {
  std::vector<std::string> refs;  // canonical field names, in order of first appearance
  Expr expr;                      // the k-th name stands as "__pcf" followed by k
};

// The canonical name of a field, or none when the name is no field.
using Resolver = std::function<std::optional<std::string>(std::string_view)>;

plv_base::Result<Compiled, std::string> compile(std::string_view formula, const Resolver& resolve);

// The value of a compiled formula with the given values for its named fields.
Value eval(const Workbook& workbook, const Compiled& compiled, const std::vector<Value>& args);
Expr literal(const Value& value);

// A cell's sum of a source field, by name.
using FieldSum = std::function<Value(std::string_view)>;

class CalcSet {
 public:
  CalcSet(const cellwright_model::features::PivotTable& pivot,
          const std::vector<std::string>& source_names);

  std::optional<std::size_t> index(std::string_view name) const;
  // Source fields the calculated field needs, directly or through other calculated fields.
  std::vector<std::string> source_refs(std::size_t index) const;
  Value value(const Workbook& workbook, std::size_t index, const FieldSum& sum) const;
  bool is_cyclic(std::size_t index) const;

  std::size_t size() const { return names_.size(); }
  const std::string& name(std::size_t i) const { return names_[i]; }
  // The compile error of a field, or none when it compiled.
  const std::string* error(std::size_t i) const;

 private:
  struct Memo;
  Value value_in(const Workbook& workbook, std::size_t index, const FieldSum& sum, Memo& memo,
                 int depth) const;
  std::vector<std::string> names_;
  std::vector<plv_base::Result<Compiled, std::string>> compiled_;
};

}  // namespace cellwright_engine::pivot_calc
