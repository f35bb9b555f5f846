// The format painter: pick up the selection's styles, then paint them over a range.
#include "cmd/edit/edit.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::edit {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;

namespace {
// The most cells that one call paints; both loops test it.
constexpr std::uint64_t kPaintLimit = 2000000;
}

// Works in two calls: one without "apply" records the selection in the session, a later one with
// "apply" paints it.
Result format_painter(Session& session, const Json& params) {
  std::optional<RangeRef> apply;
  if (auto a = str_param(params, "apply")) apply = RangeRef::parse(*a);
  if (!apply) {
    const DocState* doc = session.active_doc();
    if (doc == nullptr) return EngineError::no_workbook();
    // Keeps the workbook, sheet and range, not the styles themselves; those are read cell by cell
    // when painting.
    session.format_pick = FormatPick{doc->workbook, doc->workbook->active_sheet,
                                     doc->selection.current(),
                                     bool_param(params, "sticky").value_or(false)};
    return Json();
  }
  if (!session.format_pick) return EngineError::failed("Pick up a format first.");
  const FormatPick pick = *session.format_pick;
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const std::size_t ts = doc->workbook->active_sheet;
  // A style id has meaning only within its own style table. Between workbooks whose tables differ,
  // each style is interned into the target's table first, and the id from there is used.
  const bool same_styles = pick.workbook == doc->workbook || pick.workbook->styles == doc->workbook->styles;
  Result r = cmd::transact(session, [&](Ctx& ctx) -> Result {
    RangeRef target = *apply;
    const std::uint32_t H = pick.range.end.row - pick.range.start.row + 1;
    const std::uint32_t W = pick.range.end.col - pick.range.start.col + 1;
    // A single target cell grows to the size of the picked block: three rows by two columns
    // applied at D5 paint D5:E7. The sums are done in 64 bits and then cut at the sheet's edge.
    if (target.start == target.end) {
      target.end = CellRef(
          static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{target.start.row} + H - 1, kMaxRow)),
          static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{target.start.col} + W - 1, kMaxCol)));
    }
    const Sheet* from = pick.workbook->sheet(pick.sheet);
    if (from == nullptr) return Json();
    auto s = ctx.sheet_mut(ts);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    Sheet& out = *std::get<Sheet*>(s);
    std::uint64_t painted = 0;
    for (std::uint32_t row = target.start.row; painted < kPaintLimit; ++row) {
      for (std::uint32_t col = target.start.col; painted < kPaintLimit; ++col) {
        // The remainder repeats the picked block over a larger target: two picked rows over five
        // rows give rows 1, 2, 1, 2, 1 of the pick.
        const std::uint32_t sr = pick.range.start.row + (row - target.start.row) % H;
        const std::uint32_t sc = pick.range.start.col + (col - target.start.col) % W;
        auto id = from->style_id(sr, sc);
        if (!same_styles) id = ctx.workbook.styles.intern(pick.workbook->styles.get(id));
        out.set_style(row, col, id);
        ctx.changed.push_back(Changed{ts, row, col});
        ++painted;
        // The end is tested after painting, so the last column is included.
        if (col == target.end.col) break;
      }
      if (row == target.end.row) break;
    }
    Selection sel;
    sel.ranges = {target};
    sel.active = target.start;
    sel.anchor = target.start;
    ctx.selection = sel;
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  // Reached only when the transaction succeeded, so a failed paint keeps the pick for another try.
  if (!pick.sticky) session.format_pick.reset();
  return Json();
}

}  // namespace cellwright_engine::cmd::edit
