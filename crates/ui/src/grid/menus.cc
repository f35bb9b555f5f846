// The grid's two context menus: the fixed item lists, the item offered for copied or cut
// cells, the data-sheet filtering and what each item runs.

#include <nlohmann/json.hpp>

#include "cellwright_core/cell_ref.h"
#include "cellwright_engine/display.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/datasheet.h"
#include "cellwright_ui/grid.h"
#include "cmd/data/drop_down.h"

namespace cellwright_ui::grid {

namespace {

using Entries = std::vector<MenuEntry>;

// Both lists keep "Insert" at index 4, because header_menu_items adds the clipboard's item at
// index 5 for rows and columns alike; adding or removing an entry above it means changing that
// number too.
const Entries& header_table(bool rows) {
  static const Entries kRows = {
      {"Cut", "edit.cut"},
      {"Copy", "edit.copy"},
      {"Paste", "edit.paste"},
      {"-", ""},
      {"Insert", "home.insertRows"},
      {"Delete", "home.deleteRows"},
      {"Clear Contents", "edit.clearContents"},
      {"-", ""},
      {"Row Height\xE2\x80\xA6", "ui:rowHeight"},
      {"AutoFit Row Height", "home.autofitRowHeight"},
      {"Hide", "home.hideRows"},
      {"Unhide", "home.unhideRows"},
      {"Group", "data.group"},
  };
  static const Entries kCols = {
      {"Cut", "edit.cut"},
      {"Copy", "edit.copy"},
      {"Paste", "edit.paste"},
      {"-", ""},
      {"Insert", "home.insertColumns"},
      {"Delete", "home.deleteColumns"},
      {"Clear Contents", "edit.clearContents"},
      {"-", ""},
      {"Column Width\xE2\x80\xA6", "ui:columnWidth"},
      {"AutoFit Column Width", "home.autofitColumnWidth"},
      {"Hide", "home.hideColumns"},
      {"Unhide", "home.unhideColumns"},
      {"Sort A to Z", "data.sortAscending"},
      {"Group", "data.group"},
  };
  return rows ? kRows : kCols;
}

// "Insert…" sits at index 5 here, one further than in the header lists because of "Paste
// Special…", and cell_menu_items relies on that place. An id starting with "ui:" needs its own
// branch or a kDialogs row in run_menu_entry.
const Entries& cell_table() {
  static const Entries kCells = {
      {"Cut", "edit.cut"},
      {"Copy", "edit.copy"},
      {"Paste", "edit.paste"},
      {"Paste Special\xE2\x80\xA6", "ui:pasteSpecial"},
      {"-", ""},
      {"Insert\xE2\x80\xA6", "ui:insertCells"},
      {"Delete\xE2\x80\xA6", "ui:deleteCells"},
      {"Clear Contents", "edit.clearContents"},
      {"-", ""},
      {"Filter by Selected Cell's Value", "ui:filterValue"},
      {"Sort A to Z", "data.sortAscending"},
      {"Sort Z to A", "data.sortDescending"},
      {"-", ""},
      {"New Comment", "ui:newComment"},
      {"New Note", "ui:newNote"},
      {"-", ""},
      {"Format Cells\xE2\x80\xA6", "ui:formatCells"},
      {"Pick From Drop-down List\xE2\x80\xA6", "ui:pickList"},
      {"Define Name\xE2\x80\xA6", "ui:defineName"},
      {"Link\xE2\x80\xA6", "ui:insertLink"},
  };
  return kCells;
}

// The fixed list with the clipboard's item inserted after the insert entry, and in data-sheet
// mode only what the allow-list admits (separators always stay).
Entries build(const SheetApp& app, const Entries& table, std::size_t insert_at) {
  // A copy, since the table is a static list shared by every later opening of the menu.
  Entries out = table;
  if (auto extra = insert_copied_item(app))
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(insert_at), *extra);
  // Filtering comes after the insertion: the clipboard's item has to pass the allow-list as well,
  // and insert_at counts positions in the unfiltered table, which erasing first would shift.
  if (app.datasheet)
    std::erase_if(out,
                  [](const MenuEntry& e) { return !e.separator() && !datasheet::allows(e.id); });
  return out;
}

// Narrows the active cell's column to the text that cell displays, switching the sheet's filter on
// first where there is none. Without a document nothing runs.
void filter_by_active_value(SheetApp& app) {
  const auto* doc = app.active_doc();
  const auto* sheet = app.active_sheet();
  if (!doc) return;
  // Position and text are taken out before any command runs, because a command may replace the
  // workbook that doc and sheet lead to; neither pointer is used after the first command.
  const auto active = doc->selection.active;
  std::string text;
  if (sheet)
    text = cellwright_engine::display::cell_text(*doc->workbook, *sheet, active.row, active.col);
  // Inside a table the table's own filter takes the value; "data.filter" there would switch
  // the table's buttons instead.
  const bool in_table =
      sheet && cellwright_engine::cmd::data::filter_table(*sheet, active.row, active.col);
  // Skipped when the sheet already has a filter, so that its existing range is kept. The result is
  // dropped, and data.filterBy runs either way.
  if (!in_table && (!sheet || !sheet->autofilter)) (void)app.run_command("data.filter", "{}");
  app.run_or_alert("data.filterBy",
                   nlohmann::json{{"column", cellwright_core::addr::col_to_letters(active.col)},
                                  {"values", nlohmann::json::array({text})}}
                       .dump());
}

}  // namespace

// Whole rows or columns run the insert command directly, while a block of cells goes through a
// dialog. With B2:C3 copied the item is "Insert Copied Cells…"; with rows 3:4 cut from this
// document it is "Insert Cut Cells"; with B2:C3 cut from this document, or an empty clipboard,
// there is none.
std::optional<MenuEntry> insert_copied_item(const SheetApp& app) {
  const auto& clip = app.session().clipboard;
  if (!clip) return std::nullopt;
  const RangeRef& r = clip->origin;
  // A whole-sheet range is both whole rows and whole columns, and counts as neither.
  const bool lines = r.is_whole_rows() != r.is_whole_cols();
  // A cut counts as one only while its source document is in front. Cells cut in another document
  // have a different uid, fall through and are offered like copied ones.
  const auto* doc = app.active_doc();
  if (clip->cut && doc && clip->source_uid == doc->uid) {
    if (lines) return MenuEntry{"Insert Cut Cells", "home.insertCopiedCells"};
    return std::nullopt;
  }
  if (lines) return MenuEntry{"Insert Copied Cells", "home.insertCopiedCells"};
  return MenuEntry{"Insert Copied Cells\xE2\x80\xA6", "ui:insertPaste"};
}

// Index 5 follows Cut 0, Copy 1, Paste 2, the separator 3 and Insert 4.
std::vector<MenuEntry> header_menu_items(const SheetApp& app, bool rows) {
  return build(app, header_table(rows), 5);
}

std::vector<MenuEntry> cell_menu_items(const SheetApp& app) { return build(app, cell_table(), 6); }

// Tries the special ids first, then the dialog table, and takes whatever is left as a command
// name.
void run_menu_entry(SheetApp& app, tk::Context& ctx, const std::string& id) {
  struct Dialog {
    const char* id;
    const char* dialog;
    const char* params;
  };
  // The params are JSON text handed to the dialog; comments and notes share one dialog and differ
  // only in "threaded".
  static constexpr Dialog kDialogs[] = {
      {"ui:rowHeight", "rowHeight", "{}"},
      {"ui:columnWidth", "columnWidth", "{}"},
      {"ui:insertPaste", "insertPaste", "{}"},
      {"ui:pasteSpecial", "pasteSpecial", "{}"},
      {"ui:insertCells", "insertCells", "{}"},
      {"ui:deleteCells", "deleteCells", "{}"},
      {"ui:formatCells", "formatCells", "{}"},
      {"ui:newComment", "comment", R"({"threaded":true})"},
      {"ui:newNote", "comment", R"({"threaded":false})"},
      {"ui:pickList", "pickList", "{}"},
      {"ui:defineName", "defineName", "{}"},
      {"ui:insertLink", "insertLink", "{}"},
  };
  // Every entry acts on the cells, which a selected chart, picture or shape hides.
  if (app.object_selected()) return;
  // The clipboard ids leave here, before the general command call at the end; cut and copy share a
  // call that receives the id to tell them apart.
  if (id == "edit.cut" || id == "edit.copy") return app.copy_to_clipboard(ctx, id);
  if (id == "edit.paste") return app.paste_from_clipboard();
  if (id == "ui:filterValue") return filter_by_active_value(app);
  for (const Dialog& d : kDialogs)
    if (id == d.id) return app.open_dialog(d.dialog, d.params);
  // Ids such as "home.insertRows" arrive here unchanged and run without parameters. So would a
  // "ui:" id that has no row in kDialogs.
  app.run_or_alert(id, "{}");
}

}  // namespace cellwright_ui::grid
