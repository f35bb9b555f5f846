// The cells a structured reference names in a workbook's tables. One place decides them, so a
// formula's value and a chart series written over the same table reference read one area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "cellwright_core/cell_error.h"
#include "cellwright_core/range_ref.h"
#include "cellwright_formula/ast.h"

namespace cellwright_model::features {
struct Table;
}
namespace cellwright_model::workbook {
class Workbook;
struct DefinedName;
}

namespace cellwright_formula::table_refs {

// The table's data rows (first, last), none when it has none.
std::optional<std::pair<std::uint32_t, std::uint32_t>> data_rows(const cellwright_model::features::Table& t);

struct Area {
  std::size_t sheet = 0;
  cellwright_core::addr::RangeRef range;
};

// The area `ref` names, or the error a formula gets for it: #REF! for a table or column the
// workbook has not, or rows the table lacks (no headers, no totals, no data), #VALUE! for "#This
// Row" outside the table's rows. `at` is the cell the reference is read from, on sheet
// `at_sheet`: it finds the table of a reference without a table name and the row of "#This
// Row"; without it both name nothing (#REF!).
std::variant<Area, cellwright_core::value::CellError> area(const cellwright_model::workbook::Workbook& wb,
                                                            const ast::StructRef& ref, std::size_t at_sheet,
                                                            std::optional<cellwright_core::addr::CellRef> at);

// A chart series over a workbook-level name is held as the file writes it: this prefix and the
// name, which no name of a sheet can take, where the bare name would find the name of the
// chart's sheet first when it has one of the same spelling.
inline constexpr std::string_view kWorkbookNamePrefix = "[0]!";
// The name of such a text ("[0]!Sales" gives Sales); none for any other text.
std::optional<std::string_view> workbook_name_text(std::string_view text);
// The workbook-level name of that spelling (ASCII case ignored); null when there is none.
const cellwright_model::workbook::DefinedName* workbook_name(
    const cellwright_model::workbook::Workbook& wb, std::string_view name);

// The cells a chart series' data text names (program form, without "="): a single reference
// (a sheet of that name, else `at_sheet` without one), a structured reference to a named
// table, or a defined name (scoped to `at_sheet`, else workbook-wide) that names one of
// these. None for anything else, a sheet the workbook lacks or a span of sheets. The chart's
// drawing, caches and hidden series all read their cells here, so that they agree.
std::optional<Area> data_area(const cellwright_model::workbook::Workbook& wb, std::string_view text,
                              std::size_t at_sheet);

}  // namespace cellwright_formula::table_refs
