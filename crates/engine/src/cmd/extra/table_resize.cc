// Resizing a table keeps every column whose header survives, with its totals settings; the
// header synchronisation after the edit reconciles names that now clash.

#include "cellwright_formula/printer.h"
#include "cmd/extra/extra.h"
#include "cmd/frame.h"
#include "cmd/insert/insert.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::extra {

using cellwright_model::features::TableColumn;

// Changes a table's range, and removes duplicate rows from a table by handing its range to the
// general data command. Resizing finds the table on the active sheet first, then checks the new
// range and rebuilds the column list inside the transaction. Columns are matched by header text
// and not by position, so one keeps its settings even if its place in the table changes.
Result table_resize(Session& session, const Json& params) {
  const auto text = str_param(params, "range");
  const auto range = text ? RangeRef::parse(*text) : std::nullopt;
  if (!range) return bad("table.resize", std::string_view("missing `range`"));
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const DocState* doc = std::get<const DocState*>(doc_r);
  const Workbook& wb = *doc->workbook;
  const std::size_t si = wb.active_sheet;
  const auto* sheet = wb.sheet(si);
  std::optional<std::size_t> found;
  if (sheet != nullptr) {
    // With a name the first table that matches it, ignoring case, is taken; without one, the first
    // table that contains the active cell.
    const auto name = str_param(params, "table");
    for (std::size_t i = 0; i < sheet->tables.size() && !found; ++i) {
      const auto& t = sheet->tables[i];
      if (name ? plv_base::ascii::iequal(t.name, *name) : t.range.contains(doc->selection.active))
        found = i;
    }
  }
  if (!found) return bad("table.resize", std::string_view("select a cell in a table"));
  const std::size_t ti = *found;
  const RangeRef r = *range;

  return transact(session, [&](Ctx& ctx) -> Result {
    auto sh = ctx.sheet_mut(si);
    if (auto* e = error_of(sh)) return *e;
    Sheet& s = *std::get<Sheet*>(sh);
    if (ti >= s.tables.size()) return bad("table", std::string_view("gone"));
    auto& t = s.tables[ti];
    // Both ends are inclusive. For a table in columns 2 to 4, a new range of 4 to 6 overlaps in
    // column 4, while 5 to 7 fails because 5 is past 4.
    const bool cols_overlap = r.start.col <= t.range.end.col && t.range.start.col <= r.end.col;
    if (r.start.row != t.range.start.row || !cols_overlap)
      return EngineError::failed(
          "The headers must remain in the same row, and the resulting table range must overlap "
          "the original table range.");
    // Built aside because column_index still searches the old columns during the loop.
    std::vector<TableColumn> columns;
    for (std::uint32_t c = r.start.col; c <= r.end.col; ++c) {
      std::string header = s.value(r.start.row, c).display();
      // Numbered by place in the new range: an empty third header becomes "Column3".
      if (header.empty()) header = "Column" + std::to_string(c - r.start.col + 1);
      if (auto i = t.column_index(header)) {
        columns.push_back(t.columns[*i]);
      } else {
        columns.emplace_back(std::move(header));
      }
      // Leaves before the increment, so the counter can't wrap past its largest value.
      if (c == r.end.col) break;
    }
    // Columns and range are replaced together, keeping one column entry for each column of the
    // range.
    t.columns = std::move(columns);
    t.range = r;
    ctx.full_recalc = true;
    return Json();
  });
}

// Remove Duplicates of the Table Design tab: the data tool over the table's range with its
// header row, unless the caller names a range itself.
Result table_remove_duplicates(Session& session, const Json& params) {
  Json p = params.is_object() ? params : Json::object();
  // A range from the caller wins, and then no table is looked up.
  if (!p.contains("range")) {
    auto pos_r = insert::find_table(session, params);
    if (auto* e = error_of(pos_r)) return *e;
    const auto [si, ti] = std::get<insert::TablePos>(pos_r);
    const auto& wb = *session.active_doc()->workbook;
    const auto& t = wb.sheet(si)->tables[ti];
    // The sheet name is part of the range because the table's sheet comes from find_table and
    // isn't taken to be the active one.
    p["range"] = cellwright_formula::printer::quote_sheet(wb.sheet(si)->name) + "!" + t.range.a1();
    // A `header` given by the caller is kept; otherwise the table's own setting tells whether the
    // first row is data.
    if (!p.contains("header")) p["header"] = t.header_row;
    p.erase("table");
  }
  return execute(session, "data.removeDuplicates", std::move(p));
}

}  // namespace cellwright_engine::cmd::extra
