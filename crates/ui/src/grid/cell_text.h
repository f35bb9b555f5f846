#pragma once
// The text step of cell painting: which text a value shows, its colour, alignment, shrinking,
// "#" for numbers that do not fit, fill characters, overflow into empty neighbours, rotation
// and wrapping.

#include <cstdint>
#include <string>
#include <vector>

#include "cellwright_core/value.h"
#include "cellwright_ui/grid.h"

namespace cellwright_ui::grid::cell_text {

struct Cell {
  std::uint32_t row = 0, col = 0;  // the anchor cell
  tk::Rect rect;                   // the cell's (or merged range's) rectangle
  const Look* look = nullptr;
  float x0 = 0;                  // where the text may start (after an icon)
  std::uint32_t c0 = 0, c1 = 0;  // the pane's columns
  bool merged = false;
  tk::Color background;  // covers gridlines under overflowing text
  bool spanish = false;
};

void paint(Canvas& cv, const Geo& geo, const Workbook& wb, const Sheet& sheet, const Cell& cell,
           const cellwright_core::value::Value& value);

// Greedy word wrapping of `text` into lines at most `width` wide (a word longer than the width
// is broken between characters); line breaks in the text always break.
std::vector<std::string> wrap_lines(const Canvas& cv, std::string_view text, const tk::Font& font,
                                    float width);

}  // namespace cellwright_ui::grid::cell_text
