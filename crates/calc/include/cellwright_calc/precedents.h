// Which ranges a formula reads, and whether its inputs cannot be known
// statically (names, table references, volatile and unknown functions).
#pragma once

#include <string_view>
#include <utility>

#include "cellwright_calc/sheet_cell.h"
#include "cellwright_formula/ast.h"
#include "cellwright_formula/shared_tree.h"

namespace cellwright_model::workbook {
class Workbook;
}

namespace cellwright_calc::eval {

// A tree in shared form reads its references at `origin`.
std::pair<PrecedentList, bool> precedents(const cellwright_model::workbook::Workbook& workbook,
                                          std::size_t sheet, const cellwright_formula::ast::Expr& expr,
                                          cellwright_formula::shared_tree::Origin origin = {});

// Names the evaluator implements itself rather than the function registry.
bool is_special(std::string_view name);

// SUMIF and AVERAGEIF with three arguments read a sum range of the criteria
// range's size.
bool resizes_sum_range(std::string_view name, std::size_t argc);

}  // namespace cellwright_calc::eval
