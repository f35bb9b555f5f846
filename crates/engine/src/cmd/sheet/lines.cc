// Inserting and deleting rows, columns and blocks of cells.
#include <algorithm>

#include "cellwright_engine/pivot.h"
#include "cmd/params.h"
#include "cmd/sheet/sheet.h"

namespace cellwright_engine::cmd::sheet {

using cellwright_core::addr::kColCount;
using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_core::addr::kRowCount;
using cellwright_model::features::Table;

namespace {

constexpr std::string_view kProtected =
    "The cell or chart you're trying to change is on a protected sheet.";
constexpr std::string_view kTableShift =
    "This operation isn't allowed: it would shift cells in a table on your worksheet.";
constexpr std::string_view kMergedShift = "We can't do that to a merged cell.";
constexpr std::string_view kPivotShift =
    "We can't make this change for the selected cells because it will affect a PivotTable. "
    "Use the field list to change the report. If you are trying to insert or delete cells, "
    "move the PivotTable and try again.";
constexpr std::string_view kLossOfData =
    "To prevent possible loss of data, Cellwright can't shift nonblank cells off of the "
    "worksheet.";

std::uint32_t limit_of(bool columns) { return columns ? kColCount : kRowCount; }
std::string_view line_key(bool columns) { return columns ? "cols" : "rows"; }

struct Band {
  std::uint32_t at = 0;
  std::uint32_t count = 0;
};

// The text naming the lines: "rows" or "cols", else "range".
std::optional<std::string_view> band_text(const Json& params, bool columns) {
  if (auto t = str_param(params, line_key(columns))) return t;
  return str_param(params, "range");
}

std::optional<RangeRef> parse_piece(std::string_view text) {
  return RangeRef::parse(split_sheet(text).rest);
}

Or<RangeRef> band_range(const Session& session, const Json& params, bool columns) {
  if (auto text = band_text(params, columns)) {
    auto r = parse_piece(*text);
    if (!r) return bad(line_key(columns), "not a range: " + std::string(*text));
    return *r;
  }
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  if (doc->selection.ranges.empty()) return RangeRef::single(doc->selection.active);
  return doc->selection.ranges.back();
}

Or<Band> lines(const Session& session, const Json& params, bool columns) {
  auto r = band_range(session, params, columns);
  if (auto* e = error_of(r)) return *e;
  const RangeRef range = std::get<RangeRef>(r);
  Band b;
  b.at = columns ? range.start.col : range.start.row;
  if (auto c = u32_param(params, "count")) {
    b.count = *c;
  } else {
    b.count = columns ? range.end.col - range.start.col + 1 : range.end.row - range.start.row + 1;
  }
  if (b.count == 0) b.count = 1;
  return b;
}

bool line_locked(const Workbook& wb, const Sheet& sheet, bool columns, std::uint32_t line) {
  const auto& map = columns ? sheet.cols : sheet.rows;
  auto it = map.find(line);
  const auto style = (it != map.end() && it->second.style) ? *it->second.style : 0;
  return wb.styles.get(style).protection.locked;
}

Done check_lines_protection(const Session& session, const Json& params, bool columns,
                            std::uint32_t at, std::uint32_t count, bool insert) {
  auto si = target_sheet(session, params);
  if (auto* e = error_of(si)) return *e;
  const DocState* doc = session.active_doc();
  const Workbook& wb = *doc->workbook;
  const Sheet* sheet = wb.sheet(std::get<std::size_t>(si));
  if (sheet == nullptr || !sheet->protection) return {};
  const auto& p = *sheet->protection;
  const auto refuse = EngineError::failed(std::string(kProtected));
  if (insert) {
    if (columns ? p.insert_columns : p.insert_rows) return {};
    return refuse;
  }
  if (!(columns ? p.delete_columns : p.delete_rows)) return refuse;
  const std::uint32_t last = static_cast<std::uint32_t>(
      std::min<std::uint64_t>(std::uint64_t{at} + count - 1, limit_of(columns) - 1));
  for (std::uint32_t l = at; l <= last; ++l) {
    if (line_locked(wb, *sheet, columns, l)) return refuse;
  }
  const RangeRef band =
      columns ? RangeRef({0, at}, {kMaxRow, last}) : RangeRef({at, 0}, {last, kMaxCol});
  for (auto it = sheet->cells.iter_range(band).begin(); it != std::default_sentinel; ++it) {
    if (wb.styles.get((*it).cell.style).protection.locked) return refuse;
  }
  return {};
}

Done check_table_shift(const Sheet& sheet, const Edit& edit) {
  if (edit.kind != Edit::Kind::InsertCells && edit.kind != Edit::Kind::DeleteCells) return {};
  const auto& e = edit.band;
  const bool deletion = edit.kind == Edit::Kind::DeleteCells;
  for (const auto& t : sheet.tables) {
    const auto& r = t.range;
    bool refused = false;
    if (edit.axis == Axis::Rows) {
      if (r.end.row < e.start.row || r.end.col < e.start.col || e.end.col < r.start.col) continue;
      const bool covers_cols = e.start.col <= r.start.col && r.end.col <= e.end.col;
      if (deletion && t.header_row && e.start.row <= r.start.row && r.start.row <= e.end.row) {
        refused = !(r.end.row <= e.end.row && covers_cols);
      } else {
        refused = !covers_cols;
      }
    } else {
      refused = r.end.row >= e.start.row && r.start.row <= e.end.row && r.end.col >= e.start.col &&
                (r.start.row < e.start.row || e.end.row < r.end.row);
    }
    if (refused) return EngineError::failed(std::string(kTableShift));
  }
  return {};
}

// A cell shift moves the cells of the band's columns from its first row down (or of its rows
// from its first column on). A merged area that lies partly in that moving part and partly
// beside it would be torn: its top-left value would move out of it and leave it showing a
// cell that was under it. Excel refuses such a shift, and so does this.
Done check_merge_shift(const Sheet& sheet, const Edit& edit) {
  if (edit.kind != Edit::Kind::InsertCells && edit.kind != Edit::Kind::DeleteCells) return {};
  const auto& e = edit.band;
  for (const auto& m : sheet.merges) {
    if (m.start == m.end) continue;
    const bool torn = edit.axis == Axis::Rows
                          ? m.end.row >= e.start.row && m.end.col >= e.start.col &&
                                m.start.col <= e.end.col &&
                                (m.start.col < e.start.col || e.end.col < m.end.col)
                          : m.end.col >= e.start.col && m.end.row >= e.start.row &&
                                m.start.row <= e.end.row &&
                                (m.start.row < e.start.row || e.end.row < m.end.row);
    if (torn) return EngineError::failed(std::string(kMergedShift));
  }
  return {};
}

// A report is laid out by its PivotTable, not by the cells it stands in: a shift that moved
// some of its cells and not others would leave labels beside other rows' figures under a
// definition that still names the old place, which a refresh or another program lays out
// anew over whatever was pushed in. So a shift may move a report whole, or delete it whole,
// but not cut through it, as in Excel.
Done check_pivot_shift(const Sheet& sheet, const Edit& edit) {
  if (edit.kind != Edit::Kind::InsertCells && edit.kind != Edit::Kind::DeleteCells) return {};
  const bool deletion = edit.kind == Edit::Kind::DeleteCells;
  const bool down = edit.axis == Axis::Rows;
  // Along the shift (rows for a shift down or up) and across it.
  const auto along = [&](const CellRef& c) { return down ? c.row : c.col; };
  const auto across = [&](const CellRef& c) { return down ? c.col : c.row; };
  const auto& e = edit.band;
  for (const auto& pt : sheet.pivots) {
    const RangeRef a = report_area(pt);
    if (along(a.end) < along(e.start) || across(a.end) < across(e.start) ||
        across(e.end) < across(a.start))
      continue;
    const bool covers_across = across(e.start) <= across(a.start) && across(a.end) <= across(e.end);
    const bool moved_whole =
        deletion ? along(e.end) < along(a.start) : along(e.start) <= along(a.start);
    const bool deleted_whole =
        deletion && along(e.start) <= along(a.start) && along(a.end) <= along(e.end);
    if (!covers_across || !(moved_whole || deleted_whole))
      return EngineError::failed(std::string(kPivotShift));
  }
  return {};
}

std::string whole_cols_a1(std::uint32_t first, std::uint32_t last) {
  return RangeRef({0, first}, {kMaxRow, last}).a1();
}

std::string rows_text(std::uint32_t first, std::uint32_t last) {
  return std::to_string(std::uint64_t{first} + 1) + ":" + std::to_string(std::uint64_t{last} + 1);
}

// The same parameters with the line text replaced, for the entire-row and entire-column forms.
Json with_lines(const Json& params, bool columns, std::string text) {
  Json p = Json::object();
  if (auto it = params.find("sheet"); it != params.end()) p["sheet"] = *it;
  p[std::string(line_key(columns))] = std::move(text);
  return p;
}

bool has_data_rows(const Table& t) {
  const std::uint32_t kept = (t.header_row ? 1u : 0u) + (t.totals_row ? 1u : 0u);
  return t.range.end.row - t.range.start.row + 1 > kept;
}

// The names of the sheet's tables that have data rows, taken before a deletion.
std::vector<std::string> tables_with_data(const Sheet& sheet) {
  std::vector<std::string> names;
  for (const auto& t : sheet.tables)
    if (has_data_rows(t)) names.push_back(t.name);
  return names;
}

// A table whose every data row was deleted keeps one empty data row, as Excel keeps it: a table
// of its header (and total) row alone is a file Excel repairs on open. The table takes the row
// under it when nothing is there; else a row of cells is inserted under its header in its own
// columns, as Excel inserts a table row, so that nothing from under the table is taken into it.
void keep_one_data_row(Workbook& workbook, Sheet& sheet, const std::vector<std::string>& had_data) {
  std::vector<std::string> emptied;
  for (const auto& t : sheet.tables) {
    // The deletion took at least one row from under the table, so the sheet's last row is free.
    if (has_data_rows(t) || t.range.end.row >= kMaxRow) continue;
    if (std::find(had_data.begin(), had_data.end(), t.name) != had_data.end())
      emptied.push_back(t.name);
  }
  // Each is looked up again: a row inserted for one moves the tables under it.
  for (const std::string& name : emptied) {
    const auto it = std::find_if(sheet.tables.begin(), sheet.tables.end(),
                                 [&](const Table& t) { return t.name == name; });
    if (it == sheet.tables.end() || has_data_rows(*it)) continue;
    const RangeRef was = it->range;
    const std::uint32_t at = was.start.row + (it->header_row ? 1u : 0u);
    const RangeRef under({was.end.row + 1, was.start.col}, {was.end.row + 1, was.end.col});
    const bool row_free =
        !it->totals_row && sheet.cells.iter_range(under).begin() == std::default_sentinel &&
        std::none_of(sheet.merges.begin(), sheet.merges.end(),
                     [&](const RangeRef& m) { return m.intersection(under).has_value(); }) &&
        std::none_of(sheet.tables.begin(), sheet.tables.end(),
                     [&](const Table& t) { return t.range.intersection(under).has_value(); });
    if (!row_free)
      shift_block(workbook, sheet, RangeRef({at, was.start.col}, {at, was.end.col}), true, false);
    for (auto& t : sheet.tables)
      if (t.name == name) t.range = RangeRef(was.start, CellRef(was.end.row + 1, was.end.col));
  }
}

Result insert_lines(Session& session, const Json& params, bool columns) {
  auto band_r = lines(session, params, columns);
  if (auto* e = error_of(band_r)) return *e;
  const Band b = std::get<Band>(band_r);
  const std::uint32_t limit = limit_of(columns);
  if (std::uint64_t{b.at} + b.count > limit) {
    return bad(columns ? "home.insertColumns" : "home.insertRows",
               std::string_view("the inserted lines would extend past the end of the worksheet"));
  }
  PLV_TRY(check_lines_protection(session, params, columns, b.at, b.count, true));
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  if (const Sheet* before = session.active_doc()->workbook->sheet(si)) {
    if (auto used = before->used_range()) {
      const std::uint32_t last = columns ? used->end.col : used->end.row;
      if (last >= b.at && std::uint64_t{last} + b.count >= limit)
        return EngineError::failed(std::string(kLossOfData));
    }
  }
  Result r = transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    Sheet& sheet = *std::get<Sheet*>(s);
    const std::string name = sheet.name;
    if (columns) {
      sheet.cells.shift_cols(b.at, b.count);
    } else {
      sheet.cells.shift_rows(b.at, b.count);
    }
    shift_sheet_features(sheet, columns, b.at, b.count, true);
    auto& map = columns ? sheet.cols : sheet.rows;
    if (b.at > 0) {
      if (auto it = map.find(b.at - 1); it != map.end()) {
        cellwright_model::features::LineInfo info;
        info.size = it->second.size;
        info.style = it->second.style;
        info.custom = it->second.custom;
        for (std::uint32_t l = b.at; l < b.at + b.count; ++l) map[l] = info;
      }
    }
    rewrite(ctx.workbook, name, Edit::insert(b.at, b.count, columns ? Axis::Cols : Axis::Rows));
    if (b.at == 0) anchor_whole_line_rules(*ctx.workbook.sheet_mut(si), columns, b.count);
    ctx.full_recalc = true;
    ctx.skip_protection = true;
    return Json();
  });
  if (std::holds_alternative<Json>(r)) cancel_copy_mode(session);
  return r;
}

namespace {

// The bands, in order, without the rows a filter hides: each band is cut around them.
std::vector<Band> shown_bands(const Sheet& sheet, const std::vector<Band>& bands) {
  std::vector<Band> out;
  for (const Band& b : bands) {
    std::uint32_t from = b.at;
    const std::uint32_t last = b.at + b.count - 1;
    for (auto it = sheet.rows.lower_bound(b.at); it != sheet.rows.end() && it->first <= last;
         ++it) {
      if (!sheet.is_row_filtered(it->first)) continue;
      if (it->first > from) out.push_back(Band{from, it->first - from});
      from = it->first + 1;
    }
    if (from <= last) out.push_back(Band{from, last - from + 1});
  }
  return out;
}

}  // namespace

Result delete_lines(Session& session, const Json& params, bool columns) {
  const std::uint32_t limit = limit_of(columns);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;  // first, last
  bool selected = false;
  if (u32_param(params, "count")) {
    auto band_r = lines(session, params, columns);
    if (auto* e = error_of(band_r)) return *e;
    const Band b = std::get<Band>(band_r);
    const std::uint32_t n = std::min(b.count, limit - b.at);
    spans.emplace_back(b.at, b.at + n - 1);
  } else if (auto text = band_text(params, columns)) {
    std::string_view rest = *text;
    while (true) {
      const auto comma = rest.find(',');
      std::string_view piece = rest.substr(0, comma);
      auto r = parse_piece(piece);
      if (!r) return bad(line_key(columns), "not a range: " + std::string(piece));
      spans.emplace_back(columns ? r->start.col : r->start.row, columns ? r->end.col : r->end.row);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  } else {
    const DocState* doc = session.active_doc();
    if (doc == nullptr) return EngineError::no_workbook();
    selected = true;
    for (const auto& r : doc->selection.ranges)
      spans.emplace_back(columns ? r.start.col : r.start.row, columns ? r.end.col : r.end.row);
    if (spans.empty()) {
      const CellRef a = doc->selection.active;
      spans.emplace_back(columns ? a.col : a.row, columns ? a.col : a.row);
    }
  }
  for (auto& [f, l] : spans) {
    if (f > l) std::swap(f, l);
  }
  std::sort(spans.begin(), spans.end());
  std::vector<Band> bands;
  for (const auto& [f, l] : spans) {
    if (!bands.empty()) {
      Band& prev = bands.back();
      const std::uint64_t prev_last = std::uint64_t{prev.at} + prev.count - 1;
      if (f <= prev_last + 1) {
        const std::uint64_t last = std::max<std::uint64_t>(prev_last, l);
        prev.count = static_cast<std::uint32_t>(last - prev.at + 1);
        continue;
      }
    }
    bands.push_back(Band{f, l - f + 1});
  }
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  // Selected rows of a filtered list are the rows it shows, as in Excel: the rows its filter
  // hides are not deleted with them.
  if (const Sheet* before = session.active_doc()->workbook->sheet(si);
      selected && !columns && before)
    bands = shown_bands(*before, bands);
  std::reverse(bands.begin(), bands.end());
  for (const auto& b : bands) {
    PLV_TRY(check_lines_protection(session, params, columns, b.at, b.count, false));
  }
  Result r = transact(session, [&](Ctx& ctx) -> Result {
    std::vector<std::string> had_data;
    if (const Sheet* sheet = ctx.workbook.sheet(si); sheet && !columns)
      had_data = tables_with_data(*sheet);
    for (const auto& b : bands) {
      auto s = ctx.sheet_mut(si);
      if (auto* e = std::get_if<EngineError>(&s)) return *e;
      Sheet& sheet = *std::get<Sheet*>(s);
      const std::string name = sheet.name;
      const std::uint32_t last = b.at + b.count - 1;
      sheet.take_cells(columns ? RangeRef({0, b.at}, {kMaxRow, last})
                               : RangeRef({b.at, 0}, {last, kMaxCol}));
      const std::int64_t back = -static_cast<std::int64_t>(b.count);
      if (last + 1 < limit) {
        if (columns) {
          sheet.cells.shift_cols(last + 1, back);
        } else {
          sheet.cells.shift_rows(last + 1, back);
        }
      }
      // Rows take away whole the tables lying within them.
      const auto gone = columns ? gone_table_columns(sheet, b.at, last)
                                : gone_table_columns(sheet, 0, kMaxCol, std::make_pair(b.at, last));
      const auto reports = take_deleted_reports(sheet, columns, b.at, last);
      shift_sheet_features(sheet, columns, b.at, b.count, false);
      for (const auto& report : reports)
        cellwright_engine::pivot::relink_charts(ctx.workbook, name, report, std::nullopt);
      rewrite(ctx.workbook, name, Edit::remove(b.at, b.count, columns ? Axis::Cols : Axis::Rows));
      refer_gone_columns(ctx.workbook, gone);
    }
    if (!had_data.empty()) keep_one_data_row(ctx.workbook, *ctx.workbook.sheet_mut(si), had_data);
    ctx.full_recalc = true;
    ctx.skip_protection = true;
    return Json();
  });
  if (std::holds_alternative<Json>(r)) cancel_copy_mode(session);
  return r;
}

// Cell insertion and deletion share everything but the direction of the move.
Result shift_cells(Session& session, const Json& params, bool insert) {
  const std::string shift(str_param(params, "shift").value_or(insert ? "down" : "up"));
  auto range_r = target_range(session, params);
  if (auto* e = error_of(range_r)) return *e;
  const RangeRef range = std::get<RangeRef>(range_r);
  if (shift == "row" || shift == "entireRow") {
    return execute(session, insert ? "home.insertRows" : "home.deleteRows",
                   with_lines(params, false, rows_text(range.start.row, range.end.row)));
  }
  if (shift == "column" || shift == "entireColumn") {
    return execute(session, insert ? "home.insertColumns" : "home.deleteColumns",
                   with_lines(params, true, whole_cols_a1(range.start.col, range.end.col)));
  }
  const bool horizontal = shift == (insert ? "right" : "left");
  const Axis axis = horizontal ? Axis::Cols : Axis::Rows;
  const Edit edit = insert ? Edit::insert_cells(range, axis) : Edit::delete_cells(range, axis);
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  const Sheet* before = session.active_doc()->workbook->sheet(si);
  if (before == nullptr) return EngineError::failed("no such sheet");
  PLV_TRY(check_table_shift(*before, edit));
  PLV_TRY(check_merge_shift(*before, edit));
  PLV_TRY(check_pivot_shift(*before, edit));
  const std::uint32_t width = range.end.col - range.start.col + 1;
  const std::uint32_t height = range.end.row - range.start.row + 1;
  if (insert) {
    // Cells pushed past the sheet's end would be lost without a word.
    const RangeRef tail =
        horizontal ? RangeRef({range.start.row, kColCount - width}, {range.end.row, kMaxCol})
                   : RangeRef({kRowCount - height, range.start.col}, {kMaxRow, range.end.col});
    if (before->cells.iter_range(tail).begin() != std::default_sentinel)
      return EngineError::failed(std::string(kLossOfData));
  }
  Result r = transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    Sheet& sheet = *std::get<Sheet*>(s);
    const std::vector<std::string> had_data =
        insert || horizontal ? std::vector<std::string>() : tables_with_data(sheet);
    shift_block(ctx.workbook, sheet, range, insert, horizontal);
    if (!had_data.empty()) keep_one_data_row(ctx.workbook, sheet, had_data);
    ctx.full_recalc = true;
    return Json();
  });
  if (std::holds_alternative<Json>(r)) cancel_copy_mode(session);
  return r;
}

}  // namespace

void give_read_tables_a_data_row(Workbook& workbook) {
  for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
    Sheet& sheet = *workbook.sheet_mut(i);
    std::vector<std::string> bare;
    for (const Table& t : sheet.tables) {
      if (!t.totals_row || t.range.end.row - t.range.start.row != (t.header_row ? 1u : 0u) ||
          t.range.end.row >= kMaxRow)
        continue;
      // The row inserted for it pushes the cells under the table down a row: one in the
      // sheet's last row would be lost, and then the table stays as read.
      const RangeRef last({kMaxRow, t.range.start.col}, {kMaxRow, t.range.end.col});
      if (sheet.cells.iter_range(last).begin() != std::default_sentinel ||
          std::any_of(sheet.merges.begin(), sheet.merges.end(),
                      [&](const RangeRef& m) { return m.intersection(last).has_value(); }))
        continue;
      bare.push_back(t.name);
    }
    if (!bare.empty()) keep_one_data_row(workbook, sheet, bare);
  }
}

void shift_block(Workbook& workbook, Sheet& sheet, const RangeRef& range, bool insert,
                 bool horizontal) {
  const Axis axis = horizontal ? Axis::Cols : Axis::Rows;
  const Edit edit = insert ? Edit::insert_cells(range, axis) : Edit::delete_cells(range, axis);
  const std::uint32_t width = range.end.col - range.start.col + 1;
  const std::uint32_t height = range.end.row - range.start.row + 1;
  const std::string name = sheet.name;
  if (insert) {
    if (horizontal) {
      sheet.cells.shift_cols_in_rows(range.start.row, range.end.row, range.start.col, width);
    } else {
      sheet.cells.shift_rows_in_cols(range.start.col, range.end.col, range.start.row, height);
    }
  } else {
    sheet.take_cells(range);
    if (horizontal && range.end.col < kMaxCol) {
      sheet.cells.shift_cols_in_rows(range.start.row, range.end.row, range.end.col + 1,
                                     -static_cast<std::int64_t>(width));
    } else if (!horizontal && range.end.row < kMaxRow) {
      sheet.cells.shift_rows_in_cols(range.start.col, range.end.col, range.end.row + 1,
                                     -static_cast<std::int64_t>(height));
    }
  }
  auto gone = insert ? std::vector<GoneColumns>{}
                     : gone_table_columns(sheet, range.start.col, range.end.col,
                                          std::make_pair(range.start.row, range.end.row));
  // Cells shifted up take no table's columns, only the tables lying wholly within them.
  if (!horizontal) std::erase_if(gone, [](const GoneColumns& g) { return !g.whole_table; });
  shift_cell_features(sheet, edit);
  rewrite(workbook, name, edit);
  refer_gone_columns(workbook, gone);
}

Result insert_rows(Session& session, const Json& params) {
  return insert_lines(session, params, false);
}
Result insert_columns(Session& session, const Json& params) {
  return insert_lines(session, params, true);
}
Result delete_rows(Session& session, const Json& params) {
  return delete_lines(session, params, false);
}
Result delete_columns(Session& session, const Json& params) {
  return delete_lines(session, params, true);
}
Result insert_cells(Session& session, const Json& params) {
  return shift_cells(session, params, true);
}
Result delete_cells(Session& session, const Json& params) {
  return shift_cells(session, params, false);
}

}  // namespace cellwright_engine::cmd::sheet
