// Go To (a reference, a defined name or a table's data rows) and Go To Special (every cell of
// an area with a property). Both change only the selection.
#include <algorithm>

#include "cellwright_formula/printer.h"
#include "cmd/edit/edit.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::edit {

namespace {

// The most cells an area may have for Go To Special to search it.
constexpr std::uint64_t kSpecialLimit = 4000000;
// The most ranges the resulting selection may hold.
constexpr std::size_t kMaxRanges = 2000;

// Turns "$A$1:$B$2" into "A1:B2". Every dollar sign goes, so the caller must pass the part without
// the sheet name.
std::string without_dollars(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '$') out.push_back(c);
  return out;
}

bool in_any(const std::vector<RangeRef>& ranges, CellRef c) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const RangeRef& r) { return r.contains(c); });
}

}  // namespace

// Readings are tried in order: a reference, then a defined name, then a table. Text that parses as
// a reference is therefore not looked up as a name. Each reading ends as one range text for
// selection_set, which makes the selection.
Result go_to(Session& session, const Json& params) {
  auto ref = str_param(params, "reference");
  if (!ref) ref = str_param(params, "range");
  if (!ref) return bad("edit.goTo", std::string_view("missing `reference`"));
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  std::string target;
  // Just the part behind the sheet name is parsed here; whether the sheet exists is left to
  // selection_set.
  if (RangeRef::parse(split_sheet(*ref).rest)) {
    target = std::string(*ref);
  } else if (const auto* name = wb.name(*ref, wb.active_sheet)) {
    // The name's formula may be held with or without its equals sign; a range text has none.
    std::string_view f = name->formula;
    if (f.starts_with('=')) f.remove_prefix(1);
    target = std::string(f);
  } else if (auto t = wb.table(*ref)) {
    const Sheet* sheet = wb.sheet(t->first);
    const auto& table = sheet->tables[t->second];
    // Narrows the table to its data rows: A1:C10 with a header and a totals row gives A2:C9. When
    // no data row is left, as in A1:C2 with both, start passes end and the whole table is taken
    // instead. The test on the end row keeps the unsigned number from wrapping below zero.
    RangeRef data = table.range;
    if (table.header_row) data.start.row += 1;
    if (table.totals_row && data.end.row > 0) data.end.row -= 1;
    if (data.start.row > data.end.row) data = table.range;
    target = cellwright_formula::printer::quote_sheet(sheet->name) + "!" + data.a1();
  } else {
    return EngineError::failed("Reference isn't valid.");
  }
  // Dollar signs go from the reference part only: a sheet name may hold them.
  const SheetSplit split = split_sheet(target);
  std::string text = without_dollars(split.rest);
  if (split.sheet) text = cellwright_formula::printer::quote_sheet(*split.sheet) + "!" + text;
  Json p = Json::object();
  p["range"] = text;
  return selection_set(session, p);
}

// Works out the area to search, tests each cell of it against the kind, then packs the cells kept
// into ranges. The kinds "currentRegion" and "lastCell" leave before the size check, since they do
// not scan the area.
Result go_to_special(Session& session, const Json& params) {
  const std::string kind(str_param(params, "kind").value_or("blanks"));
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Sheet* sheet = doc->workbook->sheet(doc->workbook->active_sheet);
  if (sheet == nullptr) return EngineError::no_workbook();
  const Selection& sel = doc->selection;
  RangeRef area;
  const auto used = sheet->used_range();
  // A merged cell selected alone is one cell too, and searches the sheet.
  const RangeRef* merged =
      sel.ranges.size() == 1 ? sheet->merge_at(sel.ranges[0].start.row, sel.ranges[0].start.col)
                             : nullptr;
  if (sel.ranges.size() == 1 &&
      (sel.ranges[0].start == sel.ranges[0].end || (merged && *merged == sel.ranges[0]))) {
    // A sheet with nothing in use leaves just the active cell to look at.
    area = used ? *used : RangeRef::single(sel.active);
  } else {
    area = sel.bounds();
  }
  if (kind == "currentRegion") return select_region(session, params);
  if (kind == "lastCell") {
    Json p = Json::object();
    // The bottom right corner of the used range, or A1 on an empty sheet.
    p["cell"] = used ? used->end.a1() : std::string("A1");
    return selection_set(session, p);
  }
  // Both ends count, hence the + 1: A1:C10 is 10 * 3 = 30 cells. The factors are widened to 64
  // bits before multiplying, so a very large area cannot overflow and slip under the limit.
  const std::uint64_t cells = (std::uint64_t{area.end.row} - area.start.row + 1) *
                              (std::uint64_t{area.end.col} - area.start.col + 1);
  if (cells > kSpecialLimit) return bad("edit.goToSpecial", std::string_view("range too large"));

  enum class K { Blanks, Constants, Formulas, Comments, Errors, Numbers, Text, Visible, Cf, Dv };
  // Stays empty for a kind not in the list, which is then refused. A new kind needs an enum value,
  // a line here and a case in `accept`.
  std::optional<K> k;
  if (kind == "blanks") k = K::Blanks;
  if (kind == "constants") k = K::Constants;
  if (kind == "formulas") k = K::Formulas;
  if (kind == "comments" || kind == "notes") k = K::Comments;
  if (kind == "errors") k = K::Errors;
  if (kind == "numbers") k = K::Numbers;
  if (kind == "text") k = K::Text;
  if (kind == "visible") k = K::Visible;
  if (kind == "conditionalFormats") k = K::Cf;
  if (kind == "dataValidation") k = K::Dv;
  if (!k) return bad("edit.goToSpecial", "unknown kind `" + kind + "`");

  // Flattened once before the scan, so that each cell is tested against one plain list.
  std::vector<RangeRef> cf_ranges, dv_ranges;
  for (const auto& cf : sheet->cond_formats)
    cf_ranges.insert(cf_ranges.end(), cf.ranges.begin(), cf.ranges.end());
  for (const auto& v : sheet->validations)
    dv_ranges.insert(dv_ranges.end(), v.ranges.begin(), v.ranges.end());
  // A row or column without an entry in the map counts as shown.
  auto line_hidden = [](const cellwright_model::sheet::LineMap& m, std::uint32_t at) {
    auto it = m.find(at);
    return it != m.end() && it->second.hidden;
  };

  std::vector<CellRef> kept;
  // Errors, numbers and text are judged by the cell's value alone, so formula results count as
  // well; constants leave out every cell with a formula. Dereferencing `k` relies on the check for
  // an unknown kind above.
  auto accept = [&](std::uint32_t r, std::uint32_t c) -> bool {
    switch (*k) {
      case K::Blanks:
        return sheet->value(r, c).is_empty();
      case K::Constants: {
        const auto* cell = sheet->cells.get(r, c);
        return cell != nullptr && !cell->formula && !cell->value.is_empty();
      }
      case K::Formulas: {
        const auto* cell = sheet->cells.get(r, c);
        return cell != nullptr && cell->formula;
      }
      case K::Comments:
        return sheet->comments.count(CellRef(r, c)) > 0;
      case K::Errors:
        return sheet->value(r, c).is_error();
      case K::Numbers:
        return sheet->value(r, c).is_number();
      case K::Text:
        return sheet->value(r, c).is_text();
      case K::Visible:
        return !line_hidden(sheet->rows, r) && !line_hidden(sheet->cols, c);
      case K::Cf:
        return in_any(cf_ranges, CellRef(r, c));
      case K::Dv:
        return in_any(dv_ranges, CellRef(r, c));
    }
    return false;
  };
  // Kinds that need a stored cell walk only the stored cells of the area.
  if (*k == K::Constants || *k == K::Formulas) {
    for (auto pc : sheet->cells.iter_range(area))
      if (accept(pc.pos.row, pc.pos.col)) kept.push_back(pc.pos);
  } else {
    for (std::uint32_t r = area.start.row; r <= area.end.row; ++r) {
      for (std::uint32_t c = area.start.col; c <= area.end.col; ++c) {
        if (accept(r, c)) kept.push_back(CellRef(r, c));
        if (c == area.end.col) break;
      }
      if (r == area.end.row) break;
    }
  }
  if (kept.empty()) return EngineError::failed("No cells were found.");

  // Both are taken before the sort. Cells were kept in row order, and the first of those becomes
  // the active cell: with B1 and A2 kept it is B1, although A2 sorts first by columns. The count
  // is of cells, not of the ranges made from them.
  const CellRef first = kept.front();
  const std::size_t count = kept.size();
  // Column order puts cells that lie under one another side by side, which the joining below
  // needs, as it compares with the last range alone.
  std::sort(kept.begin(), kept.end(),
            [](CellRef a, CellRef b) { return a.col != b.col ? a.col < b.col : a.row < b.row; });
  std::vector<RangeRef> ranges;
  for (const CellRef c : kept) {
    // Joins runs down a column, not across rows: A1, A2, A3 and B1 become A1:A3 and B1.
    if (!ranges.empty() && ranges.back().end.col == c.col && ranges.back().start.col == c.col &&
        ranges.back().end.row + 1 == c.row) {
      ranges.back().end.row = c.row;
      continue;
    }
    if (ranges.size() == kMaxRanges) break;
    ranges.push_back(RangeRef::single(c));
  }
  Selection next;
  next.ranges = std::move(ranges);
  next.active = first;
  next.anchor = first;
  doc->selection = std::move(next);
  Json out = Json::object();
  out["selection"] = doc->selection.a1();
  out["count"] = count;
  return out;
}

}  // namespace cellwright_engine::cmd::edit
