// The zoom of the active sheet and the sheet's view mode: view settings, not edits.

#include <algorithm>
#include <cmath>

#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cmd/params.h"
#include "cmd/table.h"
#include "cmd/view/in_place.h"
#include "cmd/view/view.h"

namespace cellwright_engine::cmd::view {

// Workbooks are replaced, not written to: the sheet is copied, changed and put into a copy of the
// workbook, so other holders of the old one still see the old values.
Result change_in_place(Session& session, std::size_t index,
                       const std::function<void(cellwright_model::sheet::Sheet&)>& change) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const auto& wb = *doc->workbook;
  if (index >= wb.sheets.size()) return EngineError::no_workbook();
  auto sheet = std::make_shared<cellwright_model::sheet::Sheet>(*wb.sheets[index]);
  change(*sheet);
  // Only zoom and view are compared, the two settings the callers here change. Setting the same
  // value again keeps the present workbook.
  if (sheet->zoom == wb.sheets[index]->zoom && sheet->view == wb.sheets[index]->view) return Json();
  // This compares which workbook object is held, not its contents, so it has to be read before the
  // new one is installed. A document that was clean then gets the new workbook as its saved one
  // too, while one with unsaved changes keeps its older saved one.
  const bool clean = doc->saved == doc->workbook;
  auto copy = std::make_shared<cellwright_model::workbook::Workbook>(wb);
  copy->sheets[index] = std::move(sheet);
  // `wb` refers to the workbook being replaced here, so it must not be read after this line.
  doc->workbook = std::move(copy);
  if (clean) doc->saved = doc->workbook;
  return Json();
}

Result zoom(Session& session, const Json& params) {
  const auto percent = f64_param(params, "percent");
  if (!percent || !std::isfinite(*percent))
    return EngineError::bad_params("view.zoom", "missing `percent`");
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  // The fraction is dropped and the result is held to 10..400 before the cast: 99.9 gives 99, and
  // both 9.7 and -3 give 10.
  const auto value = static_cast<std::uint16_t>(std::clamp(std::trunc(*percent), 10.0, 400.0));
  Result r = change_in_place(session, doc->workbook->active_sheet,
                             [value](cellwright_model::sheet::Sheet& s) { s.zoom = value; });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  return Json{{"zoom", value}};
}

Result zoom100(Session& session, const Json&) { return zoom(session, Json{{"percent", 100}}); }

Result zoom_to_selection(Session& session, const Json& params) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const auto* sheet = doc->workbook->sheet(doc->workbook->active_sheet);
  if (sheet == nullptr) return EngineError::no_workbook();
  const auto& sel = doc->selection;
  // With several ranges selected, the last one is fitted; with none, the active cell.
  const RangeRef r = sel.ranges.empty() ? RangeRef::single(sel.active) : sel.ranges.back();
  // The left edge of the column after the last one closes the span, so the last column counts in
  // full. The minimum of 1 keeps the divisions below from dividing by zero.
  const double w = std::max(sheet->col_left(r.end.col + 1) - sheet->col_left(r.start.col), 1.0);
  const double h = std::max(sheet->row_top(r.end.row + 1) - sheet->row_top(r.start.row), 1.0);
  const double vw = f64_param(params, "viewWidth").value_or(1200);
  const double vh = f64_param(params, "viewHeight").value_or(700);
  // The tighter side decides. A selection 600 wide and 200 high in the default 1200 by 700 view
  // gives min(2, 3.5), so 200 percent.
  double percent = 100 * std::min(vw / w, vh / h);
  if (!std::isfinite(percent)) percent = 100;
  // Rounding down keeps the selection inside the view, where rounding up could push its edge out.
  return zoom(session, Json{{"percent", std::floor(std::clamp(percent, 10.0, 400.0))}});
}

}  // namespace cellwright_engine::cmd::view

namespace cellwright_engine::cmd::extra {

// The mode is answered by name even when the sheet was already in it and nothing was replaced.
Result set_view(Session& session, const Json& params, cellwright_model::sheet::SheetViewMode mode) {
  auto si = target_sheet(session, params);
  if (auto* e = error_of(si)) return *e;
  Result r = view::change_in_place(session, std::get<std::size_t>(si),
                                   [mode](cellwright_model::sheet::Sheet& s) { s.view = mode; });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  return Json{{"view", std::string(cellwright_model::sheet::view_mode_name(mode))}};
}

Result view_normal(Session& session, const Json& params) {
  return set_view(session, params, cellwright_model::sheet::SheetViewMode::Normal);
}
Result view_page_layout(Session& session, const Json& params) {
  return set_view(session, params, cellwright_model::sheet::SheetViewMode::PageLayout);
}
Result view_page_break_preview(Session& session, const Json& params) {
  return set_view(session, params, cellwright_model::sheet::SheetViewMode::PageBreakPreview);
}

}  // namespace cellwright_engine::cmd::extra
