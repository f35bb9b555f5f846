#pragma once
// Ranges in Excel's A1 notation: a defined name's formula such as ='Q1 data'!$A$1:$D$5,
// or the sheet and address Excel reports for the user's selection. Pure text with
// Excel's limits (1,048,576 rows, 16,384 columns); no workbook is involved.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "plv_base/result.h"

namespace plv_pptx_excel_link::a1 {

inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint32_t kMaxCols = 16384;

// One rectangle on one sheet; zero-based, first never past last.
struct Area {
  std::string sheet;  // unquoted
  std::uint32_t first_row = 0;
  std::uint32_t first_col = 0;
  std::uint32_t last_row = 0;
  std::uint32_t last_col = 0;

  // "$A$1" for one cell, "$A$1:$D$5" otherwise; no sheet.
  std::string a1() const;
  std::uint32_t rows() const { return last_row - first_row + 1; }
  std::uint32_t cols() const { return last_col - first_col + 1; }
  friend bool operator==(const Area&, const Area&) = default;
};

struct RefError {
  enum class Kind : unsigned char { Deleted, Invalid };
  Kind kind = Kind::Invalid;
  std::string text;  // the input as given, for Invalid
  friend bool operator==(const RefError&, const RefError&) = default;
};

// A sheet-qualified range ("Sheet1!A1:B2", "='Q1 data'!$B$2"); "#REF!" anywhere is a
// deleted range, and unions, whole rows or columns and missing sheets are invalid.
plv_base::Result<Area, RefError> parse_ref(std::string_view text);
// One cell ("$B$7", " b7 ") as (row, column), zero-based.
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_cell(std::string_view text);
// Column letters of a zero-based index: 0 "A", 26 "AA", 16383 "XFD".
std::string col_name(std::uint32_t col);
// The sheet name as it stands before "!": bare when it is letters, digits, "." and "_"
// not starting with a digit, else quoted with its quotes doubled.
std::string quote_sheet(std::string_view name);

}  // namespace plv_pptx_excel_link::a1
