#pragma once
// The sheet tab strip and the status bar at the bottom of the window.

#include <cstddef>
#include <string>

namespace cellwright_ui {
class SheetApp;
}
namespace cellwright_ui::tk {
class Context;
}

namespace cellwright_ui::tabs {

void sheet_tabs(SheetApp& app, tk::Context& ctx);
void status_bar(SheetApp& app, tk::Context& ctx);
void activate_sheet(SheetApp& app, std::size_t index);

// The zoom the status bar's buttons ask for from z percent.
int zoom_in_from(int z);
int zoom_out_from(int z);
// A sum or average as the status bar shows it, in the active cell's number format.
std::string stat_text(const SheetApp& app, double value);

}  // namespace cellwright_ui::tabs
