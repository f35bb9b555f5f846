#pragma once
// The chart data-sheet mode's allow-list. The data-sheet work fills it; until then every
// command and dialog is allowed.

#include <string_view>

namespace cellwright_ui::datasheet {

// Whether a command name, or "dialog:{identifier}", may run in data-sheet mode.
bool allows(std::string_view name);

}  // namespace cellwright_ui::datasheet
