// The command shortcuts: keys held with the command key that the grid's key table and fixed
// keys left alone. Only Shift changes what a key does.

#include "cellwright_engine/selection.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/keymap.h"
#include "cellwright_ui/ribbon.h"

namespace cellwright_ui::ribbon {

// Classifies the selection for the insert and delete keys: 0 when every range is whole columns, 1
// when every range is whole rows, 2 for anything else, including no document, where the callers
// fall back to a dialog.
int whole_lines(const SheetApp& app) {
  const auto* doc = app.active_doc();
  if (!doc) return 2;
  const auto& ranges = doc->selection.ranges;
  // An empty list must be answered here: the loop would not run, both flags would stay true and
  // the result would be 0 instead of 1.
  if (ranges.empty()) return 1;
  // Each flag survives only if all ranges agree. Columns A:A with C:D give 0, but A:A with row 3:3
  // clears both flags and gives 2.
  bool cols = true, rows = true;
  for (const auto& r : ranges) {
    const bool c = r.is_whole_cols(), w = r.is_whole_rows();
    if (c && w) return 2;  // the whole sheet
    cols = cols && c;
    rows = rows && w;
  }
  // Both flags cannot be true at this point, since that would need a range covering the whole
  // sheet, which has already returned.
  return cols ? 0 : rows ? 1 : 2;
}

// Maps one key to a command or dialog. Keys without a case do nothing.
void shortcut(SheetApp& app, tk::Key key, bool shift) {
  using K = tk::Key;
  // Commands run this way also ask the grid to scroll to the active cell. Cases that open a dialog
  // or print call the app directly and leave that flag alone.
  auto run = [&](const char* id) {
    app.run_or_alert(id, "{}");
    app.scroll_to_active = true;
  };
  const auto* doc = app.active_doc();
  const std::size_t ranges = doc ? doc->selection.ranges.size() : 0;
  switch (key) {
    case K::Backtick:
      run("formulas.showFormulas");
      break;
    case K::Minus:
      // Deleting accepts several whole-column or whole-row ranges at once, unlike inserting below,
      // which wants exactly one.
      switch (whole_lines(app)) {
        case 0:
          run("home.deleteColumns");
          break;
        case 1:
          run("home.deleteRows");
          break;
        default:
          app.open_dialog("deleteCells", "{}");
          break;
      }
      break;
    case K::Plus:
    case K::Equals:
      // Both key codes need Shift, so the key pressed alone is ignored.
      if (!shift) break;
      // Two whole columns selected apart give 0 from whole_lines but a count of 2, so they reach
      // the dialog. The count also sends an empty selection there, although whole_lines answers 1
      // for it.
      if (whole_lines(app) == 0 && ranges == 1) {
        run("home.insertColumns");
      } else if (whole_lines(app) == 1 && ranges == 1) {
        run("home.insertRows");
      } else {
        app.open_dialog("insertCells", "{}");
      }
      break;
    case K::Semicolon:
      keymap::edit_with(app, keymap::now_text(app, false));
      break;
    case K::Num0:
      run(shift ? "home.unhideColumns" : "home.hideColumns");
      break;
    case K::Num1:
      app.open_dialog("formatCells", "{}");
      break;
    case K::Num9:
      run(shift ? "home.unhideRows" : "home.hideRows");
      break;
    case K::A:
      run("edit.selectAll");
      break;
    case K::B:
      run("home.bold");
      break;
    case K::D:
      run("edit.fillDown");
      break;
    case K::E:
      run("edit.flashFill");
      break;
    case K::F:
      if (shift) {
        run("data.filter");
      } else {
        app.open_dialog("find", "{}");
      }
      break;
    case K::G:
      app.open_dialog("goTo", "{}");
      break;
    case K::H:
      // Opens the same dialog as F, with the replace flag set.
      app.open_dialog("find", R"({"replace":true})");
      break;
    case K::I:
      run("home.italic");
      break;
    case K::K:
      app.open_dialog("insertLink", "{}");
      break;
    case K::N:
      run("file.new");
      break;
    case K::O:
      run("file.open");
      break;
    case K::P:
      app.print_now("{}");
      break;
    case K::R:
      run("edit.fillRight");
      break;
    case K::S:
      run(shift ? "file.saveAs" : "file.save");
      break;
    case K::T:
      run(shift ? "formulas.autoSum" : "insert.table");
      break;
    case K::U:
      run("home.underline");
      break;
    case K::W:
      run("file.close");
      break;
    case K::Y:
      run("edit.redo");
      break;
    case K::Z:
      // Shift turns undo into redo, making this a second way to reach the command that Y runs.
      run(shift ? "edit.redo" : "edit.undo");
      break;
    default:
      break;
  }
}

}  // namespace cellwright_ui::ribbon
