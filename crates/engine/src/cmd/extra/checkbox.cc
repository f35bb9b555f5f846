// Checkbox cells: the "checkbox" number format over TRUE, FALSE and empty cells, and the
// toggle that the grid's click and the Space key run.

#include "cmd/extra/extra.h"
#include "cmd/frame.h"
#include "cmd/hooks.h"

namespace cellwright_engine::cmd::extra {

using cellwright_core::addr::CellRef;
using cellwright_core::value::Value;

namespace {
// The limit counts cells per range, not over a whole selection: checkbox() refuses a range above
// it, while toggle_checkbox() stops collecting once a range has given this many.
constexpr std::uint64_t kMaxCheckboxCells = 100000;
}  // namespace

// Goes by the text of the cell's number format alone, so a TRUE without that format is no checkbox
// and text with it is one. A sheet index that finds no sheet gives false.
bool is_checkbox_cell(const Workbook& workbook, std::size_t sheet, std::uint32_t row,
                      std::uint32_t col) {
  const Sheet* s = workbook.sheet(sheet);
  if (s == nullptr) return false;
  return workbook.styles.get(s->style_id(row, col)).num_fmt.text() == "checkbox";
}

Result checkbox(Session& session, const Json& params) {
  auto ranges_r = target_ranges(session, params);
  if (auto* e = error_of(ranges_r)) return *e;
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const auto ranges = std::get<std::vector<RangeRef>>(std::move(ranges_r));
  const std::size_t si = std::get<std::size_t>(si_r);
  return transact(session, [&](Ctx& ctx) -> Result {
    for (const auto& r : ranges) {
      // Both ends are inclusive, hence the + 1: A1:B3 gives 3 * 2 = 6. Widening first keeps a
      // large range from wrapping in 32 bits, as 1,048,576 rows by 5,000 columns make
      // 5,242,880,000 cells. Each range is checked before the sheet is opened for change, so a
      // refusal leaves no range half done.
      const std::uint64_t cells = (std::uint64_t{r.end.row} - r.start.row + 1) *
                                  (std::uint64_t{r.end.col} - r.start.col + 1);
      if (cells > kMaxCheckboxCells)
        return bad("insert.checkbox", std::string_view("range too large"));
    }
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    Sheet& s = *std::get<Sheet*>(sh);
    for (const auto& r : ranges) {
      for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
        for (std::uint32_t col = r.start.col; col <= r.end.col; ++col) {
          const auto style = ctx.workbook.styles.derive(
              s.style_id(row, col), cellwright_model::style::change::checkbox());
          const auto* stored = s.cells.get(row, col);
          cellwright_model::cell::Cell cell =
              stored != nullptr ? *stored : cellwright_model::cell::Cell();
          // Only an empty cell without a formula gets FALSE. A formula, number or text keeps its
          // content and takes on just the style.
          if (!cell.formula && cell.value.is_empty()) cell.value = Value::boolean(false);
          cell.style = style;
          s.set_cell(row, col, std::move(cell));
          ctx.changed.push_back(Changed{si, row, col});
          // Leaving before the increment ends the loop even when the end is the largest 32-bit
          // value, where ++col would wrap to 0 and stay within the bound.
          if (col == r.end.col) break;
        }
        if (row == r.end.row) break;
      }
    }
    return Json();
  });
}

Result toggle_checkbox(Session& session, const Json& params) {
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const DocState* doc = std::get<const DocState*>(doc_r);
  auto cell_r = cell_param_on(session, params, "cell", si);
  if (auto* e = error_of(cell_r)) return *e;
  std::vector<CellRef> cells;
  if (const auto one = std::get<std::optional<CellRef>>(cell_r)) {
    cells.push_back(*one);
  } else {
    for (const auto& r : doc->selection.ranges) {
      // Cells are taken row by row, and the count restarts for each selected range.
      std::uint64_t taken = 0;
      for (std::uint32_t row = r.start.row; row <= r.end.row && taken < kMaxCheckboxCells; ++row) {
        for (std::uint32_t col = r.start.col; col <= r.end.col && taken < kMaxCheckboxCells;
             ++col) {
          cells.emplace_back(row, col);
          ++taken;
          if (col == r.end.col) break;
        }
        if (row == r.end.row) break;
      }
    }
  }
  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    Sheet& s = *std::get<Sheet*>(sh);
    for (const auto& at : cells) {
      auto* cell = s.cells.get_mut(at.row, at.col);
      // A cell that is not stored, holds a formula or lacks the checkbox format is passed over, so
      // a mixed selection toggles only its checkboxes.
      if (cell == nullptr || cell->formula || !is_checkbox_cell(ctx.workbook, si, at.row, at.col))
        continue;
      // Empty counts as unchecked, so the first toggle gives TRUE.
      if (cell->value.is_empty()) {
        cell->value = Value::boolean(true);
      } else if (cell->value.is_bool()) {
        cell->value = Value::boolean(!cell->value.as_bool());
      } else {
        // A number or text under the checkbox format stays as it is and is not reported as
        // changed.
        continue;
      }
      ctx.changed.push_back(Changed{si, at.row, at.col});
    }
    return Json();
  });
}

}  // namespace cellwright_engine::cmd::extra
