// The context menu that opens at the pointer on a right click: headers,
// separators and action rows with icons and check marks, placed clear of the
// selected element where the screen allows, painted with the kit palette.
// Hit testing is the dropdown menus' `Placed::at`.
#pragma once

#include <optional>
#include <vector>

#include "plv_pptx_ui/kit/menu.h"

namespace plv_pptx_ui::kit::context {

using menu::Item;
using menu::Measure;
using menu::Placed;
using menu::Rect;

// A context menu opening at (x, y).
Placed place(const std::vector<Item>& items, const Rect& screen, const Measure& measure, double x,
             double y, double s);
// As `place`, then moved off `avoid` (the selected element) where it can go.
Placed place_avoiding(const std::vector<Item>& items, const Rect& screen,
                      const std::optional<Rect>& avoid, const Measure& measure, double x, double y,
                      double s);

std::vector<paint::Op> ops(const std::vector<Item>& items, const Placed& placed,
                           std::optional<std::size_t> hover, const tokens::Palette& palette,
                           double s);

}  // namespace plv_pptx_ui::kit::context
