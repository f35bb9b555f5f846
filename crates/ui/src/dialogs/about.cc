// The About page: the program's name and version, and the two credits pages.

#include "cellwright_ui/credits.h"
#include "cellwright_ui/dialogs.h"
#include "cellwright_ui/version.h"

namespace cellwright_ui::dialogs {

// Tab clicks are handled before d.tab picks the body, so a click shows its page in the same frame.
// Any value other than "Models" or "Contributors" falls through to the name and version below.
void about(tk::Ui& ui, Dialog& d) {
  ui.horizontal([&](tk::Ui& row) {
    for (const char* tab : {"About", "Contributors", "Models"}) {
      if (row.selectable(d.tab == tab, tab).clicked) d.tab = tab;
    }
  });
  ui.separator();
  if (d.tab == "Models") return credits::models_ui(ui);
  if (d.tab == "Contributors") return credits::contributors_ui(ui);
  ui.heading("Cellwright");
  ui.label("Version " + std::string(kVersion));
  ui.space(4);
  ui.label(
      "A clean-room, open-source spreadsheet: workbooks, formulas, charts and analysis in "
      "one window.",
      std::nullopt, std::nullopt, true);
}

}  // namespace cellwright_ui::dialogs
