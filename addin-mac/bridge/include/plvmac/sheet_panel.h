// The native data panel ("Data"): a small table of the selected chart's data
// whose cells come from the helper's "Z" and "C" lines, for diagnostics in
// place of the spreadsheet data sheet. The host draws the table and turns the
// user's typing, pasting, clicks and context-menu picks into events the
// library sends on as "sheetedit", "sheetpaste" and "sheetop"; each answer is
// loaded back into the table and committed as a data-sheet write.
#pragma once

#include <array>
#include <optional>

#include <string>
#include <vector>

namespace plvmac::panel {

struct Cell {
  std::string text;
  bool editable = false;
};

// The table the panel shows, and the cell the next paste or operation is for.
struct Table {
  std::vector<std::vector<Cell>> cells;
  long rows = 0, cols = 0;
  long at_row = 0, at_col = 0;
  // "Z" resets to that size with empty read-only cells; "C" fills one cell
  // inside it (a literal backslash-n is a line break). Other lines are not
  // the table's.
  void load(const std::string& answer);
  // The table as "Z" and "C" lines again, for the host to draw.
  std::string lines() const;
};

// The panel mode of opening the data sheet: "sheet" for the selected chart,
// then the panel built (once) and brought to the front. The number of rows;
// -1 without a selected chart or document window; -2 when the helper refused
// or did not answer.
long long open();
// The test macro's export: opens the panel, then "sheetedit" at the cell.
long long test_sheet(long long row, long long col, const char* text);

// The user's actions in the panel.
void edit(long row, long col, const std::string& value);
void paste(const std::string& text);
void op(const std::string& name);
void menu_op(long row, long col, const std::string& name);
void click(long row, long col);
void closed();
// One event line of the host: "edit", row, column, text; "paste", text;
// "menu", row, column, operation; "click", row, column; "close" (TAB between).
void event(const std::string& line);

bool is_open();
const Table& table();

// The context menu's items: title and operation name.
const std::vector<std::pair<std::string, std::string>>& menu_items();

// Closed and empty, as at the library's load (tests).
void reset();

}  // namespace plvmac::panel

namespace plvmac::platform {
// Builds the host's panel on first use (or finds it again) at `frame`
// (screen points, origin bottom-left), titled `title`, with the context menu
// `menu` (one line per item: title TAB operation), draws `lines` in it and
// brings it to the front; `event` gets the user's actions. False when the
// host has no panel.
bool sheet_panel_show(const double frame[4], const std::string& title, const std::string& menu,
                      const std::string& lines, void (*event)(const char* line));
// Redraws the panel's table from `lines`.
void sheet_panel_lines(const std::string& lines);
// The centre of the panel's cell at (row, column) on screen, in screen points
// with the origin at the bottom left, once the table is laid out; none when
// the host has no such cell.
std::optional<std::array<double, 2>> sheet_panel_cell_centre(long row, long col);
// The decimal separator of the user's locale ("." when it has none).
std::string decimal_separator();
}  // namespace plvmac::platform
