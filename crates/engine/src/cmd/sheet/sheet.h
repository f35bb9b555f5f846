#pragma once
// Sheet structure: the sheet list commands, insertion and deletion of rows, columns and
// cells, moving columns, and the machinery that makes every place-naming feature of a
// workbook follow a structural edit.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_formula/adjust.h"
#include "cmd/frame.h"
#include "cmd/sheet/map_range.h"

namespace cellwright_engine::cmd::sheet {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using Edit = cellwright_formula::adjust::Change;
using cellwright_formula::adjust::Axis;

// An insertion or deletion of whole lines applied to everything on the sheet that names a
// place, except the cells and formulas.
void shift_sheet_features(Sheet& sheet, bool columns, std::uint32_t at, std::uint32_t count,
                          bool insert);
// A cell shift or block move applied to the range-based features of the sheet.
void shift_cell_features(Sheet& sheet, const Edit& edit);
// After lines were inserted before the first line and the formulas rewritten: the rules whose
// first range spans the sheet across the inserted lines get their formulas back at its first
// cell.
void anchor_whole_line_rules(Sheet& sheet, bool columns, std::uint32_t count);
// Keeps a table's column list in step with columns inserted into or deleted from it; reads
// the table's range as it was before the edit.
void shift_table_columns(cellwright_model::features::Table& table, std::uint32_t at,
                         std::uint32_t count, bool insert);

// The columns of one table that a deletion of whole columns takes away.
struct GoneColumns {
  std::string table;
  std::string sheet;                 // the sheet holding the table
  std::vector<std::string> columns;  // the table's column names before the deletion
  std::size_t first = 0;             // the gone ones: `count` names of `columns` from `first`
  std::size_t count = 0;
  bool whole_table = false;  // every column of the table goes, and the table with them
};
// Read before the deletion of columns `first` .. `last` of `sheet`; with `rows`, of the
// cells of those rows only, which takes columns from the tables lying wholly within them.
std::vector<GoneColumns> gone_table_columns(
    const Sheet& sheet, std::uint32_t first, std::uint32_t last,
    std::optional<std::pair<std::uint32_t, std::uint32_t>> rows = std::nullopt);
// Structured references follow the columns that are gone as cell references follow deleted
// cells: a reference to gone columns only gives #REF!, and a column span that loses an end
// column ends at the nearest column left inside it. So do those of defined names, table column
// formulas, the formulas of conditional formats and validations, the series of charts and of
// kept chart sheets, sparkline ranges, PivotTable sources and in-workbook link targets. A
// reference without a table name is read in the table that holds its formula: the cell's
// table, the table of a column formula, or the table holding the first cell of a rule's range;
// a name, a series, a sparkline, a source or a link stands in none.
void refer_gone_columns(Workbook& workbook, const std::vector<GoneColumns>& gone);

struct Corner {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  float x = 0;  // offset inside the corner column
  float y = 0;  // offset inside the corner row
};
Corner anchor_corner(const Sheet& sheet, const cellwright_model::features::Anchor& anchor);
cellwright_model::features::Anchor shift_anchor(const Sheet& sheet,
                                                const cellwright_model::features::Anchor& anchor,
                                                const Corner& corner, bool columns,
                                                std::uint32_t at, std::uint32_t count, bool insert);

// Insert Cells (insert) or Delete Cells on `range` of `sheet`, shifting down or up, or right
// or left when `horizontal`: the cells move, and the sheet's range features, pictures,
// comments and tables and every formula, name, rule and chart text of the workbook follow
// them. The caller has checked that the shift is allowed and loses no cell.
void shift_block(Workbook& workbook, Sheet& sheet, const RangeRef& range, bool insert,
                 bool horizontal);

// A table of a read file with its total row and no data row (under its header, or alone), a
// table Excel repairs on open and one of its total row alone is not even saved, gets its one
// empty data row as a table whose data rows were all deleted keeps one: a row of cells
// inserted under its header in its own columns, the formulas naming the cells under it
// following them.
void give_read_tables_a_data_row(Workbook& workbook);

// Every formula text of the workbook follows the edit of sheet `edited`: a structural edit's,
// or cells cut and pasted elsewhere.
void rewrite(Workbook& workbook, std::string_view edited, const Edit& edit);
// The series of every chart, every sparkline's ranges and the kept chart sheets' formulas
// follow the edit of sheet `edited`, as the cells' formulas do.
void series_follow(Workbook& workbook, std::string_view edited, const Edit& edit);
// A PivotTable's report is cells of its sheet, which the edit moved; its place follows them,
// or a refresh would clear what stands in the old place now and a saved file would put the
// report where its cells no longer are.
void reports_follow(Sheet& sheet, const Edit& edit);
// A report's cells: from its top-left cell, or the first row of the filters above it, to its
// far corner.
RangeRef report_area(const cellwright_model::features::PivotTable& pt);
// Why cells written into `block` of `sheet` may not be: a PivotTable's report meets it, which
// its definition lays out and a refresh would lay out again over them, unless the report lies
// wholly within `moving`, the cells a cut takes away from this sheet. None when nothing is in
// the way.
std::optional<std::string> report_in_the_way(const Sheet& sheet, const RangeRef& block,
                                             const std::optional<RangeRef>& moving);
// The PivotTables whose whole report, its filters included, lies in the rows (or columns) `at`
// to `last` leave the sheet with those lines, as in Excel; gives their names. Left behind, the
// record of a report no one sees would be saved with a place of one cell, which LibreOffice
// fills with the whole report again.
std::vector<std::string> take_deleted_reports(Sheet& sheet, bool columns, std::uint32_t at,
                                              std::uint32_t last);

// What belongs to cells cut on sheet `from` and pasted as `edit` (a move on the sheet or onto
// sheet `to`) goes along with them, as in Excel: the part of each conditional format over the
// cut cells, the tables and PivotTable reports that lie wholly in the cut, and the AutoFilter
// of a list cut whole with the rows its criteria hide; the rules of `to` give up the pasted
// cells. Run after the cells moved and before `rewrite`, which then makes the formulas of what
// moved name what they named. Fails, changing nothing, with the message to show when a moved
// table or report would land on another one.
std::optional<std::string> cut_features_follow(Workbook& workbook, std::size_t from,
                                               std::size_t to, const Edit& edit);
// The expression with every reference that names no sheet naming sheet `name`: a formula
// moved to another sheet so still names the cells it did.
cellwright_formula::ast::Expr name_sheet(cellwright_formula::ast::Expr expr,
                                         const std::string& name);
// The same for a formula text (optional "="), left as it is when it does not parse.
void name_sheet_in(std::string& text, const std::string& name);

// The texts beside cell formulas that name places: rule formulas of conditional formats and
// validations, table column formulas, chart sources, pivot sources and in-workbook hyperlink
// targets. `fn` gets the text and the name of the sheet it stands on and gives the new text
// or none to keep it.
using TextFn = std::function<std::optional<std::string>(const std::string&, const std::string&)>;
void rewrite_rule_texts(Workbook& workbook, const TextFn& fn);
// Every formula text of the workbook but its cells' run through `fn`, where it parses: the
// defined names, table column formulas, rule formulas of conditional formats and validations,
// chart series and sources, sparkline ranges, PivotTable sources, link places and the formulas
// of kept chart sheets.
void rewrite_places_beside_cells(
    Workbook& workbook,
    const std::function<cellwright_formula::ast::Expr(cellwright_formula::ast::Expr)>& fn);
// The tree of a formula text (optional "="); none when it does not parse.
std::optional<cellwright_formula::ast::Expr> parse_formula(std::string_view text);
// Each formula text of a chart's series that parses (values, categories, name, bubble sizes)
// replaced by the printed form of `fn` run over its tree; a text that does not parse stays.
void rewrite_series_texts(
    cellwright_model::features::Chart& chart,
    const std::function<cellwright_formula::ast::Expr(cellwright_formula::ast::Expr)>& fn);
// The same for a sheet's sparklines: each one's data range and the date axis of the group it
// was read in. The sparklines of one group still share one group afterwards, so that a save
// writes them back together.
void rewrite_sparkline_texts(
    Sheet& sheet,
    const std::function<cellwright_formula::ast::Expr(cellwright_formula::ast::Expr)>& fn);
// A copy of sparkline `sp` standing `rows` and `cols` away from it, its data range moved by
// as much as a copied formula's relative references are, in the group of `sp`; a range that
// does not parse is kept as it is.
cellwright_model::features::Sparkline moved_sparkline(const cellwright_model::features::Sparkline& sp,
                                                      std::int64_t rows, std::int64_t cols);
// `sp` put into its cell of `sheet`, in place of the sparkline the cell held: a cell holds one.
void place_sparkline(Sheet& sheet, cellwright_model::features::Sparkline sp);
// A formula text (optional "=") after `fn` ran over its tree; none when it does not parse or
// no reference changed. The "=" is kept when the text had one.
std::optional<std::string> adjust_text(
    std::string_view text,
    const std::function<cellwright_formula::ast::Expr(cellwright_formula::ast::Expr)>& fn);

// Everything that names sheet `old` by name (cell formulas, defined names, charts and
// sparklines, kept chart sheets, rule texts) names it `name` instead; the sheet itself is
// renamed by the caller.
void refer_renamed_sheet(Workbook& workbook, const std::string& old, const std::string& name);

// Empties the clipboard when it was taken from the active document.
void cancel_copy_mode(Session& session);

// Handlers.
Result insert_rows(Session& session, const Json& params);
Result insert_columns(Session& session, const Json& params);
Result delete_rows(Session& session, const Json& params);
Result delete_columns(Session& session, const Json& params);
Result insert_cells(Session& session, const Json& params);
Result delete_cells(Session& session, const Json& params);
Result move_columns(Session& session, const Json& params);
Result insert_copied_cells(Session& session, const Json& params);
Result insert_sheet(Session& session, const Json& params);
Result delete_sheet(Session& session, const Json& params);
Result rename_sheet(Session& session, const Json& params);
Result move_sheet(Session& session, const Json& params);
Result tab_color(Session& session, const Json& params);
Result hide_sheet(Session& session, const Json& params);
Result unhide_sheet(Session& session, const Json& params);
Result activate(Session& session, const Json& params);
Result next_sheet(Session& session, const Json& params);
Result previous_sheet(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::sheet
