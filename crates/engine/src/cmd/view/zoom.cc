// The zoom of the active sheet. A view setting, not an edit: it changes the current workbook
// in place, and a document without unsaved changes stays so.

#include <algorithm>
#include <cmath>

#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cmd/params.h"
#include "cmd/table.h"
#include "cmd/view/view.h"

namespace cellwright_engine::cmd::view {

Result zoom(Session& session, const Json& params) {
  const auto percent = f64_param(params, "percent");
  if (!percent || !std::isfinite(*percent))
    return EngineError::bad_params("view.zoom", "missing `percent`");
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const auto& wb = *doc->workbook;
  if (wb.active_sheet >= wb.sheets.size()) return EngineError::no_workbook();
  const auto value = static_cast<std::uint16_t>(std::clamp(std::trunc(*percent), 10.0, 400.0));
  if (wb.sheets[wb.active_sheet]->zoom == value) return Json();
  const bool clean = doc->saved == doc->workbook;
  auto copy = std::make_shared<cellwright_model::workbook::Workbook>(wb);
  auto sheet = std::make_shared<cellwright_model::sheet::Sheet>(*wb.sheets[wb.active_sheet]);
  sheet->zoom = value;
  copy->sheets[wb.active_sheet] = std::move(sheet);
  doc->workbook = std::move(copy);
  if (clean) doc->saved = doc->workbook;
  return Json();
}

Result zoom100(Session& session, const Json&) { return zoom(session, Json{{"percent", 100}}); }

}  // namespace cellwright_engine::cmd::view
