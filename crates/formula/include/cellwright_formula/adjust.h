// Rewrites formula trees after structural changes so that references keep
// pointing at the same data. A reference that cannot survive becomes #REF!;
// the rest of the formula stays. Pure functions; they never read the workbook.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_core/range_ref.h"
#include "cellwright_formula/ast.h"

namespace cellwright_formula::adjust {

enum class Axis : std::uint8_t { Rows = 0, Cols = 1 };

struct Change {
  enum class Kind : std::uint8_t { Insert, Delete, Move, InsertCells, DeleteCells, MoveToSheet };
  Kind kind = Kind::Insert;
  std::uint32_t at = 0;     // Insert, Delete
  std::uint32_t count = 0;  // Insert, Delete
  Axis axis = Axis::Rows;   // Insert, Delete, InsertCells, DeleteCells
  cellwright_core::addr::RangeRef src;   // Move, MoveToSheet
  cellwright_core::addr::CellRef dest;   // Move, MoveToSheet
  cellwright_core::addr::RangeRef band;  // InsertCells, DeleteCells
  std::string sheet;                     // MoveToSheet: destination sheet

  static Change insert(std::uint32_t at, std::uint32_t count, Axis axis);
  static Change remove(std::uint32_t at, std::uint32_t count, Axis axis);
  static Change move(cellwright_core::addr::RangeRef src, cellwright_core::addr::CellRef dest);
  static Change insert_cells(cellwright_core::addr::RangeRef band, Axis axis);
  static Change delete_cells(cellwright_core::addr::RangeRef band, Axis axis);
  static Change move_to_sheet(std::string sheet, cellwright_core::addr::RangeRef src,
                              cellwright_core::addr::CellRef dest);
};

ast::Expr adjust(ast::Expr expr, std::string_view sheet, std::string_view changed_sheet,
                 const Change& change);
std::optional<ast::Reference> adjust_ref(const ast::Reference& reference, const Change& change);
std::optional<std::pair<std::uint32_t, std::uint32_t>> map_span(std::uint32_t lo, std::uint32_t hi,
                                                                std::uint32_t at, std::uint32_t count,
                                                                bool insert, std::uint32_t limit);
ast::Expr delete_sheet(ast::Expr expr, std::string_view deleted,
                       const std::vector<std::string>& sheet_names);
ast::Expr rename_sheet(ast::Expr expr, std::string_view old_name, std::string_view new_name);
ast::Expr shift_relative(ast::Expr expr, std::int64_t row_offset, std::int64_t col_offset);
// One reference as shift_relative moves it; none where it would leave the sheet (there
// shift_relative writes #REF!).
std::optional<ast::Reference> shift_reference(const ast::Reference& reference,
                                              std::int64_t row_offset, std::int64_t col_offset);
ast::Expr shift_relative_wrapping(ast::Expr expr, std::int64_t row_offset, std::int64_t col_offset);
bool has_relative_refs(const ast::Expr& expr);
// A formula's text, leading "=" signs left out, as it reads in the cell `row_offset` rows and
// `col_offset` columns away (shift_relative); none for a text that does not parse.
std::optional<std::string> shift_relative_text(std::string_view formula, std::int64_t row_offset,
                                               std::int64_t col_offset);

}  // namespace cellwright_formula::adjust
