#pragma once
// The text step of cell painting: which text a value shows, its colour, alignment, shrinking,
// "#" for numbers that do not fit, fill characters, overflow into empty neighbours, rotation
// and wrapping.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cellwright_core/date_system.h"
#include "cellwright_core/value.h"
#include "cellwright_numfmt/formatted.h"
#include "cellwright_ui/grid.h"

namespace cellwright_ui::grid {

struct CellTextMemo::Entry {
  // What it was made from.
  cellwright_core::value::Value value;
  std::string code, font_name;
  bool bold = false, italic = false;
  cellwright_core::date::DateSystem dates = cellwright_core::date::DateSystem::D1900;
  // A text's measured size and the font size it was measured at (none below 0).
  struct Measured {
    float at = -1;
    tk::Vec2 size;
  };
  // The family of the cell's font.
  std::string family;
  // The size of "0".
  Measured zero;
  // The formatted text, made for `digits` digits in the General format; `fallback` is the
  // length of the run of "#" shown when no such text fits (0 when one did).
  bool formatted = false;
  std::uint32_t digits = 0;
  std::size_t fallback = 0;
  std::string text;
  std::optional<cellwright_numfmt::SectionColour> colour;
  std::optional<char32_t> fill;
  std::size_t fill_at = 0;
  bool numeric = false;
  // The size of the formatted text's first line.
  Measured size;
  // The size of a run of `hashes` "#".
  std::size_t hashes = 0;
  Measured hashes_size;
};

}  // namespace cellwright_ui::grid

namespace cellwright_ui::grid::cell_text {

struct Cell {
  std::uint32_t row = 0, col = 0;  // the anchor cell
  tk::Rect rect;                   // the cell's (or merged range's) rectangle
  const Look* look = nullptr;
  float x0 = 0;                  // where the text may start (after an icon)
  std::uint32_t c0 = 0, c1 = 0;  // the pane's columns
  bool merged = false;
  tk::Color background;  // covers gridlines under overflowing text
  // Whether the cell of this row in a column shows a fill, which overflowing text runs over
  // rather than covering.
  const std::function<bool(std::uint32_t col)>* filled = nullptr;
  bool spanish = false;
  CellTextMemo* memo = nullptr;  // what earlier frames worked out, when kept
};

void paint(Canvas& cv, const Geo& geo, const Workbook& wb, const Sheet& sheet, const Cell& cell,
           const cellwright_core::value::Value& value);

// Greedy word wrapping of `text` into lines at most `width` wide (a word longer than the width
// is broken between characters); line breaks in the text always break.
std::vector<std::string> wrap_lines(const Canvas& cv, std::string_view text, const tk::Font& font,
                                    float width);

}  // namespace cellwright_ui::grid::cell_text
