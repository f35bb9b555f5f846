#pragma once
// Formula text across the package boundary: the program's canonical text to the file's
// spelling (prefixed newer functions and parameters, operators written as calls, long-form
// structured references) and back. Works on the syntax tree, never on raw text.

#include <string>
#include <string_view>
#include <vector>

#include "cellwright_core/range_ref.h"
#include "cellwright_formula/ast.h"
#include "cellwright_model/cell.h"

namespace cellwright_xlsx::fmla {

std::string to_file(const cellwright_model::cell::Formula& formula);
std::string text_to_file(std::string_view text);
std::string expr_to_file(const cellwright_formula::ast::Expr& expr);
cellwright_formula::ast::Expr prefix_params(const cellwright_formula::ast::Expr& expr,
                                            const std::vector<std::string>& scope);
std::string from_file(std::string_view text);
// Whether the file spells the tree as the program prints it: no node that the file's spelling
// rewrites (a prefixed newer function, a parameter, an operator written as a call, a
// structured reference, a number with more digits than the program's text shows). Depends on the tree's shape alone, so one answer holds for every
// formula sharing the tree, wherever it sits.
bool spelled_as_printed(const cellwright_formula::ast::Expr& expr);
std::string strip_param_prefix(std::string_view name);
// The range of a conditional format's or a validation's "sqref" at whose first cell the file's
// formulas are written: the one whose first cell comes first column by column, then row by row,
// as LibreOffice reads them, where Cellwright keeps them at the first cell of its first range.
// Its position in `ranges` (0 when the two agree, as for one range, or for none).
std::size_t formula_range(const std::vector<cellwright_core::addr::RangeRef>& ranges);
// Moves that range to the front, the others keeping their order; answers where it stood.
std::size_t lead_with_formula_range(std::vector<cellwright_core::addr::RangeRef>& ranges);

}  // namespace cellwright_xlsx::fmla
