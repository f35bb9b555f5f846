// The Clear commands and the start of in-cell editing.
#include <algorithm>

#include "cmd/data/validation.h"
#include "cmd/edit/edit.h"
#include "cmd/hooks.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::edit {

using cellwright_core::value::Value;
using cellwright_model::cell::Cell;

Result clear(Session& session, const Json& params, std::string_view kind) {
  auto sheet_r = target_sheet(session, params);
  if (auto* e = std::get_if<EngineError>(&sheet_r)) return *e;
  const std::size_t si = std::get<std::size_t>(sheet_r);
  auto ranges_r = target_ranges(session, params);
  if (auto* e = std::get_if<EngineError>(&ranges_r)) return *e;
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const auto ranges =
      unfiltered(doc->workbook->sheet(si), std::get<std::vector<RangeRef>>(std::move(ranges_r)));

  // Delete over checked checkboxes first unchecks them; a second Delete removes them.
  bool checked = false;
  if (kind == "contents") {
    if (const Sheet* sh = doc->workbook->sheet(si)) {
      const auto used = sh->used_range();
      for (const auto& r : ranges) {
        if (checked || !used) break;
        auto area = r.intersection(*used);
        if (!area) continue;
        for (auto pc : sh->cells.iter_range(*area)) {
          if (pc.cell.value.is_bool() && pc.cell.value.as_bool() &&
              extra::is_checkbox_cell(*doc->workbook, si, pc.pos.row, pc.pos.col)) {
            checked = true;
            break;
          }
        }
      }
    }
  }

  Result r = cmd::transact(session, [&](Ctx& ctx) -> Result {
    for (const auto& range : ranges) {
      const Sheet* view = ctx.workbook.sheet(si);
      if (view == nullptr) continue;
      // A note or a link may stand on a cell that holds nothing else, past the stored cells.
      const bool notes =
          (kind == "comments" || kind == "all") && holds_inside(view->comments, range);
      const bool links =
          (kind == "hyperlinks" || kind == "all") && holds_inside(view->hyperlinks, range);
      if (notes || links) {
        Sheet& sh = *ctx.workbook.sheet_mut(si);
        if (notes) erase_inside(sh.comments, range);
        if (links) erase_inside(sh.hyperlinks, range);
        view = &sh;
      }
      // Conditional formats are formats of the cells they cover, empty ones among them, and
      // go with the rest, as in Excel.
      if ((kind == "all" || kind == "formats") &&
          std::any_of(view->cond_formats.begin(), view->cond_formats.end(), [&](const auto& cf) {
            return std::any_of(cf.ranges.begin(), cf.ranges.end(), [&](const RangeRef& r) {
              return r.intersection(range).has_value();
            });
          })) {
        Sheet& sh = *ctx.workbook.sheet_mut(si);
        for (auto& cf : sh.cond_formats) data::remove_rule_cells(cf, range);
        std::erase_if(sh.cond_formats, [](const auto& cf) { return cf.ranges.empty(); });
        view = &sh;
      }
      // A merged area goes when the target covers it, also where it reaches past the stored
      // cells (a title merged wider than the list under it, an empty merged cell).
      if ((kind == "all" || kind == "formats") &&
          std::any_of(view->merges.begin(), view->merges.end(),
                      [&](const RangeRef& m) { return range.contains_range(m); })) {
        Sheet& sh = *ctx.workbook.sheet_mut(si);
        std::erase_if(sh.merges, [&](const RangeRef& m) { return range.contains_range(m); });
        for (auto pc : sh.cells.iter_range(range))
          ctx.changed.push_back(Changed{si, pc.pos.row, pc.pos.col});
        view = &sh;
      }
      const auto used = view->used_range();
      if (!used) continue;
      const auto area = range.intersection(*used);
      if (!area) continue;
      std::vector<std::pair<cellwright_core::addr::CellRef, Cell>> cells;
      for (auto pc : view->cells.iter_range(*area)) cells.emplace_back(pc.pos, pc.cell);
      for (const auto& [pos, c] : cells) ctx.changed.push_back(Changed{si, pos.row, pos.col});
      Sheet& sh = *ctx.workbook.sheet_mut(si);
      if (kind == "contents") {
        for (auto& [pos, c] : cells) {
          if (ctx.workbook.styles.get(c.style).num_fmt.text() == "checkbox") {
            if (checked) {
              sh.set_cell(pos.row, pos.col, Cell(Value::boolean(false), {}, c.style));
            } else {
              const auto style = ctx.workbook.styles.derive(c.style, [](auto& s) {
                s.num_fmt = cellwright_model::style::NumFmtCode("General");
              });
              sh.set_cell(pos.row, pos.col, Cell(Value(), {}, style));
            }
          } else {
            sh.set_cell(pos.row, pos.col, Cell(Value(), {}, c.style));
          }
        }
      } else if (kind == "all") {
        for (const auto& [pos, c] : cells) sh.remove_cell(pos.row, pos.col);
      } else if (kind == "formats") {
        for (const auto& [pos, c] : cells) sh.set_style(pos.row, pos.col, 0);
      }
    }
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  return Json();
}

Result begin_edit(Session& session, const Json&) {
  if (session.active_doc() == nullptr) return EngineError::no_workbook();
  // Without an initial text the editor starts from the cell's own formula or text.
  session.ui_requests.push_back(UiRequest{UiRequest::Kind::Edit, {}, std::nullopt});
  return Json();
}

}  // namespace cellwright_engine::cmd::edit
