// The cell and range readers of the what-if commands and the JSON form of cell values.
#include <cmath>
#include <string>

#include "plv_base/ascii.h"
#include "cmd/whatif/whatif.h"

namespace cellwright_engine::cmd::whatif {

namespace {

using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;

// Both sides are widened before adding and multiplying, since the cells of a full sheet do not fit
// in 32 bits.
std::uint64_t cell_count(const RangeRef& r) {
  return (std::uint64_t{r.end.row} - r.start.row + 1) *
         (std::uint64_t{r.end.col} - r.start.col + 1);
}

}  // namespace

// Gives one piece more than there are commas: empty text yields one empty piece, and "A1,,B2"
// yields three. The pieces are views into `text`, which must outlive them.
std::vector<std::string_view> split_commas(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos) {
      out.push_back(text.substr(pos));
      return out;
    }
    out.push_back(text.substr(pos, comma - pos));
    pos = comma + 1;
  }
}

// A missing name means `fallback`; a name that the workbook does not have is an error and does not
// fall back.
Or<std::size_t> sheet_named(const Workbook& wb, const std::optional<std::string>& name,
                            std::size_t fallback, std::string_view id) {
  if (!name) return fallback;
  if (auto i = wb.sheet_index(*name)) return *i;
  return bad(id, "no sheet named `" + *name + "`");
}

// Reads an optional sheet name and a range; without a name the active sheet is meant. The result
// owns its data, so callers may pass a temporary string.
Or<std::pair<std::size_t, RangeRef>> parse_range(const Workbook& wb, std::string_view text,
                                                 std::string_view id) {
  const SheetSplit split = split_sheet(text);
  auto sheet = sheet_named(wb, split.sheet, wb.active_sheet, id);
  if (failed(sheet)) return err(sheet);
  auto range = RangeRef::parse(plv_base::ascii::trim_c_space(split.rest));
  if (!range) return bad(id, "not a range: `" + std::string(text) + "`");
  RangeRef r = *range;
  // Decided by the coordinates, so a range typed out from the first to the last row is treated
  // like whole columns.
  const bool whole_cols = r.start.row == 0 && r.end.row == kMaxRow;
  const bool whole_rows = r.start.col == 0 && r.end.col == kMaxCol;
  if (whole_cols || whole_rows) {
    const auto* s = wb.sheet(std::get<std::size_t>(sheet));
    const auto used = s != nullptr ? s->used_range() : std::nullopt;
    // With nothing used at or beyond the start, the range shrinks to its first cell and is not
    // left empty, so callers can rely on at least one cell. If the used cells end in column B,
    // "D:E" becomes D1.
    if (!used || used->end.row < r.start.row || used->end.col < r.start.col) {
      r.end = r.start;
    } else {
      // Both ends are clipped while the start stays put. With data down to row 50 and out to
      // column B, "A:C" becomes A1:B50. Other ranges are returned as given, even beyond the used
      // cells.
      r.end.row = std::min(r.end.row, used->end.row);
      r.end.col = std::min(r.end.col, used->end.col);
    }
  }
  return std::make_pair(std::get<std::size_t>(sheet), r);
}

// Expands a comma-separated list of ranges into distinct cells, row by row, in the order first
// met. Blank pieces are skipped, so blank text gives an empty list on the active sheet; callers
// have to handle that.
Or<std::pair<std::size_t, std::vector<CellRef>>> cell_list(const Workbook& wb,
                                                           std::string_view text,
                                                           std::string_view id, std::size_t limit) {
  std::vector<CellRef> cells;
  std::optional<std::size_t> sheet;
  const std::string too_many = "too many cells (at most " + std::to_string(limit) + ")";
  for (const std::string_view raw : split_commas(text)) {
    const std::string_view piece = plv_base::ascii::trim_c_space(raw);
    if (piece.empty()) continue;
    auto range = parse_range(wb, piece, id);
    if (failed(range)) return err(range);
    const auto [s, r] = std::get<std::pair<std::size_t, RangeRef>>(range);
    // The first piece fixes the sheet. A piece without a sheet name still means the active sheet,
    // so "Other!A1,B2" fails unless Other is active.
    if (!sheet) sheet = s;
    if (*sheet != s) return bad(id, std::string("all cells must be on one sheet"));
    // Tested before expanding, so a huge range is refused without visiting its cells.
    if (cell_count(r) > limit) return bad(id, too_many);
    for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
      for (std::uint32_t col = r.start.col; col <= r.end.col; ++col) {
        const CellRef c(row, col);
        // Overlaps count once: "A1:A3,A2:A4" gives four cells. The search is linear and its cost
        // grows with the square of the list, so `limit` should stay modest.
        if (std::find(cells.begin(), cells.end(), c) == cells.end()) cells.push_back(c);
      }
    }
    if (cells.size() > limit) return bad(id, too_many);
  }
  return std::make_pair(sheet.value_or(wb.active_sheet), std::move(cells));
}

// Reads a required single-cell parameter. A missing key and a value that is not a string give the
// same message; a cell without a sheet name is on the active sheet.
Or<SheetCellArg> cell_arg(const Session& session, const Json& params, std::string_view key,
                          std::string_view id) {
  auto doc = active(session);
  if (failed(doc)) return err(doc);
  const Workbook& wb = *std::get<const DocState*>(doc)->workbook;
  const Json* v = member(params, key);
  if (v == nullptr || !v->is_string()) return bad(id, "missing `" + std::string(key) + "`");
  const std::string text = v->get<std::string>();
  const SheetSplit split = split_sheet(text);
  auto sheet = sheet_named(wb, split.sheet, wb.active_sheet, id);
  if (failed(sheet)) return err(sheet);
  auto cell = CellRef::parse(plv_base::ascii::trim_c_space(split.rest));
  if (!cell) return bad(id, "`" + std::string(key) + "` is not a cell: `" + text + "`");
  return SheetCellArg{std::get<std::size_t>(sheet), *cell};
}

// The range counterpart of `cell_arg`; it shares the rules of `parse_range`, including the
// clipping of whole columns and rows.
Or<std::pair<std::size_t, RangeRef>> range_arg(const Session& session, const Json& params,
                                               std::string_view key, std::string_view id) {
  auto doc = active(session);
  if (failed(doc)) return err(doc);
  const Json* v = member(params, key);
  if (v == nullptr || !v->is_string()) return bad(id, "missing `" + std::string(key) + "`");
  return parse_range(*std::get<const DocState*>(doc)->workbook, v->get<std::string>(), id);
}

Json value_json(const Value& value) {
  if (value.is_number()) {
    // JSON has no infinity or NaN, so such numbers become null.
    return std::isfinite(value.as_number()) ? Json(value.as_number()) : Json(nullptr);
  }
  if (value.is_text()) return std::string(value.as_text());
  if (value.is_bool()) return value.as_bool();
  // An error is sent as its text, so the receiver cannot tell it by type from a text cell.
  if (value.is_error()) return std::string(value.as_error().as_str());
  if (value.is_array()) {
    const auto& a = value.as_array();
    // An array is represented by its first element, converted by the same rules; an empty array
    // gives null, as an empty cell does.
    return a.data.empty() ? Json(nullptr) : value_json(a.data.front());
  }
  return nullptr;
}

}  // namespace cellwright_engine::cmd::whatif
