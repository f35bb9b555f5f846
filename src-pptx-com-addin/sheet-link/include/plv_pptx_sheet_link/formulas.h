#pragma once
// What travels with a chart's data beyond values: the document key "sheetCells" (also the
// "sheet" of a "changed" message) holds the sheet's formulas with the values they showed,
// solid cell fills and conditional formats. A formula is loaded back only while the chart
// still holds the value it showed; fills and formats only while they lie inside the data.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "plv_json/value.h"
#include "plv_pptx_datasheet/grid.h"

namespace plv_pptx_sheet_link::formulas {

using plv_pptx_datasheet::grid::Cell;
using plv_pptx_datasheet::grid::Rows;

// "A1" for (0, 0); columns in bijective base 26.
std::string a1(std::uint32_t row, std::uint32_t col);
// Capital letters then digits, nothing else; none for row 0 or values past 32 bits.
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_a1(std::string_view text);

struct Formula {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::string text;  // with its leading "="
  Cell value;
};

struct Fill {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Fill&, const Fill&) = default;
};

struct Formatting {
  std::vector<Fill> fills;
  std::vector<plv_json::Value> conditional_formats;  // "ranges" as A1 texts
};

// The rectangle from A1 that the chart's data covers.
struct Area {
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
  static Area of(const Rows& rows);
  // Every range ("B2" or "B2:D9", "$" ignored) lies inside; false for none.
  static bool holds_ranges(const Area& area, const std::vector<std::string>& ranges);
  friend bool operator==(const Area&, const Area&) = default;
};

// The "sheetCells" object; null when there is nothing to keep.
plv_json::Value field_with(const std::vector<Formula>& formulas, const Formatting& formatting);

struct ToLoad {
  std::vector<std::tuple<std::uint32_t, std::uint32_t, std::string>> formulas;  // row, col, text
  std::size_t stale = 0;
};
// The stored formulas whose values still match `rows` (the grid just loaded from the same
// document), sorted by cell; the others are counted as stale.
ToLoad formulas_to_load(const plv_json::Value& document, const Rows& rows);
Formatting formatting_to_load(const plv_json::Value& document, const Area& area);

// Keeps the data sheet's own record of the sheet in the chart document as "sheetCells";
// a null record removes it. A document that is no object is left alone.
void store(plv_json::Value& document, const plv_json::Value& sheet_record);

}  // namespace plv_pptx_sheet_link::formulas
