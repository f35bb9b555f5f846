// The sheet structure rows of the command table, in table order. A row whose handler is
// null is listed, checked and described like the others but refuses to run.
#include "cmd/sheet/sheet.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::sheet {

// Builds the sheet structure commands as a list of rows that tie an id to its title, menu path,
// parameter text and handler. Nothing runs here: the function only names handlers such as
// insert_rows, and whoever reads the table decides when to call them. The list is built anew on
// each call and returned by value, so a caller may change its copy without touching another's.
// Rows that alter rows, columns, cells or sheets carry both kJournal and kHistory, while the three
// that only switch the active sheet carry kJournal alone.
std::vector<CommandSpec> specs() {
  // Arguments go by position: shortcut or kNone, id, title, menu path, parameter text, the has_doc
  // or has_clipboard condition, handler, flags. An empty path, as in sheet.moveColumns, gives no
  // menu place. Raw strings let the parameter texts hold quotes unescaped. The braces form an
  // initializer list, whose elements are const and so are copied into the vector; CommandSpec must
  // therefore stay copyable.
  return {
      row("Ctrl+Shift+=", "home.insertRows", "Insert Sheet Rows", {"Home", "Cells", "Insert"},
          R"~({rows?: "3:5", count?})~", has_doc, insert_rows, kJournal | kHistory),
      row(kNone, "home.insertColumns", "Insert Sheet Columns", {"Home", "Cells", "Insert"},
          R"~({cols?: "B:C"})~", has_doc, insert_columns, kJournal | kHistory),
      row("Cmd+-", "home.deleteRows", "Delete Sheet Rows", {"Home", "Cells", "Delete"},
          R"~({rows?})~", has_doc, delete_rows, kJournal | kHistory),
      row(kNone, "home.deleteColumns", "Delete Sheet Columns", {"Home", "Cells", "Delete"},
          R"~({cols?})~", has_doc, delete_columns, kJournal | kHistory),
      row(kNone, "sheet.moveColumns", "Move Columns", {},
          R"~({cols?: "B:C", before: zero-based column index})~", has_doc, move_columns,
          kJournal | kHistory),
      row(kNone, "home.insertCells", "Insert Cells…", {"Home", "Cells", "Insert"},
          R"~({range?, shift: right|down|row|column})~", has_doc, insert_cells, kJournal | kHistory),
      row(kNone, "home.insertCopiedCells", "Insert Copied Cells", {"Home", "Cells", "Insert"},
          R"~({at?: "B3", shift?: down|right}: inserts the copied cells at `at` (the active cell) and pastes them there. Whole copied rows or columns insert whole rows or columns; other blocks shift the cells at `at` down (default) or right. A cut of whole rows or columns moves them (Insert Cut Cells))~",
          has_clipboard, insert_copied_cells, kJournal | kHistory),
      row(kNone, "home.deleteCells", "Delete Cells…", {"Home", "Cells", "Delete"},
          R"~({range?, shift: left|up|row|column})~", has_doc, delete_cells, kJournal | kHistory),
      row("Shift+F11", "home.insertSheet", "Insert Sheet", {"Home", "Cells", "Insert"},
          R"~({name?, before?: index})~", has_doc, insert_sheet, kJournal | kHistory),
      row(kNone, "home.deleteSheet", "Delete Sheet", {"Home", "Cells", "Delete"}, R"~({sheet?})~",
          has_doc, delete_sheet, kJournal | kHistory),
      row(kNone, "sheet.rename", "Rename Sheet", {"Home", "Cells", "Format"}, R"~({sheet?, name})~",
          has_doc, rename_sheet, kJournal | kHistory),
      row(kNone, "sheet.move", "Move or Copy Sheet…", {"Home", "Cells", "Format"},
          R"~({sheet?, to: index, copy?: bool})~", has_doc, move_sheet, kJournal | kHistory),
      row(kNone, "sheet.tabColor", "Tab Color", {"Home", "Cells", "Format"},
          R"~({sheet?, color: "#FF0000"|"none"})~", has_doc, tab_color, kJournal | kHistory),
      row(kNone, "sheet.hide", "Hide Sheet", {"Home", "Cells", "Format", "Hide & Unhide"},
          R"~({sheet?})~", has_doc, hide_sheet, kJournal | kHistory),
      row(kNone, "sheet.unhide", "Unhide Sheet…", {"Home", "Cells", "Format", "Hide & Unhide"},
          R"~({sheet})~", has_doc, unhide_sheet, kJournal | kHistory),
      row(kNone, "sheet.activate", "Activate Sheet", {}, R"~({sheet: index | name})~", has_doc,
          activate, kJournal),
      row("Ctrl+PageDown", "sheet.next", "Next Sheet", {}, R"~({})~", has_doc, next_sheet, kJournal),
      row("Ctrl+PageUp", "sheet.previous", "Previous Sheet", {}, R"~({})~", has_doc, previous_sheet,
          kJournal),
  };
}

}  // namespace cellwright_engine::cmd::sheet
