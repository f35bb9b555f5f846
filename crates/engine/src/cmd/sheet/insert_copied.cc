// Insert Copied Cells: room is made by a row, column or cell insertion, the clipboard is pasted
// there, and a cut of whole rows or columns is then deleted where it was (Insert Cut Cells).
// The nested commands leave one undo step between them, or none when a step fails.
#include <algorithm>
#include <string>

#include "cmd/composite.h"
#include "cmd/edit/paste.h"
#include "cmd/params.h"
#include "cmd/sheet/sheet.h"

namespace cellwright_engine::cmd::sheet {

using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;

namespace {

// Takes one-based row numbers, unlike the zero-based CellRef, so callers add 1. The 64-bit type
// leaves room for that addition.
std::string rows_of(std::uint64_t first1, std::uint64_t last1) {
  return std::to_string(first1) + ":" + std::to_string(last1);
}

std::string cols_of(std::uint32_t first, std::uint32_t last) {
  return RangeRef(CellRef(0, first), CellRef(kMaxRow, last)).a1();
}

// Callers add in 64 bits and clamp here, so a sum beyond the 32-bit range cannot wrap to a small
// index before it is compared.
std::uint32_t cap(std::uint64_t v, std::uint32_t max) { return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, max)); }

// The range moved down (rows) or right (columns) by `by`, cut at the sheet's end.
RangeRef moved(RangeRef r, bool columns, std::uint32_t by) {
  if (columns) {
    r.start.col = cap(std::uint64_t{r.start.col} + by, kMaxCol);
    r.end.col = cap(std::uint64_t{r.end.col} + by, kMaxCol);
  } else {
    r.start.row = cap(std::uint64_t{r.start.row} + by, kMaxRow);
    r.end.row = cap(std::uint64_t{r.end.row} + by, kMaxRow);
  }
  return r;
}

}  // namespace

// Checks everything it can before the first change, then runs insertion, paste and, for a cut,
// deletion as nested commands under one Composite. The answer is that of the paste, with its range
// corrected if the deletion moved the cells.
Result insert_copied_cells(Session& session, const Json& params) {
  if (!session.clipboard) return EngineError::failed("Nothing to paste.");
  auto sheet_r = target_sheet(session, params);
  if (auto* e = std::get_if<EngineError>(&sheet_r)) return *e;
  const std::size_t ts = std::get<std::size_t>(sheet_r);
  auto at_r = cell_param_on(session, params, "at", ts);
  if (auto* e = std::get_if<EngineError>(&at_r)) return *e;
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  // Without `at` the target is the start of the last selected range, or the active cell when no
  // range is selected.
  const CellRef at = std::get<std::optional<CellRef>>(at_r).value_or(
      doc->selection.ranges.empty() ? doc->selection.active : doc->selection.ranges.back().start);
  const std::string shift(str_param(params, "shift").value_or("down"));
  if (shift != "down" && shift != "right")
    return bad("home.insertCopiedCells", "unknown `shift`: " + shift + " (down or right)");

  // A working copy is needed because a successful nested insertion calls cancel_copy_mode;
  // session.clipboard is set again from this copy before the paste.
  const Clipboard clip = *session.clipboard;
  // A cut from another document is handled as a copy: its source is not deleted.
  const bool moving = clip.cut && clip.source_uid == doc->uid;
  const RangeRef R = clip.origin;
  const RangeRef block = clip.range;
  const bool whole_rows = R.is_whole_rows(), whole_cols = R.is_whole_cols();
  const bool same_sheet = clip.sheet == ts;
  constexpr std::string_view kInside = "The cut rows or columns can't be inserted inside themselves.";
  if (whole_rows) {
    if (whole_cols) return EngineError::failed("The copy area is the whole sheet; there is no room to insert it.");
    // With rows 5:7 cut, start.row is 4 and end.row is 6, so targets 5 and 6 are refused. Target
    // 4, just above the cut, and target 7, just below it, are allowed.
    if (moving && same_sheet && R.start.row < at.row && at.row <= R.end.row)
      return EngineError::failed(std::string(kInside));
  } else {
    if (moving && !whole_cols)
      return EngineError::failed(
          "Insert Cut Cells works on whole rows or columns; cut whole rows or columns, or use Paste.");
    if (moving && same_sheet && R.start.col < at.col && at.col <= R.end.col)
      return EngineError::failed(std::string(kInside));
  }

  Composite composite(session);
  // From here on every failure has to leave through `fail`, or the steps already run would stay in
  // the workbook.
  auto fail = [&](EngineError e) -> Result {
    composite.restore();
    return e;
  };
  auto step = [&](std::string_view id, Json p) -> Result {
    p["sheet"] = ts;
    return execute(session, id, std::move(p));
  };
  RangeRef dest;
  CellRef paste_at;
  // Room is made for what the paste writes: a copied filtered list without the rows its
  // filter hid.
  const auto left_out = static_cast<std::uint32_t>(edit::rows_left_out(clip).size());
  if (whole_rows) {
    const std::uint32_t n = R.end.row - R.start.row + 1 - left_out;
    // With at.row 4 and n 3 the text is "5:7", the one-based form of rows 4 to 6.
    Result r = step("home.insertRows", Json{{"rows", rows_of(std::uint64_t{at.row} + 1, std::uint64_t{at.row} + n)}});
    if (auto* e = std::get_if<EngineError>(&r)) return fail(*e);
    dest = RangeRef(CellRef(at.row, 0), CellRef(cap(std::uint64_t{at.row} + n - 1, kMaxRow), kMaxCol));
    // The block may start inside the copied rows, and its offset is kept: rows copied from index 2
    // with a block from index 3, inserted at 10, are pasted at 11.
    paste_at = CellRef(cap(std::uint64_t{at.row} + (block.start.row - R.start.row), kMaxRow), block.start.col);
  } else if (whole_cols) {
    const std::uint32_t n = R.end.col - R.start.col + 1;
    const std::uint32_t last = cap(std::uint64_t{at.col} + n - 1, kMaxCol);
    Result r = step("home.insertColumns", Json{{"cols", cols_of(at.col, last)}});
    if (auto* e = std::get_if<EngineError>(&r)) return fail(*e);
    dest = RangeRef(CellRef(0, at.col), CellRef(kMaxRow, last));
    paste_at = CellRef(block.start.row, cap(std::uint64_t{at.col} + (block.start.col - R.start.col), kMaxCol));
  } else {
    const std::uint64_t h = std::uint64_t{block.end.row} - block.start.row + 1 - left_out;
    const std::uint64_t w = std::uint64_t{block.end.col} - block.start.col + 1;
    // The fit is tested before dest is built, because the casts below rely on both sums lying
    // within the sheet.
    if (at.row + h - 1 > kMaxRow || at.col + w - 1 > kMaxCol)
      return fail(EngineError::failed("The copied cells don't fit on the sheet at this position."));
    dest = RangeRef(at, CellRef(static_cast<std::uint32_t>(at.row + h - 1), static_cast<std::uint32_t>(at.col + w - 1)));
    Result r = step("home.insertCells", Json{{"range", dest.a1()}, {"shift", shift}});
    if (auto* e = std::get_if<EngineError>(&r)) return fail(*e);
    paste_at = at;
  }

  Clipboard pasted = clip;
  if (moving) {
    pasted.workbook = session.active_doc()->workbook;
    // An insertion at or before the cut pushes the source along, so the clipboard has to follow
    // it. Rows 5:6 inserted at row 2 have moved to 7:8 by the time they are pasted and deleted; a
    // cut before the target stays where it was.
    const bool before_cut = whole_cols ? at.col <= R.start.col : at.row <= R.start.row;
    if (same_sheet && before_cut) {
      const std::uint32_t by = whole_cols ? dest.end.col - dest.start.col + 1 : dest.end.row - dest.start.row + 1;
      pasted.range = moved(pasted.range, whole_cols, by);
      pasted.origin = moved(pasted.origin, whole_cols, by);
    }
  }
  session.clipboard = pasted;
  Result paste = step("edit.pasteSpecial", Json{{"what", "all"}, {"at", RangeRef::single(paste_at).a1()}});
  if (auto* e = std::get_if<EngineError>(&paste)) return fail(*e);

  if (moving) {
    const RangeRef cut = pasted.origin;
    Json p = whole_cols ? Json{{"cols", cols_of(cut.start.col, cut.end.col)}}
                        : Json{{"rows", rows_of(std::uint64_t{cut.start.row} + 1, std::uint64_t{cut.end.row} + 1)}};
    // The deletion runs on the sheet the cut came from, which may differ from `ts`, so it does not
    // go through `step`.
    p["sheet"] = clip.sheet;
    Result r = execute(session, whole_cols ? "home.deleteColumns" : "home.deleteRows", std::move(p));
    if (auto* e = std::get_if<EngineError>(&r)) return fail(*e);
    if (same_sheet) {
      std::uint32_t rows_up = 0, cols_left = 0;
      if (whole_cols && cut.start.col < dest.start.col) {
        // Deleting lines before the destination moves the pasted cells back. Rows 2:3 cut and
        // inserted at row 6 are pasted at 6:7 and end at 4:5, so dest is reduced by 2.
        cols_left = std::min(cut.end.col - cut.start.col + 1, dest.start.col);
        dest.start.col -= cols_left;
        dest.end.col -= cols_left;
      } else if (!whole_cols && cut.start.row < dest.start.row) {
        rows_up = std::min(cut.end.row - cut.start.row + 1, dest.start.row);
        dest.start.row -= rows_up;
        dest.end.row -= rows_up;
      }
      // The answer names where the cells are now: the cut's rows (or columns) above (or left
      // of) them were deleted after the paste.
      if (auto* answer = std::get_if<Json>(&paste); answer && (rows_up || cols_left)) {
        const auto at_text = str_param(*answer, "pasted");
        if (const auto landed = at_text ? RangeRef::parse(*at_text) : std::nullopt) {
          RangeRef r = *landed;
          // The indices are unsigned, so each subtraction is limited to the index itself and stops
          // at 0 instead of wrapping.
          r.start.row -= std::min(rows_up, r.start.row);
          r.end.row -= std::min(rows_up, r.end.row);
          r.start.col -= std::min(cols_left, r.start.col);
          r.end.col -= std::min(cols_left, r.end.col);
          (*answer)["pasted"] = r.a1();
        }
      }
    }
  }
  composite.finish();
  DocState* now = session.active_doc();
  // Selected only now, after the nested commands, so that the selection shows where the cells
  // finally lie.
  now->selection = Selection::range(dest);
  now->selection.active = dest.start;
  now->selection.anchor = dest.start;
  cancel_copy_mode(session);
  return paste;
}

}  // namespace cellwright_engine::cmd::sheet
