// Theme and cell-style shortcuts: each prepares the parameters of the general command it
// runs, except New Cell Style, which records a cell's formatting under a name.

#include <cstdio>

#include "cmd/extra/extra.h"
#include "cmd/frame.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::extra {

// Reads the active workbook's theme, border or cell-format state, fills in what the caller left
// out, and passes the result to a general command through execute. The theme and border shortcuts
// change nothing themselves, so the command they run decides what is valid. The style shortcut
// instead edits the workbook in a transaction of its own. Parameters that are not a JSON object
// count as empty.
Result theme_colors(Session& session, const Json& params) {
  Json p = params.is_object() ? params : Json::object();
  if (!p.contains("name")) {
    const DocState* doc = session.active_doc();
    if (doc == nullptr) return EngineError::no_workbook();
    p["name"] = doc->workbook->theme.name;
  }
  return execute(session, "pageLayout.theme", std::move(p));
}

// Sends the current name and colors along with the fonts, so the general theme command receives
// the existing palette. A font the caller omits goes out as null.
Result theme_fonts(Session& session, const Json& params) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const auto& theme = doc->workbook->theme;
  Json colors = Json::array();
  for (const auto c : theme.colors) {
    char text[8];
    // The mask keeps the low 24 bits, so 0xFF4472C4 becomes "#4472C4". That text is seven
    // characters, which with the terminator exactly fills the buffer.
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(c & 0xFFFFFF));
    colors.push_back(text);
  }
  const Json* major = member(params, "major");
  const Json* minor = member(params, "minor");
  return execute(session, "pageLayout.theme",
                 Json{{"name", theme.name},
                      {"colors", colors},
                      {"majorFont", major != nullptr ? *major : Json()},
                      {"minorFont", minor != nullptr ? *minor : Json()}});
}

Result draw_border(Session& session, const Json& params) {
  const std::string edge(str_param(params, "edge").value_or("grid"));
  // The four side names pass through unchanged and "outline" becomes "outside". Any other value,
  // the default "grid" included, becomes "all".
  const std::string preset = edge == "top" || edge == "bottom" || edge == "left" || edge == "right"
                                 ? edge
                             : edge == "outline" ? "outside"
                                                 : "all";
  Json p = params.is_object() ? params : Json::object();
  p["preset"] = preset;
  return execute(session, "home.borders", std::move(p));
}

Result new_cell_style(Session& session, const Json& params) {
  const auto name_p = str_param(params, "name");
  if (!name_p) return bad("home.newCellStyle", std::string_view("missing `name`"));
  const std::string name(*name_p);
  const DocState* doc = session.active_doc();
  if (doc == nullptr || doc->workbook->sheet(doc->workbook->active_sheet) == nullptr)
    return EngineError::no_workbook();
  auto cell_r = cell_param(session, params, "fromCell");
  if (auto* e = error_of(cell_r)) return *e;
  const auto at = std::get<std::optional<cellwright_core::addr::CellRef>>(cell_r).value_or(
      doc->selection.active);
  const Workbook& wb = *doc->workbook;
  const auto style = wb.styles.get(wb.sheet(wb.active_sheet)->style_id(at.row, at.col));
  return transact(session, [&](Ctx& ctx) -> Result {
    // Names match without regard to ASCII case, so saving "total" replaces "Total" and the new
    // entry goes to the end of the list.
    std::erase_if(ctx.workbook.cell_styles,
                  [&](const auto& entry) { return plv_base::ascii::iequal(entry.first, name); });
    ctx.workbook.cell_styles.emplace_back(name, style);
    return Json{{"name", name}};
  });
}

}  // namespace cellwright_engine::cmd::extra
