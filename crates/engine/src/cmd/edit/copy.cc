// Copy, cut and the engine clipboard.
#include <algorithm>

#include "cellwright_engine/display.h"
#include "cellwright_engine/io/clipboard_html.h"
#include "cmd/edit/edit.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::edit {

using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_model::cell::Cell;

namespace {

// Puts a range of the active workbook on the session clipboard, together with its text form and,
// on request, HTML. Copy and cut both run through `copy_impl`, which trims whole rows and columns
// to the used range and joins several areas into one block with `slide_together`. Text and HTML
// are then made from that resulting block. The session's clipboard is replaced only in the last
// step, so an earlier error leaves the old one in place. Cutting removes no cells here; it only
// sets a flag on the clipboard.
constexpr std::string_view kMultiple = "This action won't work on multiple selections.";

// Whole columns end at the used range's last row, whole rows at its last column; the first
// row and column never move.
RangeRef clip_whole_lines(const Sheet& sheet, RangeRef area) {
  // An empty sheet has no used range, and the end then falls back to row or column 0.
  const auto used = sheet.used_range();
  if (area.is_whole_cols()) {
    area.end.row = used ? used->end.row : 0;
    // The inner max keeps the end from landing before the start. With a used range of A1:F20,
    // columns C:Z become C1:F20, while column H, beyond the data, becomes H1:H20.
    area.end.col = std::min(area.end.col, std::max(used ? used->end.col : 0, area.start.col));
  } else if (area.is_whole_rows()) {
    area.end.col = used ? used->end.col : 0;
    area.end.row = std::min(area.end.row, std::max(used ? used->end.row : 0, area.start.row));
  }
  return area;
}

// Both ends are inclusive, hence the + 1: rows 2 to 4 give 3. The values are unsigned, so the end
// must not precede the start.
std::uint32_t height(const RangeRef& r) { return r.end.row - r.start.row + 1; }
std::uint32_t width(const RangeRef& r) { return r.end.col - r.start.col + 1; }

}  // namespace

// Lays the areas end to end from the first one's start, in sheet order rather than in the order
// given. For A1:A3 and C1:D3 the widths 1 and 2 add up to 3, so the block is A1:C3: column C moves
// to B and D to C.
std::optional<std::pair<Workbook, RangeRef>> slide_together(const Workbook& workbook,
                                                            std::size_t sheet_index,
                                                            const std::vector<RangeRef>& areas) {
  if (areas.empty()) return std::nullopt;
  const Sheet* source = workbook.sheet(sheet_index);
  if (source == nullptr) return std::nullopt;
  const bool same_rows = std::all_of(areas.begin(), areas.end(), [&](const RangeRef& a) {
    return a.start.row == areas[0].start.row && a.end.row == areas[0].end.row;
  });
  const bool same_cols = std::all_of(areas.begin(), areas.end(), [&](const RangeRef& a) {
    return a.start.col == areas[0].start.col && a.end.col == areas[0].end.col;
  });
  if (!same_rows && !same_cols) return std::nullopt;
  // Areas with the same rows are set side by side, otherwise they are stacked. When rows and
  // columns both agree, the areas are identical, and several of them fail the overlap test below.
  const bool side = same_rows;
  std::vector<RangeRef> sorted = areas;
  std::stable_sort(sorted.begin(), sorted.end(), [&](const RangeRef& a, const RangeRef& b) {
    return side ? a.start.col < b.start.col : a.start.row < b.start.row;
  });
  // Checking neighbours is enough: the areas share their other axis and are sorted by start, so if
  // any two overlap, some adjacent pair does too.
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (sorted[i].intersection(sorted[i - 1])) return std::nullopt;
  }
  std::uint64_t extent = 0;
  for (const auto& a : sorted) extent += side ? width(a) : height(a);
  RangeRef block;
  block.start = sorted[0].start;
  if (side) {
    if (block.start.col + extent - 1 > kMaxCol) return std::nullopt;
    block.end = {sorted[0].end.row, static_cast<std::uint32_t>(block.start.col + extent - 1)};
  } else {
    if (block.start.row + extent - 1 > kMaxRow) return std::nullopt;
    block.end = {static_cast<std::uint32_t>(block.start.row + extent - 1), sorted[0].end.col};
  }

  // Everything below reads from `source` and writes to `out`. The block can cover areas that are
  // still to be moved, so reading from the copy would find them already emptied or overwritten.
  Workbook copy = workbook;
  Sheet& out = *copy.sheet_mut(sheet_index);
  // The block is emptied first, or old content would show through wherever a moved area is blank.
  // A merge that merely touches the block is dropped whole.
  out.take_cells(block);
  erase_inside(out.cell_pictures, block);
  erase_inside(out.spill_values, block);
  erase_inside(out.spill_ranges, block);
  erase_inside(out.comments, block);
  std::erase_if(out.merges, [&](const RangeRef& m) { return m.intersection(block).has_value(); });
  // Only settings along the sliding axis move. Those of the other axis already fit, as all areas
  // share it.
  auto& lines = side ? out.cols : out.rows;
  const std::uint32_t lo = side ? block.start.col : block.start.row;
  const std::uint32_t hi = side ? block.end.col : block.end.row;
  for (auto it = lines.lower_bound(lo); it != lines.end() && it->first <= hi;) it = lines.erase(it);

  std::uint32_t at = side ? block.start.col : block.start.row;
  for (const auto& a : sorted) {
    // Signed, because areas slide towards the start: column C (2) going to B (1) gives -1, which
    // would wrap in unsigned arithmetic.
    const std::int64_t dr = side ? 0 : std::int64_t{at} - a.start.row;
    const std::int64_t dc = side ? std::int64_t{at} - a.start.col : 0;
    const auto place = [&](cellwright_core::addr::CellRef p) -> std::optional<cellwright_core::addr::CellRef> {
      const std::int64_t r = p.row + dr, c = p.col + dc;
      if (r < 0 || c < 0 || r > kMaxRow || c > kMaxCol) return std::nullopt;
      return cellwright_core::addr::CellRef(static_cast<std::uint32_t>(r),
                                            static_cast<std::uint32_t>(c));
    };
    // Formulas are replaced by their current values, while the style is kept.
    for (auto pc : source->cells.iter_range(a)) {
      if (auto t = place(pc.pos))
        out.cells.set(t->row, t->col,
                      Cell(source->value(pc.pos.row, pc.pos.col), {}, pc.cell.style));
    }
    // Spilled values are stored apart from the cells, so they are written as plain cells with
    // style 0. A position that also has its own cell was handled by the loop above.
    for (auto it = source->spill_values.lower_bound(a.start);
         it != source->spill_values.end() && it->first.row <= a.end.row; ++it) {
      if (!a.contains(it->first) || source->cells.get(it->first.row, it->first.col)) continue;
      if (auto t = place(it->first)) out.cells.set(t->row, t->col, Cell(it->second, {}, 0));
    }
    for (auto it = source->cell_pictures.lower_bound(a.start);
         it != source->cell_pictures.end() && it->first.row <= a.end.row; ++it) {
      // The map is ordered by row, then column, so the walk also meets entries beside the area in
      // the same rows.
      if (!a.contains(it->first)) continue;
      if (auto t = place(it->first)) out.cell_pictures[*t] = it->second;
    }
    for (auto it = source->comments.lower_bound(a.start);
         it != source->comments.end() && it->first.row <= a.end.row; ++it) {
      if (!a.contains(it->first)) continue;
      if (auto t = place(it->first)) out.comments[*t] = it->second;
    }
    for (const auto& m : source->merges) {
      // A merge reaching outside the area is left out, since only part of it would move.
      if (!a.contains_range(m)) continue;
      auto s = place(m.start), e = place(m.end);
      if (s && e) out.merges.emplace_back(*s, *e);
    }
    const auto& from_lines = side ? source->cols : source->rows;
    const std::uint32_t flo = side ? a.start.col : a.start.row;
    const std::uint32_t fhi = side ? a.end.col : a.end.row;
    for (auto it = from_lines.lower_bound(flo); it != from_lines.end() && it->first <= fhi; ++it) {
      const std::int64_t moved = std::int64_t{it->first} + (side ? dc : dr);
      if (moved >= 0 && moved <= (side ? kMaxCol : kMaxRow))
        lines.insert_or_assign(static_cast<std::uint32_t>(moved), it->second);
    }
    at += side ? width(a) : height(a);
  }
  return std::make_pair(std::move(copy), block);
}

Result copy_impl(Session& session, const Json& params, bool cutting) {
  auto sheet_r = target_sheet(session, params);
  if (auto* e = std::get_if<EngineError>(&sheet_r)) return *e;
  const std::size_t si = std::get<std::size_t>(sheet_r);
  auto ranges_r = target_ranges(session, params);
  if (auto* e = std::get_if<EngineError>(&ranges_r)) return *e;
  const auto areas = std::get<std::vector<RangeRef>>(std::move(ranges_r));
  // Refused even for areas that could be slid together for a copy.
  if (cutting && areas.size() > 1) return EngineError::failed(std::string(kMultiple));
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Sheet* sheet = doc->workbook->sheet(si);
  if (sheet == nullptr) return EngineError::failed("no such sheet");

  std::vector<RangeRef> clipped;
  // Trimming comes before joining. Columns A and C with data down to row 20 become A1:A20 and
  // C1:C20, which still share their rows.
  for (const auto& a : areas) clipped.push_back(clip_whole_lines(*sheet, a));
  Clipboard clip;
  clip.sheet = si;
  // The first area as selected, before trimming; `range` below holds the trimmed or joined one.
  clip.origin = areas.empty() ? RangeRef() : areas.front();
  clip.source_uid = doc->uid;
  clip.cut = cutting;
  if (clipped.size() <= 1) {
    // One area needs no rearranging, so the document's workbook is used as it is, formulas
    // included.
    clip.workbook = doc->workbook;
    clip.range = clipped.empty() ? RangeRef() : clipped.front();
  } else {
    auto slid = slide_together(*doc->workbook, si, clipped);
    if (!slid) return EngineError::failed(std::string(kMultiple));
    clip.workbook = std::make_shared<const Workbook>(std::move(slid->first));
    clip.range = slid->second;
    clip.pieces = clipped;
  }
  clip.text = display::range_text(*clip.workbook, si, clip.range);
  Json out = Json::object();
  out["range"] = clip.range.a1();
  out["text"] = clip.text;
  if (bool_param(params, "html").value_or(false)) {
    // When no HTML comes back, the key is left out and the copy still succeeds.
    if (auto html = io::range_html(*clip.workbook, si, clip.range, clip.text.size()))
      out["html"] = std::move(*html);
  }
  // A refused parameter (see params.h) leaves the clipboard as it was.
  if (param_fault()) return EngineError::failed("not copied");
  session.clipboard = std::move(clip);
  return out;
}

Result copy(Session& session, const Json& params) { return copy_impl(session, params, false); }
Result cut(Session& session, const Json& params) { return copy_impl(session, params, true); }

Result clear_clipboard(Session& session, const Json&) {
  session.clipboard.reset();
  session.format_pick.reset();
  return Json();
}

}  // namespace cellwright_engine::cmd::edit
