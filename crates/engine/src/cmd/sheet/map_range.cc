#include "cmd/sheet/map_range.h"

namespace cellwright_engine::cmd::sheet {

std::optional<cellwright_core::addr::RangeRef> map_range(
    const cellwright_core::addr::RangeRef& range, const cellwright_formula::adjust::Change& change) {
  namespace ast = cellwright_formula::ast;
  // A range is mapped as the area reference that covers it; the sheet part plays no role.
  ast::Reference ref;
  ref.area = ast::RefArea::area(ast::Anchor{range.start.row, range.start.col, false, false},
                                ast::Anchor{range.end.row, range.end.col, false, false});
  auto mapped = cellwright_formula::adjust::adjust_ref(ref, change);
  if (!mapped) return std::nullopt;
  return mapped->range();
}

}  // namespace cellwright_engine::cmd::sheet
