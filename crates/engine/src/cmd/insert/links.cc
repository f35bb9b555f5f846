// Hyperlinks on cells: setting and removing them with the hyperlink look, and following one
// only after the link check has let it through.

#include "cellwright_engine/links.h"
#include "cmd/edit/edit.h"
#include "cmd/frame.h"
#include "cmd/insert/insert.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::insert {

using cellwright_core::addr::CellRef;

namespace {

bool plain_range(std::string_view text) { return RangeRef::parse(text).has_value(); }

// The sheet and cell a link command works on: "sheet", else the sheet of "cell"; the active
// cell by default.
Or<std::pair<std::size_t, CellRef>> link_cell(const Session& session, const Json& params) {
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  auto cell_r = cell_param_on(session, params, "cell", si);
  if (auto* e = error_of(cell_r)) return *e;
  const auto cell = std::get<std::optional<CellRef>>(cell_r);
  // With "sheet" given but no "cell", the active cell's row and column are used on that other
  // sheet.
  return std::make_pair(si, cell.value_or(session.active_doc()->selection.active));
}

}  // namespace

// Answers by elimination: a leading '#', a name or table of the workbook, or something that reads
// as a cell range is inside, and what is left is outside. So B2:C5 is inside, while report.pdf is
// neither a name nor a range and counts as outside.
bool links_outside(const Workbook& wb, std::size_t sheet, std::string_view target) {
  const std::string_view t = plv_base::utf8::trim_white_space(target);
  if (t.starts_with('#')) return false;
  // Names and tables have to be tried before the range test, since a name such as Totals does not
  // parse as a range and would be taken for an outside target.
  if (wb.name(t, sheet) != nullptr || wb.table(t).has_value()) return false;
  const SheetSplit split = split_sheet(t);
  if (!split.sheet) return !plain_range(t);
  if (wb.sheet_index(*split.sheet)) return !plain_range(split.rest);
  // The sheet part matches no sheet here. If it is empty or holds a character from this set, it is
  // taken for a path or address and the target is outside; otherwise Missing!A1 still counts as
  // inside, because its rest is a plain range.
  if (split.sheet->empty() || split.sheet->find_first_of(":\\/?*[]#") != std::string::npos)
    return true;
  return !plain_range(split.rest);
}

Result insert_link(Session& session, const Json& params) {
  auto at_r = link_cell(session, params);
  if (auto* e = error_of(at_r)) return *e;
  const std::size_t si = std::get<std::pair<std::size_t, CellRef>>(at_r).first;
  const CellRef at = std::get<std::pair<std::size_t, CellRef>>(at_r).second;
  // Removal is decided before the target is looked at, so "remove" wins when both are given.
  // Erasing a cell that has no link does nothing and still succeeds.
  if (bool_param(params, "remove").value_or(false)) {
    return transact(session, [&](Ctx& ctx) -> Result {
      auto sh = ctx.sheet_mut(si);
      if (auto* e = error_of(sh)) return *e;
      std::get<Sheet*>(sh)->hyperlinks.erase(at);
      return Json();
    });
  }
  const auto target_p = str_param(params, "target");
  // Without a target the command only asks the UI for its dialog; no transaction is opened and the
  // workbook stays as it is.
  if (!target_p) {
    session.ui_requests.push_back(UiRequest{UiRequest::Kind::Dialog, "insertLink", "{}"});
    return Json();
  }
  const std::string target(*target_p);
  const auto text = str_param(params, "text");
  const auto tip = str_param(params, "tooltip");
  const bool external = links_outside(*session.active_doc()->workbook, si, target);
  return transact(session, [&](Ctx& ctx) -> Result {
    // The old style and content are read before anything is written. The link style is derived
    // from the cell's own style, so the cell's other formatting carries over.
    const auto* current = ctx.workbook.sheet(si);
    const auto base = current != nullptr ? current->style_id(at.row, at.col) : 0;
    const bool empty = current == nullptr || current->value(at.row, at.col).is_empty();
    const auto style =
        ctx.workbook.styles.derive(base, cellwright_model::style::change::hyperlink());
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    Sheet& s = *std::get<Sheet*>(sh);
    std::optional<std::string> shown;
    // Given text replaces the cell's content. Without it, an empty cell shows the target itself,
    // and a filled cell keeps its value and only changes style.
    if (text) {
      shown = std::string(*text);
    } else if (empty) {
      shown = target;
    }
    if (shown) {
      s.set_cell(
          at.row, at.col,
          cellwright_model::cell::Cell(cellwright_core::value::Value::text(*shown), {}, style));
    } else {
      s.set_style(at.row, at.col, style);
    }
    cellwright_model::features::Hyperlink link;
    link.target = target;
    if (tip) link.tooltip = std::string(*tip);
    if (text) link.display = std::string(*text);
    link.external = external;
    // Assigning by cell keeps one link for each cell: a second insert replaces the first, tooltip
    // and display text included.
    s.hyperlinks[at] = std::move(link);
    ctx.changed.push_back(Changed{si, at.row, at.col});
    return Json();
  });
}

// Takes the link from "url", then "target", then the link stored on the cell; the workbook is only
// searched in the last case.
Result open_link(Session& session, const Json& params) {
  std::string link;
  if (auto url = str_param(params, "url")) {
    link = std::string(*url);
  } else if (auto target = str_param(params, "target")) {
    link = std::string(*target);
  } else {
    auto at_r = link_cell(session, params);
    if (auto* e = error_of(at_r)) return *e;
    const auto [si, at] = std::get<std::pair<std::size_t, CellRef>>(at_r);
    const auto* sheet = session.active_doc()->workbook->sheet(si);
    const cellwright_model::features::Hyperlink* found = nullptr;
    if (sheet != nullptr) {
      if (auto it = sheet->hyperlinks.find(at); it != sheet->hyperlinks.end()) found = &it->second;
    }
    if (found == nullptr) return EngineError::failed("There's no hyperlink in this cell.");
    link = found->target;
  }
  // All three sources pass through this one classification, so a link handed in directly gets the
  // same check as a stored one. The link's stored external flag plays no part here.
  const auto kind = links::classify(link);
  if (const auto* in = std::get_if<links::Internal>(&kind)) {
    std::string_view ref = in->target;
    while (ref.starts_with('#')) ref.remove_prefix(1);
    return edit::go_to(session, Json{{"reference", std::string(ref)}});
  }
  if (const auto* web = std::get_if<links::Web>(&kind)) {
    // The engine opens nothing itself: it queues a request for the UI, using the address the
    // classification returned and not the raw link text.
    session.ui_requests.push_back(UiRequest{UiRequest::Kind::OpenUrl, web->url, std::nullopt});
    return Json{{"opened", web->url}};
  }
  return EngineError::failed(std::get<links::Refused>(kind).message);
}

}  // namespace cellwright_engine::cmd::insert
