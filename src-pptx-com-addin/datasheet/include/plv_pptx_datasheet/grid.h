#pragma once
// A chart's data as the data sheet shows it. "seriesData" is a list of rows of JSON values;
// the sheet shows it as a rectangle of cells, transposed unless the document says
// "isDataTransposed": false, and after every edit the cells become "seriesData" again.
// Labels (the first shown row, and for most layouts the first shown column) go back as
// texts, values as numbers.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plv_json/value.h"
#include "plv_pptx_datasheet/number.h"

namespace plv_pptx_datasheet::grid {

// Whole numbers below 9e15 as integers; everything else in the shortest decimal text that
// reads back as the same double, never with an exponent; "NaN", "inf", "-inf".
std::string format_number(double x);

struct Cell {
  enum class Kind : unsigned char { Empty, Number, Text };
  Kind kind = Kind::Empty;
  double number = 0;
  std::string text;

  static Cell empty() { return {}; }
  static Cell of_number(double x) { return {Kind::Number, x, {}}; }
  static Cell of_text(std::string t) { return {Kind::Text, 0, std::move(t)}; }
  bool is_empty() const { return kind == Kind::Empty; }

  // The text a sheet shows: "", the number's `format_number` text, the text.
  static std::string display(const Cell& cell);
  // null, "" → empty; numbers → number; other strings → text; booleans → "true"/"false";
  // arrays and objects → their compact JSON text.
  static Cell from_json(const plv_json::Value& v);
  // As a label (`as_text`): "", the number's text, the text. As a value: null, an integer
  // for whole numbers below 9e15, the number when finite (else null), the text.
  static plv_json::Value to_json(const Cell& cell, bool as_text);

  friend bool operator==(const Cell&, const Cell&) = default;
};

using Rows = std::vector<std::vector<Cell>>;

// The data layout of a chart type: only `PointRows` (scatter and bubble: one point a row,
// never transposed, only row 0 a header) changes how the grid behaves.
enum class Layout : unsigned char { SeriesRows, CategoryValue, PointRows, WidthRowThenHeightRows };
Layout layout_of_chart_type(std::string_view chart_type);

inline constexpr std::size_t kMaxSide = 10001;
inline constexpr std::size_t kMaxCells = 200000;

struct Grid {
  Rows rows;
  bool transposed = false;
  Layout layout = Layout::SeriesRows;

  // Pads every row to the longest row's length (at least one cell); a grid without rows
  // keeps none.
  void make_rectangular();
  // The document's data as shown: never empty (one empty cell at least).
  static Grid from_document(const plv_json::Value& document);
  // Rows as shown, with the document's layout and orientation.
  static Grid from_cells(const plv_json::Value& document, Rows rows);
  // The "seriesData" of these cells: empty rows after the first and trailing empty columns
  // dropped, transposed back when shown transposed.
  plv_json::Value series_data() const;

  // The length of row 0 (0 without rows).
  std::size_t cols() const { return rows.empty() ? 0 : rows[0].size(); }
  // Row 0 and column 0 hold names; a point-rows grid also keeps its group column (4) as
  // text on input, though only row 0 is a header for output and protection.
  bool is_input_header(std::size_t row, std::size_t col) const;
  // Whether an edit may write the cell: all but the corner (0, 0), and nothing in row 0
  // of a point-rows grid, whose metric names the chart type fixes.
  bool editable(std::size_t row, std::size_t col) const;
  // The cell typed or pasted text becomes: empty for blank text, text at a header
  // position or when it is no number in the culture, else the number.
  Cell read_input(std::size_t row, std::size_t col, std::string_view text,
                  number::Culture culture) const;
  // Stores a cell, growing the grid to reach it; false when the position is protected or
  // the cell is already there. A request names any row and column, so growth stops at
  // what a chart document can hold (kMaxSide a side, kMaxCells in all): a write past that
  // is refused like one into the corner.
  bool put(std::size_t row, std::size_t col, Cell cell);
  // An empty row (column) before `at`; 0 counts as 1 so the headers stay first, and past
  // the end appends.
  void insert_row(std::size_t at);
  void insert_col(std::size_t at);
};

}  // namespace plv_pptx_datasheet::grid
