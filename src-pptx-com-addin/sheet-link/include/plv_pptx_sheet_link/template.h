#pragma once
// The sheet template: what each cell of a chart's data is for (corner, category label,
// series name, value), which cells the chart's layout fixes, and the colours that show it.
// The tables are per chart type; the window applies the looks to its sheet.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_pptx_datasheet/grid.h"

namespace plv_pptx_sheet_link::sheet_template {

using plv_pptx_datasheet::grid::Cell;

// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;

enum class Role : std::uint8_t { Corner, CategoryLabel, SeriesName, Value };

struct Props {
  bool numeric = false;
  bool locked = false;
  bool header = false;
  Role role = Role::Value;
  bool width_line = false;
  friend bool operator==(const Props&, const Props&) = default;
};

struct Look {
  std::optional<Rgb> fill;
  std::optional<Rgb> text;
  bool bold = false;
  bool italic = false;
  std::optional<Rgb> row_line;
  std::optional<Rgb> col_line;
  // Whether it sets anything at all.
  bool any() const { return fill || text || bold || italic || row_line || col_line; }
  friend bool operator==(const Look&, const Look&) = default;
};

struct Caption {
  std::string text;
  bool second = false;  // placed second (else first)
  bool accent = false;
  friend bool operator==(const Caption&, const Caption&) = default;
};

// "donut" is "pie", "bubble" is "scatter"; other names stay.
std::string_view normalized(std::string_view chart_type);
bool is_scatter(std::string_view chart_type);

Props props(std::string_view chart_type, bool transposed, std::uint32_t row, std::uint32_t col);
// (the row is a header line, the column is a header line)
std::pair<bool, bool> header_lines(std::string_view chart_type, std::uint32_t row,
                                   std::uint32_t col);
Look look(const Props& props, bool row_line, bool col_line, bool holds_text);
// The look of a cell holding `cell`, and whether it holds text where a number belongs.
std::pair<Look, bool> look_at(std::string_view chart_type, bool transposed, std::uint32_t row,
                              std::uint32_t col, const Cell& cell);
// The captions the grid draws on the corner (and the mekko's width cell).
std::vector<Caption> captions(std::string_view chart_type, bool transposed, std::uint32_t row,
                              std::uint32_t col);

}  // namespace plv_pptx_sheet_link::sheet_template
