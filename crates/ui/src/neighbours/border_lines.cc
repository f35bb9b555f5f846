// A border line painted straight onto a painter, for the pictures of borders outside the
// grid (the border presets, the Format Cells sample): the grid's own border painter draws it
// into a canvas that is then painted, so a preview looks exactly like the sheet.

#include "cellwright_model/style.h"
#include "cellwright_ui/grid.h"

namespace cellwright_ui::grid {

void paint_border(tk::Painter& p, tk::Vec2 a, tk::Vec2 b, std::uint8_t style, tk::Color c) {
  using S = cellwright_model::style::BorderStyle;
  // A code past the known styles draws as a thin line rather than nothing.
  const S st = style <= static_cast<std::uint8_t>(S::SlantDashDot) ? static_cast<S>(style) : S::Thin;
  Canvas canvas(p.clip());
  paint_border(canvas, a, b, st, c);
  canvas.paint(p);
}

}  // namespace cellwright_ui::grid
