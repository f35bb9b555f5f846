#pragma once
// The sheet grid. The grid work paints cells, selects and scrolls; the shell gives it the
// central area and keeps its state.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "cellwright_ui/tk.h"

namespace cellwright_ui {
class SheetApp;
}

namespace cellwright_ui::grid {

struct GridState {
  // The tab whose name is being edited, and the text.
  std::optional<std::pair<std::size_t, std::string>> rename;
  // The grid's rectangle as drawn in the last frame.
  std::optional<tk::Rect> last_rect;
  bool gesture_active = false;
  bool popup_open = false;
};

// Draws the active sheet in the region.
void show(SheetApp& app, tk::Ui& ui);
// Paints one border line from `a` to `b` with the width and dash pattern of its style code
// (`cellwright_model::style::BorderStyle`), as the sheet shows it.
void paint_border(tk::Painter& painter, tk::Vec2 a, tk::Vec2 b, std::uint8_t style,
                  tk::Color color);

// The grid's horizontal scroll bar in `rect`; scrolls the active sheet's saved view.
void horizontal_scrollbar(SheetApp& app, tk::Ui& ui, tk::Rect rect);

}  // namespace cellwright_ui::grid
