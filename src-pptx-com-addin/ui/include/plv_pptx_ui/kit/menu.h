// Dropdown menus of the kit: the list that drops from a toolbar button (line
// styles with previews, chart types, number formats, fonts in their own
// faces, colour sets as swatch strips), placed against the button and the
// screen, hit-tested and painted. The row and placed-menu types are shared
// with the context menus.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plv_pptx_ui/kit/controls.h"
#include "plv_pptx_ui/kit/icons.h"
#include "plv_pptx_ui/kit/tokens.h"
#include "plv_pptx_ui/paint.h"

namespace plv_pptx_ui::kit::menu {

using controls::Measure;
using controls::Rect;

enum class ItemKind : std::uint8_t { Plain = 0, Header = 1, Separator = 2 };

// One menu row.
struct Item {
  std::string label;
  std::vector<paint::Rgba> swatches;   // a swatch strip before the label
  icons::Icon preview;                 // shown with `caption` instead of the label
  std::optional<std::string> caption;  // present: a preview row
  std::optional<icons::Icon> icon;     // a leading icon
  bool enabled = true;
  bool own_font = false;  // the label is drawn in the face it names
  ItemKind kind = ItemKind::Plain;
  bool checked = false;  // context menus only
};

// A menu placed on the screen.
struct Placed {
  // (offset from the first row, height) per row; empty when every row is
  // `pitch` apart.
  std::vector<std::pair<double, double>> rows;
  Rect rect;
  std::size_t first = 0;  // first visible row; the caller scrolls by it
  std::size_t visible = 1;
  double pitch = 0;
  double inset = 0;  // between the menu's edge and its rows
  bool above = false;

  // The visible row under a point.
  std::optional<std::size_t> at(double x, double y, double s) const;
};

// Places the rows under (or, when they fit better, over) the anchor.
Placed place(const std::vector<Item>& items, const Rect& anchor, const Rect& screen,
             const Measure& measure, double s);

// `selected` is the row of the current value, `hover` the highlighted one.
std::vector<paint::Op> ops(const std::vector<Item>& items, const Placed& placed,
                           std::optional<std::size_t> selected, std::optional<std::size_t> hover,
                           const tokens::Palette& palette, double s);

}  // namespace plv_pptx_ui::kit::menu
