// The per-cell formatting loop every style-changing command runs, with its preamble.
#include <unordered_map>

#include "cmd/format/format.h"

namespace cellwright_engine::cmd::format {

using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_model::style::StyleId;

// The active cell's style, read through style_id on the workbook's active sheet. No open document
// and an active index that names no sheet give the same error, so callers have one failure to
// handle.
Or<Style> active_style(const Session& session) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  const Sheet* sheet = wb.sheet(wb.active_sheet);
  if (sheet == nullptr) return EngineError::no_workbook();
  const auto& at = doc->selection.active;
  return wb.styles.get(sheet->style_id(at.row, at.col));
}

// Refuses only when the sheet exists, carries protection and that protection leaves format_cells
// off. An index that names no sheet passes, so this is no check that the sheet is there.
Done format_protection(const Session& session, std::size_t sheet) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Sheet* s = doc->workbook->sheet(sheet);
  if (s != nullptr && s->protection && !s->protection->format_cells)
    return EngineError::failed(std::string(kProtectedSheet));
  return {};
}

namespace {

bool whole_lines(const RangeRef& r) { return r.is_whole_rows() || r.is_whole_cols(); }

}  // namespace

Result restyle_ranges(Ctx& ctx, const std::vector<RangeRef>& ranges, std::size_t sheet_index,
                      const Change& change) {
  // The limit holds for the command as a whole: many ranges together cannot pass what one
  // range may not.
  std::uint64_t rect_cells = 0;
  // Whole rows and columns add nothing to the sum, since they are not walked cell by cell.
  // Overlapping rectangles count twice: two ranges of 10 by 10 over the same cells add 200.
  for (const RangeRef& r : ranges) {
    if (!whole_lines(r)) rect_cells += r.cell_count();
  }
  if (rect_cells > kMaxRectCells)
    return bad("format", std::string_view("selection too large to format cell by cell"));

  // Kept across all the ranges: the change is the same throughout, so each distinct old style is
  // derived once, however many cells share it.
  std::unordered_map<StyleId, StyleId> cache;
  auto& styles = ctx.workbook.styles;
  const auto derive = [&](StyleId old) {
    auto it = cache.find(old);
    if (it != cache.end()) return it->second;
    const StyleId id = styles.derive(old, change);
    cache.emplace(old, id);
    return id;
  };

  for (const RangeRef& r : ranges) {
    auto sm = ctx.sheet_mut(sheet_index);
    if (auto* e = std::get_if<EngineError>(&sm)) return *e;
    Sheet& sheet = *std::get<Sheet*>(sm);
    if (whole_lines(r)) {
      // A range that is both, the whole sheet, goes through the column records.
      const bool by_rows = r.is_whole_rows() && !r.is_whole_cols();
      auto& lines = by_rows ? sheet.rows : sheet.cols;
      const std::uint32_t first = by_rows ? r.start.row : r.start.col;
      const std::uint32_t last = by_rows ? r.end.row : r.end.col;
      // The counter is wider than the bounds, so the step past the last line cannot wrap round to
      // zero.
      for (std::uint64_t line = first; line <= last; ++line) {
        auto& info = lines[static_cast<std::uint32_t>(line)];
        // A line with no style of its own starts from style 0.
        info.style = derive(info.style.value_or(0));
      }
      // The cells are listed first because set_style changes the store that iter_range walks.
      std::vector<std::pair<CellRef, StyleId>> stored;
      for (auto pc : sheet.cells.iter_range(r)) stored.emplace_back(pc.pos, pc.cell.style);
      // No valid row has this number, so the first stored cell reports its row; later cells report
      // only when the row changes.
      std::uint32_t last_row = kMaxRow + 1;
      for (const auto& [pos, old] : stored) {
        sheet.set_style(pos.row, pos.col, derive(old));
        if (pos.row != last_row) {
          ctx.rows.push_back(Changed{sheet_index, pos.row, 0});
          last_row = pos.row;
        }
      }
      continue;
    }
    if (r.end.row - r.start.row + 1 <= kMaxMeasuredRows) {
      for (std::uint64_t row = r.start.row; row <= r.end.row; ++row)
        ctx.rows.push_back(Changed{sheet_index, static_cast<std::uint32_t>(row), 0});
    }
    for (std::uint64_t row = r.start.row; row <= r.end.row; ++row) {
      for (std::uint64_t col = r.start.col; col <= r.end.col; ++col) {
        const auto rr = static_cast<std::uint32_t>(row);
        const auto cc = static_cast<std::uint32_t>(col);
        const StyleId old = sheet.style_id(rr, cc);
        const StyleId id = derive(old);
        // A cell whose derived style equals its old one is not written.
        if (id != old) sheet.set_style(rr, cc, id);
      }
    }
  }
  return Json();
}

Result restyle(Session& session, const Json& params, const Change& change,
               const std::function<void(Workbook&)>& also) {
  auto sheet = target_sheet(session, params);
  if (auto* e = std::get_if<EngineError>(&sheet)) return *e;
  auto ranges = target_ranges(session, params);
  if (auto* e = std::get_if<EngineError>(&ranges)) return *e;
  // Checked before transact, so a refused command changes nothing.
  PLV_TRY(format_protection(session, std::get<std::size_t>(sheet)));
  const std::size_t index = std::get<std::size_t>(sheet);
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  // Whole rows and columns are formatted through their line records, which a filter does not
  // split; a rectangle over a filtered list formats the rows it shows.
  std::vector<RangeRef> list;
  for (const RangeRef& r : std::get<std::vector<RangeRef>>(ranges)) {
    if (whole_lines(r)) {
      list.push_back(r);
      continue;
    }
    for (const RangeRef& part : unfiltered(doc->workbook->sheet(index), {r})) list.push_back(part);
  }
  return transact(session, [&](Ctx& ctx) -> Result {
    Result r = restyle_ranges(ctx, list, index, change);
    // The extra step sees the workbook after the new styles are in, inside the same transaction,
    // and is skipped when the formatting failed.
    if (also && !std::holds_alternative<EngineError>(r)) also(ctx.workbook);
    return r;
  });
}

}  // namespace cellwright_engine::cmd::format
