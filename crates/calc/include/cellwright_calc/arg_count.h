#pragma once
// The argument-count check of a typed formula: the first call of a known worksheet function
// with too few or too many arguments gives the reason the cell input reports.

#include <optional>
#include <string>

#include "cellwright_formula/ast.h"
#include "plv_base/result.h"

namespace cellwright_calc::arg_count {

class ArgCountCheck {
 public:
  // Looks at one node; only the first problem found is kept.
  void visit(const cellwright_formula::ast::Expr& node);
  // "{name} has too {few|many} arguments. Use {signature}", once one was found.
  const std::optional<std::string>& problem() const { return problem_; }

 private:
  std::optional<std::string> problem_;
};

// Walks the whole formula, node before its arguments, left to right; the
// first problem is the error.
plv_base::Status check(const cellwright_formula::ast::Expr& root);

}  // namespace cellwright_calc::arg_count
