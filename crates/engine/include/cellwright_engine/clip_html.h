#pragma once
// A small, forgiving reader of the first table of an HTML clipboard flavour: the cell texts
// and the numbers the source program recorded for them ("x:num", "sdval"), and the number
// format that shows such a number exactly as its text did.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cellwright_engine::clip_html {

// Longer HTML is not read at all.
inline constexpr std::size_t kMaxHtmlBytes = std::size_t{16} << 20;
// A row never grows past the sheet's width through colspan padding.
inline constexpr std::size_t kMaxRowCells = 16384;
// Colspan padding stops once the table holds this many cells (as many as 16 MiB of "<td>"
// could write), so a flood of wide spans cannot ask for billions of cells.
inline constexpr std::size_t kMaxPaddedCells = std::size_t{4} << 20;

struct HtmlCell {
  bool has_number = false;
  double number = 0;
  std::string text;
  friend bool operator==(const HtmlCell&, const HtmlCell&) = default;
};

using Rows = std::vector<std::vector<HtmlCell>>;

// A cell being read: its number, its raw text and its colspan.
struct OpenCell {
  HtmlCell cell;
  std::string buffer;
  std::size_t colspan = 1;
};

// Which cells are worth keeping: a paste passes the lines and the widest line of its text,
// since cells beyond them pair with no field. Reading ends when a row past `rows` would
// start; cells (padding included) past `cols` in a row are dropped.
struct Shape {
  std::size_t rows = SIZE_MAX;
  std::size_t cols = kMaxRowCells;
};

// The cells of the first table that yields rows; empty for HTML over 16 MiB.
Rows table_cells(std::string_view html, Shape shape = {});
// Closes the open cell, if any: decodes references, collapses white space, appends the cell
// to the last row and pads a colspan with empty cells. `total` counts the table's cells.
void finish(Rows& rows, std::optional<OpenCell>& open, Shape shape, std::size_t& total);
// The value of the first attribute of that name (ASCII case ignored); none when absent or
// written without a value.
std::optional<std::string> attr(std::string_view attributes, std::string_view name);
// No-break spaces as spaces, runs of white space as one space, the ends trimmed.
std::string normalized(std::string_view text);
// A number format under which `number` shows as `text` (after normalising both), or none.
std::optional<std::string> format_for(std::string_view text, double number);

}  // namespace cellwright_engine::clip_html
