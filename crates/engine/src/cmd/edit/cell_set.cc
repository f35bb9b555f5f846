/*
 * Writes a single cell or a block of cells from JSON parameters, sets the selection, and steps
 * through the undo history. Both writers settle the sheet and position first and then change the
 * workbook inside a transaction, turning text into cells with input_to_cell. They note the merged
 * areas under the target before writing and check them against the sheet afterwards, so that order
 * has to stay. Selection and history work on the document directly, without a transaction; a
 * history step swaps whole workbook snapshots between the undo and redo stacks.
 */
#include <cmath>

#include "cmd/edit/edit.h"
#include "cmd/format/format.h"
#include "cmd/hooks.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::edit {

using cellwright_core::value::Value;
using cellwright_model::cell::Cell;

namespace {

// Stores the result of input_to_cell: a cell, or the removal of the position.
void store(Sheet& sheet, std::uint32_t row, std::uint32_t col, std::optional<Cell> cell) {
  if (cell) {
    sheet.set_cell(row, col, std::move(*cell));
  } else {
    sheet.remove_cell(row, col);
  }
}

}  // namespace

// Writes to the named cell, or to the active cell when none is named, and answers with the value
// the cell displays afterwards. With "array" the content goes to the first cell of an area
// instead, which may be another cell than the named one.
Result cell_set(Session& session, const Json& params) {
  auto sheet_r = target_sheet(session, params);
  if (failed(sheet_r)) return err(sheet_r);
  const std::size_t si = std::get<std::size_t>(sheet_r);
  auto cell_r = cell_param_on(session, params, "cell", si);
  if (failed(cell_r)) return err(cell_r);
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const CellRef cell = std::get<std::optional<CellRef>>(cell_r).value_or(doc->selection.active);
  const Json* input = nullptr;
  // Text typed by the user; a `value` is stored as the value it is.
  bool typed = false;
  if (params.is_object()) {
    // `input` wins when both are given, and one that is present but null still counts as given.
    // The choice matters later: only typed input gets the percent handling and the column
    // widening, and only a `value` keeps its exact number.
    if (auto it = params.find("input"); it != params.end()) {
      input = &*it;
      typed = true;
    } else if (auto v = params.find("value"); v != params.end()) {
      input = &*v;
    }
  }
  if (input == nullptr) return bad("cell.set", std::string_view("missing `input` (or `value`)"));
  const std::string text = json_to_input(*input);
  const bool array = bool_param(params, "array").value_or(false);

  const Sheet* sheet = doc->workbook->sheet(si);
  if (sheet == nullptr) return EngineError::no_workbook();
  // A protected sheet refuses only cells whose style is locked, and for those the ranges already
  // unlocked in this document are taken into account.
  if (sheet_protected(*sheet) &&
      doc->workbook->styles.get(sheet->style_id(cell.row, cell.col)).protection.locked) {
    if (auto m = check_cell_editable(*sheet, cell.row, cell.col, doc->unlocked_ranges); !m)
      return EngineError::failed(m.error());
  }

  const std::int32_t year = typed_year(session);
  // A number sent as a value is that number to the last bit, though its text, read as typed
  // digits are, keeps fifteen of them.
  const auto exact = [&](std::optional<Cell>& c) {
    // Applies only where the text was read as a plain number. 0.30000000000000004 sent as a value
    // would otherwise be stored as 0.3.
    if (typed || !input->is_number() || !c || c->formula || !c->value.is_number()) return;
    const double x = input->get<double>();
    // Negative zero compares equal to zero and is stored as plain 0.
    if (std::isfinite(x)) c->value = Value::number(x == 0 ? 0.0 : x);
  };
  Result r = cmd::transact(session, [&](Ctx& ctx) -> Result {
    if (!array) {
      // The text is read before the sheet is asked for, so input that does not read returns its
      // error with no cell stored.
      auto content = input_to_cell(text, si, cell.row, cell.col, ctx.workbook, year);
      if (auto* e = std::get_if<EngineError>(&content)) return *e;
      if (typed) typed_percent(text, std::get<std::optional<Cell>>(content), ctx.workbook);
      exact(std::get<std::optional<Cell>>(content));
      auto s = ctx.sheet_mut(si);
      if (auto* e = std::get_if<EngineError>(&s)) return *e;
      // A merged area shows its first cell only: what is written into a cell it covers would
      // stand there unseen, so it is refused as typing there is.
      const auto landed_on = merges_meeting(*std::get<Sheet*>(s), RangeRef::single(cell));
      store(*std::get<Sheet*>(s), cell.row, cell.col,
            std::get<std::optional<Cell>>(std::move(content)));
      PLV_TRY(check_merged_covers(landed_on, *std::get<Sheet*>(s), {cell}));
      if (typed)
        format::widen_for_typed_number(ctx.workbook, *std::get<Sheet*>(s), cell.row, cell.col);
      ctx.changed.push_back(Changed{si, cell.row, cell.col});
      return Json();
    }
    // The array covers the current selection if that lies on the active sheet and holds the cell,
    // else the cell alone. With B2:B5 selected and B3 named, the area is B2:B5 and the formula
    // goes into B2.
    RangeRef area = RangeRef::single(cell);
    const RangeRef cur = ctx.selection.current();
    if (si == ctx.workbook.active_sheet && cur.contains(cell)) area = cur;
    const bool multi = area.start != area.end;
    if (multi) {
      for (const auto& t : ctx.workbook.sheet(si)->tables) {
        if (t.range.intersection(area))
          return EngineError::failed("Multi-cell array formulas aren't allowed in tables.");
      }
    }
    // Read as standing in the area's first cell, since that is where it is stored.
    auto content = input_to_cell(text, si, area.start.row, area.start.col, ctx.workbook, year);
    if (auto* e = std::get_if<EngineError>(&content)) return *e;
    if (typed) typed_percent(text, std::get<std::optional<Cell>>(content), ctx.workbook);
    exact(std::get<std::optional<Cell>>(content));
    Cell anchor = std::get<std::optional<Cell>>(std::move(content)).value_or(Cell());
    // Formulas are held through a shared reference, so a new one carrying the area is made and put
    // in place of the old.
    if (anchor.formula)
      anchor.formula = cellwright_model::cell::FormulaRef::make(anchor.formula->with_array(area));
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    Sheet& sh = *std::get<Sheet*>(s);
    // Only stored cells are visited, so an area of any size is emptied whole.
    std::vector<CellRef> clear;
    // Positions are gathered first and emptied in a second pass, because set_cell changes the very
    // store that is being walked here.
    for (auto pc : sh.cells.iter_range(area)) {
      if (!pc.cell.value.is_empty() || pc.cell.formula) clear.push_back(pc.pos);
    }
    // Only content goes; each emptied cell keeps its own style. The first cell may be among them
    // and is written again just below.
    for (const auto& p : clear)
      sh.set_cell(p.row, p.col, Cell(Value(), {}, sh.cells.get(p.row, p.col)->style));
    const auto landed_on = merges_meeting(sh, RangeRef::single(area.start));
    sh.set_cell(area.start.row, area.start.col, std::move(anchor));
    PLV_TRY(check_merged_covers(landed_on, sh, {area.start}));
    ctx.changed.push_back(Changed{si, area.start.row, area.start.col});
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  // Looked up anew, since the sheet pointer taken before the transaction belongs to the earlier
  // state of the workbook.
  const DocState* after = session.active_doc();
  const Sheet* now = after->workbook->sheet(si);
  Json out = Json::object();
  out["cell"] = cell.a1();
  out["value"] = now != nullptr ? now->value(cell.row, cell.col).display() : std::string();
  return out;
}

// Only the first cell of the target range counts; the size of the block comes from `values`. Rows
// may differ in length, and a row that is not an array is taken as a single cell.
Result range_set_values(Session& session, const Json& params) {
  auto sheet_r = target_sheet(session, params);
  if (failed(sheet_r)) return err(sheet_r);
  const std::size_t si = std::get<std::size_t>(sheet_r);
  auto range_r = target_range(session, params);
  if (failed(range_r)) return err(range_r);
  const CellRef top = std::get<RangeRef>(range_r).start;
  if (!params.is_object() || !params.contains("values") || !params["values"].is_array()) {
    return bad("range.setValues", std::string_view("missing `values` (array of rows)"));
  }
  const Json& rows = params["values"];
  if (rows.size() > cellwright_core::addr::kRowCount)
    return bad("range.setValues", std::string_view("too many rows"));
  std::uint64_t count = 0;
  const std::int32_t year = typed_year(session);
  Result r = cmd::transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    // Values may not land in the cells a merged area covers, as for a single cell.
    std::size_t widest = 0;
    // The widest row sets the block searched for merged areas, so that no cell written from a
    // longer row lies outside it.
    for (const Json& items : rows) widest = std::max(widest, items.is_array() ? items.size() : 1);
    std::vector<RangeRef> landed_on;
    std::vector<CellRef> written;
    if (!rows.empty() && widest > 0) {
      // Cuts the block off at the last row and column of the sheet, as the loops below do. The
      // sums are made in 64 bits and narrowed only after the cut.
      const auto last = [](std::uint64_t v, std::uint32_t max) {
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, max));
      };
      // The subtractions of 1 rely on the test above: with no rows, or only empty ones, there is
      // no block to search.
      const RangeRef block(top, CellRef(last(top.row + rows.size() - 1, cellwright_core::addr::kMaxRow),
                                        last(top.col + widest - 1, cellwright_core::addr::kMaxCol)));
      landed_on = merges_meeting(*std::get<Sheet*>(s), block);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::uint64_t row = std::uint64_t{top.row} + r;
      // Values past the sheet's edge are dropped without an error and are not in the returned
      // count.
      if (row > cellwright_core::addr::kMaxRow) break;
      const Json& items = rows[r];
      const std::size_t n = items.is_array() ? items.size() : 1;
      for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t col = std::uint64_t{top.col} + i;
        if (col > cellwright_core::addr::kMaxCol) break;
        const Json& item = items.is_array() ? items[i] : items;
        const auto rr = static_cast<std::uint32_t>(row), cc = static_cast<std::uint32_t>(col);
        Sheet& sh = *ctx.workbook.sheet_mut(si);
        // Numbers and booleans are stored as they are, without passing through text, so a number
        // keeps all its digits and the cell keeps its style.
        if (item.is_number() || item.is_boolean()) {
          Value v;
          if (item.is_boolean()) {
            v = Value::boolean(item.get<bool>());
          } else {
            double x = item.get<double>();
            // A cell cannot hold infinity or NaN as a number, so the error value Num stands in for
            // it.
            if (!std::isfinite(x)) {
              v = Value::error(cellwright_core::value::CellError::Num);
            } else {
              v = Value::number(x == 0 ? 0.0 : x);
            }
          }
          sh.set_cell(rr, cc, Cell(std::move(v), {}, sh.style_id(rr, cc)));
        } else {
          // Strings, nulls and other items are read as input text, so a string can become a
          // formula, and a result without a cell removes what stood there.
          auto content = input_to_cell(json_to_input(item), si, rr, cc, ctx.workbook, year);
          if (auto* e = std::get_if<EngineError>(&content)) return *e;
          store(*ctx.workbook.sheet_mut(si), rr, cc,
                std::get<std::optional<Cell>>(std::move(content)));
        }
        ctx.changed.push_back(Changed{si, rr, cc});
        // Positions are collected only when the block meets a merged area, which spares a large
        // plain block a second list of its cells.
        if (!landed_on.empty()) written.push_back(CellRef(rr, cc));
        ++count;
      }
    }
    PLV_TRY(check_merged_covers(landed_on, *ctx.workbook.sheet(si), std::move(written)));
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  Json out = Json::object();
  out["cells"] = count;
  return out;
}

// Replaces the selection and shows its sheet. The last range given is the current one: the active
// cell and the anchor both start at its first cell.
Result selection_set(Session& session, const Json& params) {
  auto sheet_r = target_sheet(session, params);
  if (failed(sheet_r)) return err(sheet_r);
  const std::size_t si = std::get<std::size_t>(sheet_r);
  auto ranges_r = target_ranges(session, params);
  if (failed(ranges_r)) return err(ranges_r);
  auto ranges = std::get<std::vector<RangeRef>>(ranges_r);
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  doc->wb_switch_sheet(si);
  // Guarantees that back() below has a range to read.
  if (ranges.empty()) ranges.push_back(RangeRef());
  Selection sel;
  sel.ranges = ranges;
  sel.active = ranges.back().start;
  sel.anchor = ranges.back().start;
  auto act = cell_param_on(session, params, "active", si);
  if (failed(act)) return err(act);
  // Moves the active cell only; the anchor stays at the start of the last range.
  if (auto a = std::get<std::optional<CellRef>>(act)) sel.active = *a;
  if (const Sheet* sheet = doc->workbook->sheet(si)) {
    sel.expand_merges(*sheet);
    // A merged area is one cell known by its first cell: a click on the part of it that covers
    // another cell makes that first cell active, so the name box shows it, the arrows leave the
    // area from it and a Shift extension grows from it, as they do after a click on that cell.
    for (CellRef* c : {&sel.active, &sel.anchor})
      if (const RangeRef* m = sheet->merge_at(c->row, c->col)) *c = m->start;
  }
  doc->selection = std::move(sel);
  Json out = Json::object();
  out["selection"] = doc->selection.a1();
  out["active"] = doc->selection.active.a1();
  return out;
}

namespace {

// Undo and redo are the same walk with the two stacks exchanged. With states A, B, C and C
// current, undoing two steps puts C and then B on the redo stack and leaves A, so the next redo
// brings back B.
Result step_history(Session& session, const Json& params, bool undoing) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  // A missing count and a count of 0 both mean one step.
  const std::uint32_t steps = std::max<std::uint32_t>(u32_param(params, "steps").value_or(1), 1);
  auto& from = undoing ? doc->undo : doc->redo;
  auto& to = undoing ? doc->redo : doc->undo;
  // Keeps the workbook from before the first step, as the work after the loop compares against it
  // once, however many steps were taken.
  Snapshot left = doc->workbook;
  std::string label;
  // Asking for more steps than there are stops at the oldest or newest state. With nothing to step
  // through the call still succeeds, and the label it returns is empty.
  for (std::uint32_t i = 0; i < steps && !from.empty(); ++i) {
    HistoryEntry e = std::move(from.back());
    from.pop_back();
    // The entry moved to the other stack records the state being left, selection included.
    to.push_back(HistoryEntry{e.label, doc->workbook, doc->selection});
    doc->workbook = std::move(e.workbook);
    doc->selection = std::move(e.selection);
    // Each step overwrites the label, so the answer names the last one taken. The move has to
    // follow the push above, which still copies it.
    label = std::move(e.label);
  }
  // Done before the calculation is told of the change, so that the graph is compared with the
  // workbook that finally stands.
  doc->workbook = extra::keep_watch_list(*left, doc->workbook);
  // The step brings back the workbook with its values; the graph follows
  // from the formulas that differ, not from a rebuild of every formula.
  doc->calc.restored(*left, *doc->workbook);
  // Goes up by one per call, for undo as well, so a restored older state does not bring back its
  // older number.
  doc->revision += 1;
  Json out = Json::object();
  out[undoing ? "undone" : "redone"] = label;
  return out;
}

}  // namespace

Result undo(Session& session, const Json& params) { return step_history(session, params, true); }
Result redo(Session& session, const Json& params) { return step_history(session, params, false); }

}  // namespace cellwright_engine::cmd::edit
