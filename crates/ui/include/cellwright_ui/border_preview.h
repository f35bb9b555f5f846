#pragma once
// Borders drawn as pictures: the preset buttons of the borders menus (a miniature cell with
// the edges a preset sets, then its label) and the sample cell of Format Cells' Border tab.

#include <string_view>

#include "cellwright_model/style.h"
#include "cellwright_model/theme.h"
#include "cellwright_ui/tk.h"

namespace cellwright_ui::border_preview {

// The button of one preset ("top", "all", "thickOutside" ...); the caller applies the preset
// when it is clicked.
tk::Response preset_button(tk::Ui& ui, std::string_view label, std::string_view preset);

// The "Preview" box: a mock cell with the six lines (left, right, top, bottom, the two
// diagonals) in their styles and colours, theme colours resolved against `theme`.
void sample(tk::Ui& ui, const cellwright_model::style::Borders& borders,
            const cellwright_model::style::Theme& theme);

}  // namespace cellwright_ui::border_preview
