#pragma once
// One pass over the cell formulas of a workbook, for the edits that change what formulas name
// rather than where cells are.

#include <cstddef>
#include <utility>
#include <vector>

#include "cellwright_model/workbook.h"

namespace cellwright_engine::cmd {

// Rewrites every parsable cell formula of the workbook through `f(sheet index, cell,
// expression)`, which gives the new expression or null to leave the formula as it is.
template <class F>
void rewrite_formulas(cellwright_model::workbook::Workbook& wb, F&& f) {
  using cellwright_core::addr::CellRef;
  using cellwright_model::cell::ExprHandle;
  for (std::size_t si = 0; si < wb.sheets.size(); ++si) {
    std::vector<std::pair<CellRef, ExprHandle>> rewrites;
    wb.sheets[si]->cells.for_each([&](CellRef pos, const cellwright_model::cell::Cell& c) {
      if (!c.formula) return;
      auto expr = c.formula->expr_arc();
      if (!expr) return;
      if (auto e = f(si, pos, *expr)) rewrites.emplace_back(pos, std::move(e));
    });
    if (rewrites.empty()) continue;
    auto* ms = wb.sheet_mut(si);
    for (auto& [pos, expr] : rewrites) {
      auto* cell = ms->cells.get_mut(pos.row, pos.col);
      cell->formula =
          cellwright_model::cell::FormulaRef::make(cell->formula->rewritten(std::move(expr)));
    }
  }
}

}  // namespace cellwright_engine::cmd
