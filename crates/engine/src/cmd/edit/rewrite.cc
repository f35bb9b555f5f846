// Every formula of a workbook following one reference change.
#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cmd/edit/edit.h"
#include "cmd/sheet/map_range.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::edit {

void rewrite_all_formulas(Workbook& workbook, std::string_view sheet_name,
                          const cellwright_formula::adjust::Change& change) {
  using Kind = cellwright_formula::adjust::Change::Kind;
  const bool shifts = change.kind != Kind::Move && change.kind != Kind::MoveToSheet;
  for (std::size_t si = 0; si < workbook.sheets.size(); ++si) {
    std::vector<std::pair<cellwright_core::addr::CellRef, cellwright_model::cell::FormulaRef>>
        found;
    workbook.sheets[si]->cells.for_each(
        [&](cellwright_core::addr::CellRef pos, const cellwright_model::cell::Cell& c) {
          if (c.formula) found.emplace_back(pos, c.formula);
        });
    if (found.empty()) continue;
    const bool changed_sheet = plv_base::ascii::iequal(workbook.sheets[si]->name, sheet_name);
    Sheet* target = workbook.sheet_mut(si);
    const std::string own = target->name;
    for (const auto& [pos, formula] : found) {
      auto expr = formula->expr_arc();
      if (!expr) continue;
      auto mapped = cellwright_formula::adjust::adjust(*expr, own, sheet_name, change);
      std::string text = cellwright_formula::printer::print(mapped);
      std::optional<cellwright_core::addr::RangeRef> array = formula->array();
      if (array && changed_sheet && shifts) array = sheet::map_range(*array, change);
      if (text == formula->text() && array == formula->array()) continue;
      auto rebuilt =
          formula
              ->rewritten(std::make_shared<const cellwright_formula::ast::Expr>(std::move(mapped)))
              .with_array(array);
      if (auto* cell = target->cells.get_mut(pos.row, pos.col))
        cell->formula = cellwright_model::cell::FormulaRef::make(std::move(rebuilt));
    }
  }
  // Names have no sheet of their own: only references that name a sheet follow the change.
  const std::string no_sheet(1, '\0');
  for (auto& name : workbook.names) {
    std::string_view text = name.formula;
    const bool eq = !text.empty() && text.front() == '=';
    if (eq) text.remove_prefix(1);
    auto parsed = cellwright_formula::parser::parse_syntax(text, false);
    auto* expr = std::get_if<cellwright_formula::ast::Expr>(&parsed);
    if (expr == nullptr) continue;
    name.formula = (eq ? "=" : "") +
                   cellwright_formula::printer::print(cellwright_formula::adjust::adjust(
                       std::move(*expr), no_sheet, sheet_name, change));
  }
}

}  // namespace cellwright_engine::cmd::edit
