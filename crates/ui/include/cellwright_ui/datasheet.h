#pragma once
// Chart data-sheet mode: the allow-list of the commands and dialogs that may run while the
// window edits a chart's data for the add-in, the mode's logo, and the shading the chart
// template paints over the data range.

#include <string_view>

#include "cellwright_ui/tk.h"

namespace cellwright_ui::datasheet {

// Whether a command name, or "dialog:{identifier}" / "ui:{identifier}", may run in
// data-sheet mode. Case counts.
bool allows(std::string_view name);

// The translucent colour that shows `colour` when painted over white (a 35 % tint undone),
// at alpha 89, premultiplied; the input's alpha is ignored.
tk::Color shade_of(tk::Color colour);

// The data sheet's 64 × 64 RGBA logo, drawn in code.
const tk::Image& logo();

}  // namespace cellwright_ui::datasheet
