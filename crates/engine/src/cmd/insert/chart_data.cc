// A chart's data block: rebuilt from its series' references when the chart does not keep it,
// and cut again the other way round by "chart.switchRowColumn".

#include <algorithm>

#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"
#include "cmd/insert/chart.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::insert {

namespace ast = cellwright_formula::ast;

// A text counts only when its whole parse is a single Ref node. Sheet1!A1+1 has another kind of
// node at its root, and a text that fails to parse leaves `expr` null; both give none.
std::optional<ast::Reference> plain_reference(std::string_view text) {
  auto parsed = cellwright_formula::parser::parse_syntax(text, false);
  const auto* expr = std::get_if<ast::Expr>(&parsed);
  if (expr == nullptr || expr->kind != ast::Kind::Ref || !expr->ref) return std::nullopt;
  return *expr->ref;
}

// Grows one bounding rectangle over the references of all series. Values B2:B4 and C2:C4,
// categories A2:A4 and names B1 and C1 on Sheet1 give Sheet1!A1:C4 with by_rows false. One text
// that cannot be read gives up the whole block.
std::optional<SeriesBlock> series_block(const std::vector<Series>& series) {
  if (series.empty()) return std::nullopt;
  std::optional<std::string> sheet;
  std::optional<RangeRef> cover;
  // Holds only while each values range is one row high and at least two columns wide; a single
  // cell such as B2 turns it false, so the block then counts as cut by columns.
  bool every_values_a_row = true;
  // The range of one reference text naming one sheet, the same sheet as the texts before it.
  const auto take = [&](std::string_view text) -> std::optional<RangeRef> {
    const auto found = plain_reference(text);
    if (!found) return std::nullopt;
    const ast::Reference& ref = *found;
    if (ref.sheet.kind != ast::SheetSel::Kind::One) return std::nullopt;
    // The first reference fixes the sheet and its spelling; later ones must match it, ignoring
    // ASCII case.
    if (!sheet) {
      sheet = ref.sheet.first;
    } else if (!plv_base::ascii::iequal(*sheet, ref.sheet.first)) {
      return std::nullopt;
    }
    const RangeRef r = ref.range();
    cover = cover ? RangeRef(CellRef(std::min(cover->start.row, r.start.row),
                                     std::min(cover->start.col, r.start.col)),
                             CellRef(std::max(cover->end.row, r.end.row),
                                     std::max(cover->end.col, r.end.col)))
                  : r;
    return r;
  };
  for (const Series& s : series) {
    const auto values = take(s.values);
    if (!values) return std::nullopt;
    every_values_a_row = every_values_a_row && values->start.row == values->end.row &&
                         values->end.col > values->start.col;
    // Called for their effect on `cover`. An absent name or category is fine, but a name that is
    // literal text ends the search.
    if (s.categories && !take(*s.categories)) return std::nullopt;
    if (s.name && !take(*s.name)) return std::nullopt;
  }
  return SeriesBlock{cellwright_formula::printer::quote_sheet(*sheet) + "!" + cover->a1(),
                     every_values_a_row};
}

Result chart_switch(Session& session, const Json& params) {
  auto pos_r = find_chart(session, params);
  if (auto* e = error_of(pos_r)) return *e;
  const ChartPos pos = std::get<ChartPos>(pos_r);
  const auto& wb = *session.active_doc()->workbook;
  const Chart& chart = wb.sheet(pos.first)->charts[pos.second];

  std::optional<SeriesBlock> current;
  // A stored source wins over the rebuilt one, since only it comes with its own by_rows.
  if (chart.source) {
    current = SeriesBlock{*chart.source, chart.by_rows};
  } else {
    current = series_block(chart.series);
  }
  // A block that cannot be found or read leaves the chart as it is.
  if (!current) return Json();
  const SheetSplit split = split_sheet(current->text);
  std::size_t data_sheet = pos.first;
  if (split.sheet) {
    if (auto i = wb.sheet_index(*split.sheet)) data_sheet = *i;
  }
  auto range = RangeRef::parse(split.rest);
  if (!range) return Json();
  const auto& sheet = *wb.sheet(data_sheet);
  // Cuts A1:D1048576 down to A1:D7 when the used cells end at D7, before the size check below. The
  // max with the start keeps at least one row and column when the block begins past the used
  // cells.
  if (const auto used = sheet.used_range()) {
    range->end.row = std::max(range->start.row, std::min(range->end.row, used->end.row));
    range->end.col = std::max(range->start.col, std::min(range->end.col, used->end.col));
  }
  if (range->cell_count() > kMaxChartCells)
    return bad("chart.switchRowColumn", std::string_view("range too large for a chart"));
  const bool by_rows = !current->by_rows;
  std::vector<Series> series = series_from_range(
      sheet, wb.styles, cellwright_formula::printer::quote_sheet(sheet.name), *range, by_rows);
  const std::string source = current->text;
  return change_chart(session, pos, [&](Chart& c) -> Result {
    // Keeps the unclipped text, so the next switch reads this block instead of rebuilding it from
    // the new series.
    if (!c.source) c.source = source;
    c.by_rows = by_rows;
    c.series = std::move(series);
    scatter_x_from_first(c.kind, c.series);
    return Json();
  });
}

}  // namespace cellwright_engine::cmd::insert
