/*
 * Resolves table references and chart-style text to a sheet index plus a rectangle of cells. A
 * structured reference goes through area, which picks the table, then the rows, then the columns,
 * and answers a CellError when a step fails. Free text goes through data_area, which parses it and
 * takes a plain reference directly, hands a structured one to area, or follows a defined name by
 * running the name's formula through the same steps. The workbook is only read and no state is
 * kept between calls.
 */
#include "cellwright_formula/table_refs.h"

#include <algorithm>
#include <string>

#include "cellwright_formula/parser.h"
#include "cellwright_model/workbook.h"
#include "plv_base/ascii.h"

namespace cellwright_formula::table_refs {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::CellError;

// Rows left once the header and totals rows are taken off, both ends inclusive: a table on rows 4
// to 10 with both gives 5 to 9. Empty when nothing is left.
std::optional<std::pair<std::uint32_t, std::uint32_t>> data_rows(
    const cellwright_model::features::Table& t) {
  const std::uint32_t r1 = t.range.start.row, r2 = t.range.end.row;
  const std::uint32_t h = t.header_row ? 1 : 0, tt = t.totals_row ? 1 : 0;
  // The first test keeps r2 - tt from wrapping below zero, and the 64-bit sum keeps r1 + h from
  // wrapping above. Rows 3 to 4 with header and totals compare 3 < 4, so there is no data.
  if (r2 < tt || r2 - tt < std::uint64_t{r1} + h) return std::nullopt;
  return std::make_pair(r1 + h, r2 - tt);
}

std::variant<Area, CellError> area(const cellwright_model::workbook::Workbook& wb,
                                   const ast::StructRef& s, std::size_t at_sheet,
                                   std::optional<CellRef> at) {
  using ast::TableSpecifier;
  const cellwright_model::features::Table* table = nullptr;
  std::size_t table_sheet = at_sheet;
  if (!s.table.empty()) {
    // The pair found is a sheet index and a position in that sheet's tables; a named table may
    // therefore move the result off at_sheet.
    auto found = wb.table(s.table);
    if (!found) return CellError::Ref;
    table_sheet = found->first;
    const auto* sh = wb.sheet(found->first);
    if (!sh || found->second >= sh->tables.size()) return CellError::Ref;
    table = &sh->tables[found->second];
  } else {
    // Without a table name the reference means the table around the formula's own cell, so with no
    // cell given it ends in Ref.
    const auto* sh = at ? wb.sheet(at_sheet) : nullptr;
    if (sh) table = sh->table_at(at->row, at->col);
    if (!table) return CellError::Ref;
  }
  const RangeRef& tr = table->range;
  const std::uint32_t r1 = tr.start.row, r2 = tr.end.row;
  const auto data = data_rows(*table);
  const auto& spec = s.specifiers;
  auto has = [&](TableSpecifier k) { return std::find(spec.begin(), spec.end(), k) != spec.end(); };
  std::uint32_t row_lo = 0, row_hi = 0;
  if (spec.empty() || (spec.size() == 1 && spec[0] == TableSpecifier::Data)) {
    if (!data) return CellError::Ref;
    row_lo = data->first;
    row_hi = data->second;
  } else if (has(TableSpecifier::ThisRow)) {
    // ThisRow wins over any other specifier in the list. The row is tested against the whole table
    // range, header and totals included, and a miss is Value, not Ref.
    if (!at) return CellError::Ref;
    if (at->row < r1 || at->row > r2) return CellError::Value;
    row_lo = row_hi = at->row;
  } else if (has(TableSpecifier::All)) {
    row_lo = r1;
    row_hi = r2;
  } else {
    // Several specifiers give one span covering them all: Headers with Totals on rows 4 to 10
    // yields 4 to 10, data included. The flag marks the first addition, as a minimum taken with
    // the initial 0 would always be 0.
    bool any = false;
    auto add = [&](std::uint32_t lo, std::uint32_t hi) {
      row_lo = any ? std::min(row_lo, lo) : lo;
      row_hi = any ? std::max(row_hi, hi) : hi;
      any = true;
    };
    for (TableSpecifier k : spec) {
      if (k == TableSpecifier::Headers) {
        if (!table->header_row) return CellError::Ref;
        add(r1, r1);
      } else if (k == TableSpecifier::Data) {
        // Unlike Data on its own, a table without data rows is no error here: Headers with Data
        // then yields just the header row.
        if (data) add(data->first, data->second);
      } else if (k == TableSpecifier::Totals) {
        if (!table->totals_row) return CellError::Ref;
        add(r2, r2);
      }
    }
    if (!any) return CellError::Ref;
  }
  std::uint32_t col_lo = tr.start.col, col_hi = tr.end.col;
  if (s.first_column) {
    // Column names are looked up by position in the table, then bounded by its range: with columns
    // 2 to 5, position 3 gives column 5 and position 4 is refused.
    auto column_of = [&](const std::string& name) -> std::optional<std::uint32_t> {
      auto k = table->column_index(name);
      if (!k || *k > std::size_t{tr.end.col} - tr.start.col) return std::nullopt;
      return tr.start.col + static_cast<std::uint32_t>(*k);
    };
    auto a = column_of(*s.first_column);
    if (!a) return CellError::Ref;
    auto b = a;
    if (s.last_column) {
      b = column_of(*s.last_column);
      if (!b) return CellError::Ref;
    }
    // Columns may be named in either order; the rectangle needs the lower one first.
    col_lo = std::min(*a, *b);
    col_hi = std::max(*a, *b);
  }
  return Area{table_sheet, RangeRef(CellRef(row_lo, col_lo), CellRef(row_hi, col_hi))};
}

namespace {

// Depth counts the names followed so far and ends names that refer to each other in a circle. A
// chain of four names still reaches its cells; a fifth yields nothing.
std::optional<Area> data_area_at(const cellwright_model::workbook::Workbook& wb,
                                 std::string_view text, std::size_t at_sheet, int depth) {
  // "[0]!Sales" is the workbook's own Sales, as Excel writes a series over it: never a name of
  // the sheet where the chart stands, which a bare Sales would find first.
  if (const auto bare = workbook_name_text(text)) {
    const auto* name = workbook_name(wb, *bare);
    if (!name || depth >= 4) return std::nullopt;
    std::string_view formula = name->formula;
    while (!formula.empty() && (formula.front() == '=' || formula.front() == ' '))
      formula.remove_prefix(1);
    return data_area_at(wb, formula, at_sheet, depth + 1);
  }
  const auto parsed = parser::parse_syntax(text, false);
  if (!parsed) return std::nullopt;
  const ast::Expr& e = *parsed;
  std::optional<Area> out;
  if (e.kind == ast::Kind::Ref && e.ref) {
    const ast::Reference& ref = *e.ref;
    // An Area holds one sheet index, so a reference across several sheets has no answer.
    if (ref.sheet.kind == ast::SheetSel::Kind::Span) return std::nullopt;
    std::size_t index = at_sheet;
    if (ref.sheet.kind == ast::SheetSel::Kind::One) {
      const auto found = wb.sheet_index(ref.sheet.first);
      if (!found) return std::nullopt;
      index = *found;
    }
    out = Area{index, ref.range()};
  } else if (e.kind == ast::Kind::StructRef && e.sref) {
    // A chart stands in no cell, so "#This Row" and a reference without a table name name
    // nothing.
    const auto found = area(wb, *e.sref, at_sheet, std::nullopt);
    // The particular CellError is dropped; callers see an empty result.
    if (const auto* a = std::get_if<Area>(&found)) out = *a;
  } else if (e.kind == ast::Kind::Name && depth < 4) {
    // A name that names cells, followed a few names deep at most (a name may name a name).
    // "Data!Sales" (the parser keeps the sheet unquoted) is the name Sales of the sheet Data,
    // as Excel writes a series over a sheet's own name: read where the chart stands it would
    // be a workbook name of the same spelling, or nothing.
    std::string_view bare = e.text_view();
    std::size_t scope = at_sheet;
    if (const auto bang = bare.rfind('!'); bang != std::string_view::npos) {
      const auto found = wb.sheet_index(bare.substr(0, bang));
      if (!found) return std::nullopt;
      scope = *found;
      bare.remove_prefix(bang + 1);
    }
    if (const auto* name = wb.name(bare, scope)) {
      std::string_view formula = name->formula;
      while (!formula.empty() && (formula.front() == '=' || formula.front() == ' '))
        formula.remove_prefix(1);
      // References without a sheet in the name's formula are read on the sheet that owns the name,
      // or on at_sheet for a workbook name, even when the text put another sheet before the "!".
      return data_area_at(wb, formula, name->scope.value_or(at_sheet), depth + 1);
    }
  }
  // Neither at_sheet nor a name's scope has been checked against the workbook before this point.
  if (out && !wb.sheet(out->sheet)) return std::nullopt;
  return out;
}

}  // namespace

// The view returned points into the caller's text. Any listed character after the prefix means
// more than a bare name, and the text is then left to the parser.
std::optional<std::string_view> workbook_name_text(std::string_view text) {
  text = plv_base::ascii::trim_c_space(text);
  if (!text.starts_with(kWorkbookNamePrefix)) return std::nullopt;
  text.remove_prefix(kWorkbookNamePrefix.size());
  if (text.empty() || text.find_first_of("!'[]()\"{},;: ") != std::string_view::npos)
    return std::nullopt;
  return text;
}

// Names owned by a sheet are skipped even when the spelling matches. The pointer leads into
// wb.names, so it must not be kept across a change to that list.
const cellwright_model::workbook::DefinedName* workbook_name(
    const cellwright_model::workbook::Workbook& wb, std::string_view name) {
  for (const auto& d : wb.names)
    if (!d.scope && plv_base::ascii::iequal(d.name, name)) return &d;
  return nullptr;
}

std::optional<Area> data_area(const cellwright_model::workbook::Workbook& wb, std::string_view text,
                              std::size_t at_sheet) {
  return data_area_at(wb, text, at_sheet, 0);
}

}  // namespace cellwright_formula::table_refs
