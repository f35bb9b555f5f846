/*
 * Steps through comments, turns notes into threaded comments, flips two display flags and gathers
 * read-only reports on the workbook. Stepping moves the active sheet and the selection directly on
 * the document, while the conversion edits sheets inside transact. The display toggles write to
 * the session and need no document. The accessibility check and the statistics only read, and
 * build their JSON answer from the sheets.
 */
#include "cmd/review/tools.h"

#include <string>
#include <tuple>

#include "cmd/hooks.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::review {

Result step_comment(Session& session, bool forward) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const auto cells = comment_cells(session);
  if (cells.empty()) return EngineError::failed("There are no comments in this workbook.");
  // Positions compare as (sheet, row, column) tuples, and the nearest comment is the first hit
  // only if comment_cells yields them in ascending order. From (0, 4, 1), with comments at (0, 1,
  // 0), (0, 4, 3) and (1, 0, 0), forward picks (0, 4, 3) and backward (0, 1, 0). The strict
  // comparisons pass over a comment on the active cell itself.
  const auto here = std::make_tuple(doc->workbook->active_sheet, doc->selection.active.row, doc->selection.active.col);
  auto pos = [](const auto& c) { return std::make_tuple(c.first, c.second.row, c.second.col); };
  const std::pair<std::size_t, CellRef>* pick = nullptr;
  if (forward) {
    for (const auto& c : cells) {
      if (pos(c) > here) {
        pick = &c;
        break;
      }
    }
    // Past the last comment the search wraps to the first, so a lone comment under the active cell
    // is picked again.
    if (pick == nullptr) pick = &cells.front();
  } else {
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
      if (pos(*it) < here) {
        pick = &*it;
        break;
      }
    }
    if (pick == nullptr) pick = &cells.back();
  }
  const auto [si, cell] = *pick;
  // The sheet is switched before the selection is set, so that the new selection belongs to the
  // comment's sheet.
  if (doc->workbook->active_sheet != si) doc->wb_switch_sheet(si);
  doc->selection = Selection::at(cell.row, cell.col);
  doc->selection.expand_merges(*doc->workbook->sheet(si));
  return Json{{"sheet", doc->workbook->sheet(doc->workbook->active_sheet)->name},
              {"cell", RangeRef::single(cell).a1()}};
}

Result convert_notes(Session& session, const Json&) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  // This first pass only reads, so that sheet_mut is later called just for sheets holding a note,
  // and a workbook without notes returns 0 with no transaction. The break lists each sheet once.
  std::vector<std::size_t> with_notes;
  for (std::size_t s = 0; s < doc->workbook->sheets.size(); ++s) {
    for (const auto& [cell, c] : doc->workbook->sheet(s)->comments) {
      if (!c.threaded) {
        with_notes.push_back(s);
        break;
      }
    }
  }
  if (with_notes.empty()) return Json{{"converted", 0}};
  std::size_t count = 0;
  Result r = transact(session, [&](Ctx& ctx) -> Result {
    for (std::size_t s : with_notes) {
      auto sh = ctx.sheet_mut(s);
      if (auto* e = std::get_if<EngineError>(&sh)) return *e;
      for (auto& [cell, c] : std::get<Sheet*>(sh)->comments) {
        if (c.threaded) continue;
        c.threaded = true;
        c.visible = false;
        ++count;
      }
    }
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  return Json{{"converted", count}};
}

namespace {

Result toggle(bool& flag, const Json& params) {
  // Without `on` the flag flips: true becomes false, and the answer reports the new value.
  flag = bool_param(params, "on").value_or(!flag);
  return Json{{"on", flag}};
}

}  // namespace

Result show_comments(Session& session, const Json& params) { return toggle(session.show_comments, params); }
Result show_all_notes(Session& session, const Json& params) { return toggle(session.show_all_notes, params); }

Result accessibility(Session& session, const Json&) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  Json issues = Json::array();
  for (const auto& sp : doc->workbook->sheets) {
    const Sheet& sheet = *sp;
    for (const auto& im : sheet.images) {
      if (im.alt.empty())
        issues.push_back({{"sheet", sheet.name}, {"issue", "Missing alternative text"}, {"object", "Picture " + std::to_string(im.id)}});
    }
    if (!sheet.merges.empty())
      issues.push_back({{"sheet", sheet.name}, {"issue", "Merged cells"}, {"count", sheet.merges.size()}});
    if (sheet.name.starts_with("Sheet")) issues.push_back({{"sheet", sheet.name}, {"issue", "Default sheet name"}});
  }
  return issues;
}

Result stats(Session& session, const Json&) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  // Guards the dereference below against an active index past the last sheet.
  if (wb.active_sheet >= wb.sheets.size()) return EngineError::no_workbook();
  const Sheet& sheet = *wb.sheet(wb.active_sheet);
  std::uint64_t with_data = 0, formulas = 0;
  sheet.cells.for_each([&](CellRef, const cellwright_model::cell::Cell& c) {
    // The two tallies are independent: a formula cell with a non-empty value counts in both.
    if (!c.value.is_empty()) ++with_data;
    if (c.formula) ++formulas;
  });
  // Stays JSON null when the sheet has no used range.
  Json end = nullptr;
  if (auto used = sheet.used_range()) end = RangeRef::single(used->end).a1();
  std::uint64_t all_cells = 0, tables = 0, charts = 0;
  for (const auto& sp : wb.sheets) {
    all_cells += sp->cells.len();
    tables += sp->tables.size();
    charts += sp->charts.size();
  }
  return Json{{"sheet",
               {{"name", sheet.name},
                {"endOfSheet", end},
                {"cellsWithData", with_data},
                {"formulas", formulas},
                {"tables", sheet.tables.size()},
                {"charts", sheet.charts.size()},
                {"comments", sheet.comments.size()}}},
              {"workbook",
               {{"sheets", wb.sheets.size()},
                {"cellsWithData", all_cells},
                {"tables", tables},
                {"charts", charts},
                {"names", wb.names.size()}}}};
}

}  // namespace cellwright_engine::cmd::review
