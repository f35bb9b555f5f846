// Merging: a rectangle in the sheet's merge list stands for its top-left cell, whose content
// is the only one kept.
#include <algorithm>

#include "cellwright_core/cell_error.h"
#include "cmd/format/format.h"

namespace cellwright_engine::cmd::format {

using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::style::HAlign;

namespace {

// Adds and removes merged rectangles, and empties the cells a merge covers. merge picks the mode
// and opens the transaction; merge_body then edits the merge list for each range, clears contents
// through clear_except and lets touch_spills queue the formulas whose spilling may be affected.
// Cleared cells and queued formulas both go into ctx.changed. For centring, the alignment is set
// in the same transaction after the merge.
bool overlaps(const RangeRef& a, const RangeRef& b) { return a.intersection(b).has_value(); }

// Empties every stored cell of the range except `keep`, through the stored cells only, so a
// huge merge costs what it holds.
void clear_except(Ctx& ctx, std::size_t index, Sheet& s, const RangeRef& r, CellRef keep) {
  // Positions are collected first, so the cells are not modified while they are being iterated.
  std::vector<CellRef> filled;
  for (auto pc : s.cells.iter_range(r)) {
    if (pc.pos == keep) continue;
    // Cells that hold only a style are skipped, as they have no content to clear.
    if (!pc.cell.value.is_empty() || pc.cell.formula) filled.push_back(pc.pos);
  }
  for (const CellRef& c : filled) {
    // The replacement cell has no value or formula but keeps its style.
    s.set_cell(c.row, c.col, Cell(Value(), {}, s.cells.get(c.row, c.col)->style));
    ctx.changed.push_back(Changed{index, c.row, c.col});
  }
}

// Formulas whose spill areas meet the changed merge layout are evaluated again.
void touch_spills(Ctx& ctx, std::size_t index, const Sheet& s, const RangeRef& r) {
  for (const auto& [anchor, area] : s.spill_ranges) {
    if (overlaps(area, r)) ctx.changed.push_back(Changed{index, anchor.row, anchor.col});
  }
  // A blocked formula has no spill area to compare, so it is found by its error. Spills run down
  // and right, so only formulas at or before the range's last row and column can reach it. For
  // rows 4 to 6 and columns 2 to 3, that means rows 0 to 6 and columns 0 to 3.
  const RangeRef upto(CellRef(0, 0), r.end);
  for (auto pc : s.cells.iter_range(upto)) {
    if (pc.cell.formula && pc.cell.value.is_error() &&
        pc.cell.value.as_error() == CellError::Spill)
      ctx.changed.push_back(Changed{index, pc.pos.row, pc.pos.col});
  }
}

Result merge_body(Ctx& ctx, const std::vector<RangeRef>& ranges, std::size_t index,
                  std::string_view mode) {
  std::vector<RangeRef> removed;
  for (const RangeRef& r : ranges) {
    auto sm = ctx.sheet_mut(index);
    if (auto* e = std::get_if<EngineError>(&sm)) return *e;
    Sheet& s = *std::get<Sheet*>(sm);
    // Merges that do not overlap move to the front in their old order. The rest are saved in
    // `removed` before they are erased, because touch_spills needs them later.
    auto keep = std::stable_partition(s.merges.begin(), s.merges.end(),
                                      [&](const RangeRef& m) { return !overlaps(m, r); });
    removed.insert(removed.end(), keep, s.merges.end());
    s.merges.erase(keep, s.merges.end());
    // Unmerging ends here: the merge goes, but contents cleared earlier are not brought back.
    if (mode == "unmerge") continue;
    if (mode == "across") {
      // A single column has nothing to join across.
      if (r.start.col == r.end.col) continue;
      // The 64-bit counter lets the loop end even if the last row is the largest 32-bit value.
      for (std::uint64_t row = r.start.row; row <= r.end.row; ++row) {
        const auto rr = static_cast<std::uint32_t>(row);
        const RangeRef line(CellRef(rr, r.start.col), CellRef(rr, r.end.col));
        s.merges.push_back(line);
        clear_except(ctx, index, s, line, line.start);
      }
      continue;
    }
    // A single cell makes no merge, though one it touched has already been removed.
    if (r.start == r.end) continue;
    s.merges.push_back(r);
    clear_except(ctx, index, s, r, r.start);
  }
  const Sheet* s = ctx.workbook.sheet(index);
  if (s == nullptr) return EngineError::failed("no such sheet");
  // An old merge can reach beyond the given ranges. Unmerging from one cell of a 3 by 3 merge
  // frees all nine cells, so the removed rectangles are checked as well.
  std::vector<RangeRef> touched = ranges;
  touched.insert(touched.end(), removed.begin(), removed.end());
  for (const RangeRef& r : touched) touch_spills(ctx, index, *s, r);
  return Json();
}

}  // namespace

Result merge(Session& session, const Json& params, std::string_view mode) {
  auto sheet = target_sheet(session, params);
  if (auto* e = std::get_if<EngineError>(&sheet)) return *e;
  auto ranges = target_ranges(session, params);
  if (auto* e = std::get_if<EngineError>(&ranges)) return *e;
  const std::size_t index = std::get<std::size_t>(sheet);
  const auto& list = std::get<std::vector<RangeRef>>(ranges);
  // Merge & Center acts as a toggle: if each range is already a merge of exactly that size, the
  // command unmerges instead. The centred alignment then stays, since only merge_body runs.
  if (mode == "center") {
    const DocState* doc = session.active_doc();
    if (doc == nullptr) return EngineError::no_workbook();
    if (const Sheet* s = doc->workbook->sheet(index)) {
      const bool all_merged = std::all_of(list.begin(), list.end(), [&](const RangeRef& r) {
        return std::find(s->merges.begin(), s->merges.end(), r) != s->merges.end();
      });
      if (all_merged) mode = "unmerge";
    }
  }
  if (mode != "center") {
    return transact(session, [&](Ctx& ctx) { return merge_body(ctx, list, index, mode); });
  }
  // Merge & Center is one command and one undo step: the merge and the centring share the
  // transaction, so either both happen or neither does.
  PLV_TRY(format_protection(session, index));
  const Change center = [](Style& s) { s.align.h = HAlign::Center; };
  return transact(session, [&](Ctx& ctx) -> Result {
    Result r = merge_body(ctx, list, index, mode);
    if (std::holds_alternative<EngineError>(r)) return r;
    // restyle would start with its own preamble and transaction, so the bare per-cell loop is used
    // inside this one.
    return restyle_ranges(ctx, list, index, center);
  });
}

}  // namespace cellwright_engine::cmd::format
