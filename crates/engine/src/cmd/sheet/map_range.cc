#include "cmd/sheet/map_range.h"

namespace cellwright_engine::cmd::sheet {

std::optional<cellwright_core::addr::RangeRef> map_range(
    const cellwright_core::addr::RangeRef& range, const cellwright_formula::adjust::Change& change) {
  namespace ast = cellwright_formula::ast;
  using Kind = cellwright_formula::adjust::Change::Kind;
  // A range is mapped as the reference that covers it; the sheet part plays no role. Under
  // inserted and deleted lines, whole columns and whole rows are the whole-line references
  // Excel makes of them, as formulas over B:B and 3:3 are: a rule over column B stays over
  // B:B when rows are deleted, and one over row 3 still reaches column A after a column is
  // inserted before it. Shifted and moved cells take them as the areas they cover.
  const bool lines = change.kind == Kind::Insert || change.kind == Kind::Delete;
  const bool whole_cols = lines && range.is_whole_cols();
  const bool whole_rows = lines && range.is_whole_rows();
  // The whole sheet stays the whole sheet whatever lines come and go.
  if (whole_cols && whole_rows) return range;
  ast::Reference ref;
  if (whole_cols && !whole_rows) {
    ref.area = ast::RefArea::cols(range.start.col, range.end.col, false, false);
  } else if (whole_rows && !whole_cols) {
    ref.area = ast::RefArea::rows(range.start.row, range.end.row, false, false);
  } else {
    ref.area = ast::RefArea::area(ast::Anchor{range.start.row, range.start.col, false, false},
                                  ast::Anchor{range.end.row, range.end.col, false, false});
  }
  auto mapped = cellwright_formula::adjust::adjust_ref(ref, change);
  if (!mapped) return std::nullopt;
  return mapped->range();
}

}  // namespace cellwright_engine::cmd::sheet
