#pragma once
// A chart's data as the data sheet shows it. "seriesData" is a list of rows of JSON values;
// the sheet shows it as a rectangle of cells, transposed unless the document says
// "isDataTransposed": false, and after every edit the cells become "seriesData" again.
// Labels (the first shown row, and for most layouts the first shown column) go back as
// texts, values as numbers.

#include <string>
#include <vector>

#include "plv_json/value.h"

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

  // null, "" → empty; numbers → number; other strings → text; booleans → "true"/"false";
  // arrays and objects → their compact JSON text.
  static Cell from_json(const plv_json::Value& v);
  // As a label (`as_text`): "", the number's text, the text. As a value: null, an integer
  // for whole numbers below 9e15, the number when finite (else null), the text.
  static plv_json::Value to_json(const Cell& cell, bool as_text);

  friend bool operator==(const Cell&, const Cell&) = default;
};

using Rows = std::vector<std::vector<Cell>>;

enum class Layout : unsigned char { Standard, Pie, Scatter, BarMekko };
Layout layout_of_chart_type(std::string_view chart_type);

struct Grid {
  Rows rows;
  bool transposed = false;
  Layout layout = Layout::Standard;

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
};

}  // namespace plv_pptx_datasheet::grid
