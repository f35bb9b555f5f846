// The registry of dialog ids: each id builds its dialog, seeded from the active document, its
// selection and the opener's parameters; a few ids open a task pane or run a command instead.

#include <cmath>
#include <filesystem>

#include "cellwright_chart/resolve.h"
#include "cellwright_core/cell_ref.h"
#include "cellwright_formula/printer.h"
#include "cellwright_ui/app.h"
#include "cmd/solver/model.h"
#include "dialogs/json_value.h"
#include "dialogs/style_form.h"

namespace cellwright_ui::dialogs {

namespace {

using F = Field;
using Options = std::vector<std::pair<std::string, std::string>>;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;

// What every arm may read: the opener's parameters and the shared defaults.
struct Context {
  // The two references make this a short-lived view: `params` points into the parsed value that
  // `Dialog::open` holds while the arms run, so a `Context` must not be kept after that.
  SheetApp& app;
  const Json& params;
  std::string selection_ref;  // the last range of the selection, A1
  std::string active_ref;     // the active cell, A1

  // Gives a reference to null for a missing parameter, so an arm can pass the result on as a value
  // without testing it; the dialog then holds a null member.
  const Json& param(std::string_view key) const { return member(params, key); }
  std::optional<std::string> text(std::string_view key) const { return text_of(params, key); }
  // This and `sheet()` may be null, since dialogs can be opened with no document. Arms test them
  // before use and fall back to a default.
  const cellwright_engine::DocState* doc() const { return app.active_doc(); }
  const cellwright_model::sheet::Sheet* sheet() const { return app.active_sheet(); }
};

// Puts the leading "=" on a stored reference: "Sheet1!A1:B2" becomes "=Sheet1!A1:B2". Empty text
// stays empty, so a chart without a source does not show a lone "=".
std::string equals_form(const std::string& text) { return text.empty() ? text : "=" + text; }

// Runs a command without arguments and returns its parsed answer. A null result can mean a failure
// or an answer that is null or unreadable, so a caller that must tell them apart passes `failed`.
// Both out pointers are optional, and `error` is written on failure only.
Json run_result(SheetApp& app, std::string_view command, bool* failed = nullptr,
                std::string* error = nullptr) {
  const RunResult r = app.session_run(command, "{}");
  if (auto* e = std::get_if<std::string>(&r)) {
    if (failed) *failed = true;
    if (error) *error = *e;
    return Json(nullptr);
  }
  if (failed) *failed = false;
  return json(JsonValue::parse(std::get<JsonText>(r).text));
}

// The values travel as text: they are dumped here and parsed again by `Dialog::custom`, so they
// must be an object to be taken over. A braced list of pairs that start with a string, as the arms
// write them, becomes such an object. Its keys are the names of fields, plus members no field
// shows that go along in the values.
Dialog make_form(std::string id, std::string title, std::string command, std::vector<F> fields,
                 const Json& values) {
  return Dialog::form(std::move(id), std::move(title), std::move(command), std::move(fields),
                      dump(values));
}

// ---- cells, rows, columns and sheets

double rounded(double x, double scale) { return std::round(x * scale) / scale; }

Json active_row_height(const Context& c) {
  const auto* doc = c.doc();
  const auto* sheet = c.sheet();
  // The fallback when there is no sheet to measure, in pixels as the field's label says.
  if (!doc || !sheet) return 20;
  return finite_or_null(static_cast<double>(sheet->row_height(doc->selection.active.row)));
}

Json active_col_chars(const Context& c) {
  const auto* doc = c.doc();
  const auto* sheet = c.sheet();
  // The standard width of 64 pixels in characters: `width_in_chars(64)` is 59 / 7, rounded to
  // 8.43.
  if (!doc || !sheet) return 8.43;
  return finite_or_null(width_in_chars(sheet->col_width(doc->selection.active.col)));
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The separator goes before every part but the first, so no parts give "" and a single part
    // stands alone.
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

// The arms share one contract: an id that is not theirs returns nothing, and `Dialog::open` then
// asks the next arm. The id given to the form repeats the one tested, because later code such as
// `set_value` looks at the dialog's own id.
std::optional<Dialog> cells_and_sheets(const Context& c, std::string_view id) {
  if (id == "insertCells")
    return make_form("insertCells", "Insert", "home.insertCells",
                     {F::make_choice("shift", "Insert",
                                     {{"right", "Shift cells right"},
                                      {"down", "Shift cells down"},
                                      {"row", "Entire row"},
                                      {"column", "Entire column"}})},
                     {{"shift", "down"}});
  // Takes the same `shift` key as "insertCells" but offers no entire row or column, and runs a
  // different command.
  if (id == "insertPaste")
    return make_form(
        "insertPaste", "Insert Paste", "home.insertCopiedCells",
        {F::make_choice("shift", "Insert",
                        {{"right", "Shift cells right"}, {"down", "Shift cells down"}})},
        {{"shift", "down"}});
  if (id == "deleteCells")
    return make_form("deleteCells", "Delete", "home.deleteCells",
                     {F::make_choice("shift", "Delete",
                                     {{"left", "Shift cells left"},
                                      {"up", "Shift cells up"},
                                      {"row", "Entire row"},
                                      {"column", "Entire column"}})},
                     {{"shift", "up"}});
  // The box opens with the active row's present height, so pressing OK without an edit asks for
  // the height that is already there.
  if (id == "rowHeight")
    return make_form("rowHeight", "Row Height", "home.rowHeight",
                     {F::make_number("height", "Row height (pixels):")},
                     {{"height", active_row_height(c)}});
  if (id == "columnWidth")
    return make_form("columnWidth", "Column Width", "home.columnWidth",
                     {F::make_number("chars", "Column width (characters):")},
                     {{"chars", active_col_chars(c)}});
  if (id == "defaultWidth")
    return make_form("defaultWidth", "Standard Width", "home.defaultWidth",
                     {F::make_number("width", "Standard column width (pixels):")}, {{"width", 64}});
  if (id == "renameSheet") {
    const auto* sheet = c.sheet();
    // Without a sheet the name is null instead of an empty string.
    return make_form("renameSheet", "Rename Sheet", "sheet.rename", {F::make_text("name", "Name:")},
                     {{"name", sheet ? Json(sheet->name) : Json(nullptr)}});
  }
  if (id == "moveSheet") {
    std::vector<std::string> names;
    if (const auto* doc = c.doc()) {
      // The names are listed in workbook order, which lets the person count the position: with
      // sheets A, B and C, position 2 means before C.
      for (const auto& s : doc->workbook->sheets) names.push_back(s->name);
    }
    Json values = {{"to", 0}, {"copy", false}};
    // The sheet to move has no field, so it is carried in the values alone. The test uses
    // `contains` because `param` cannot tell a missing member from null, and a missing one must
    // not be added.
    if (c.params.is_object() && c.params.contains("sheet")) values["sheet"] = c.param("sheet");
    return make_form(
        "moveSheet", "Move or Copy", "sheet.move",
        {F::make_number("to", "Before sheet (position, 0 = first):"),
         F::make_check("copy", "Create a copy"), F::make_note("Sheets: " + join(names, ", "))},
        values);
  }
  if (id == "unhideSheet") {
    std::vector<std::string> hidden;
    // The hidden sheets come from the opener's `sheets` parameter, not from the workbook. Anything
    // but an array counts as none, and entries that are not strings are skipped.
    if (c.param("sheets").is_array()) {
      for (const auto& s : c.param("sheets")) {
        if (s.is_string()) hidden.push_back(s.get<std::string>());
      }
    }
    // The box starts with the first hidden sheet, so OK alone unhides that one; the note lists the
    // names that may be typed instead.
    return make_form(
        "unhideSheet", "Unhide", "sheet.unhide",
        {F::make_text("sheet", "Unhide sheet:"), F::make_note("Hidden: " + join(hidden, ", "))},
        {{"sheet", hidden.empty() ? std::string() : hidden.front()}});
  }
  return std::nullopt;
}

// ---- editing and data tools

std::optional<Dialog> editing_and_data(const Context& c, std::string_view id) {
  // The stop value has no seed, so the values hold no `stop` member at first. The date unit is
  // seeded even though the type starts as linear, so changing the type to date finds a unit
  // already chosen.
  if (id == "series")
    return make_form(
        "series", "Series", "edit.fillSeries",
        {F::make_choice("direction", "Series in", {{"columns", "Columns"}, {"rows", "Rows"}}),
         F::make_choice("type", "Type",
                        {{"linear", "Linear"}, {"growth", "Growth"}, {"date", "Date"}}),
         F::make_choice(
             "dateUnit", "Date unit",
             {{"day", "Day"}, {"weekday", "Weekday"}, {"month", "Month"}, {"year", "Year"}}),
         F::make_number("step", "Step value:"), F::make_text("stop", "Stop value:")},
        {{"direction", "columns"}, {"type", "linear"}, {"dateUnit", "day"}, {"step", 1}});
  if (id == "goToSpecial")
    return make_form("goToSpecial", "Go To Special", "edit.goToSpecial",
                     {F::make_choice("kind", "Select",
                                     {{"blanks", "Blanks"},
                                      {"constants", "Constants"},
                                      {"formulas", "Formulas"},
                                      {"notes", "Notes"},
                                      {"errors", "Errors"},
                                      {"numbers", "Numbers"},
                                      {"text", "Text"},
                                      {"currentRegion", "Current region"},
                                      {"lastCell", "Last cell"},
                                      {"visible", "Visible cells only"},
                                      {"conditionalFormats", "Conditional formats"},
                                      {"dataValidation", "Data validation"}})},
                     {{"kind", "blanks"}});
  // The choices get a seed, the three checks none, so `skipBlanks`, `transpose` and `link` are
  // absent from the values until they are set.
  if (id == "pasteSpecial")
    return make_form(
        "pasteSpecial", "Paste Special", "edit.pasteSpecial",
        {F::make_choice("what", "Paste",
                        {{"all", "All"},
                         {"formulas", "Formulas (F)"},
                         {"values", "Values (V)"},
                         {"formats", "Formats (T)"},
                         {"comments", "Comments and notes (C)"},
                         {"validation", "Validation"},
                         {"allExceptBorders", "All except borders"},
                         {"columnWidths", "Column widths"},
                         {"formulasAndNumberFormats", "Formulas and number formats"},
                         {"valuesAndNumberFormats", "Values and number formats"}}),
         F::make_choice("operation", "Operation",
                        {{"none", "None"},
                         {"add", "Add"},
                         {"subtract", "Subtract"},
                         {"multiply", "Multiply"},
                         {"divide", "Divide"}}),
         F::make_check("skipBlanks", "Skip blanks"), F::make_check("transpose", "Transpose (E)"),
         F::make_check("link", "Paste Link")},
        {{"what", "all"}, {"operation", "none"}});
  if (id == "removeDuplicates")
    return make_form("removeDuplicates", "Remove Duplicates", "data.removeDuplicates",
                     {F::make_check("header", "My data has headers"),
                      F::make_text("columnsText", "Columns (blank = all, e.g. A,C):")},
                     {{"header", true}});
  // Tab and comma start ticked together, and the result is aimed at the active cell unless another
  // destination is typed. With no document `active_ref` is empty, and so is the destination.
  if (id == "textToColumns")
    return make_form("textToColumns", "Convert Text to Columns", "data.textToColumns",
                     {F::make_check("tab", "Tab"), F::make_check("semicolon", "Semicolon"),
                      F::make_check("comma", "Comma"), F::make_check("space", "Space"),
                      F::make_text("other", "Other:"),
                      F::make_check("treatConsecutive", "Treat consecutive delimiters as one"),
                      F::make_text("destination", "Destination:")},
                     {{"tab", true}, {"comma", true}, {"destination", c.active_ref}});
  // The grouping column starts as "A" whatever the selection is; the columns to total have no seed
  // and must be typed.
  if (id == "subtotal")
    return make_form("subtotal", "Subtotal", "data.subtotal",
                     {F::make_text("groupBy", "At each change in (column letter):"),
                      F::make_choice("function", "Use function",
                                     {{"sum", "Sum"},
                                      {"count", "Count"},
                                      {"average", "Average"},
                                      {"max", "Max"},
                                      {"min", "Min"},
                                      {"product", "Product"}}),
                      F::make_text("columnsText", "Add subtotal to (columns, e.g. C,D):")},
                     {{"groupBy", "A"}, {"function", "sum"}});
  // Boxes that accept a word, a blank or a number are text fields, which is why the confidence
  // level is seeded as the string "95" and seasonality as "auto". The ranges and both ends have no
  // seed; a blank there has the meaning its label gives.
  if (id == "forecastSheet")
    return make_form(
        "forecastSheet", "Create Forecast Worksheet", "data.forecastSheet",
        {F::make_text("timeline", "Timeline range (blank: first column of the selection):"),
         F::make_text("values", "Values range (blank: second column of the selection):"),
         F::make_text("end", "Forecast end (date or number; blank: a third of the history):"),
         F::make_text("forecastStart",
                      "Forecast start (a date or number in the history; blank: after the last "
                      "point):"),
         F::make_check("confidenceInterval", "Confidence interval"),
         F::make_text("confidence", "Confidence level (%):"),
         F::make_text("seasonality", "Seasonality (auto, 0 for none, or a season length):"),
         F::make_choice("fillMissing", "Fill missing points using",
                        {{"interpolate", "Interpolation"}, {"zeros", "Zeros"}}),
         F::make_choice("aggregate", "Aggregate duplicates using",
                        {{"average", "Average"},
                         {"count", "Count"},
                         {"counta", "CountA"},
                         {"max", "Max"},
                         {"median", "Median"},
                         {"min", "Min"},
                         {"sum", "Sum"}}),
         F::make_check("statistics", "Include forecast statistics"),
         F::make_choice("chart", "Chart", {{"line", "Line chart"}, {"column", "Column chart"}})},
        {{"confidenceInterval", true},
         {"confidence", "95"},
         {"seasonality", "auto"},
         {"fillMissing", "interpolate"},
         {"aggregate", "average"},
         {"chart", "line"}});
  return std::nullopt;
}

// ---- protection and passwords

std::string edit_range_list(SheetApp& app) {
  // The command is run with no arguments to obtain the list; the form that shows the list sends
  // its action to the same command.
  const Json result = run_result(app, "review.allowEditRanges");
  std::vector<std::string> lines;
  // A failed run returns null, which is no array, so it ends in the same "No ranges yet." as an
  // empty list.
  if (result.is_array()) {
    for (const auto& e : result) {
      std::string line = text_of(e, "title").value_or("") + ": " + text_of(e, "range").value_or("");
      const bool password = flag_of(e, "password").value_or(false);
      // The unlocked state is mentioned just for ranges that have a password. A range titled
      // Budget over A1:B4 reads "Budget: A1:B4 (password, unlocked)", "Budget: A1:B4 (password)"
      // or plain "Budget: A1:B4".
      if (password && flag_of(e, "unlocked").value_or(false)) {
        line += " (password, unlocked)";
      } else if (password) {
        line += " (password)";
      }
      lines.push_back(std::move(line));
    }
  }
  return lines.empty() ? std::string("No ranges yet.") : join(lines, "\n");
}

std::optional<Dialog> protection(const Context& c, std::string_view id) {
  // Starts from an empty object, so a permission is present in the values only once the person has
  // set it.
  if (id == "protectSheet")
    return make_form(
        "protectSheet", "Protect Sheet", "review.protectSheet",
        {F::make_password("password", "Password (optional):"),
         F::make_note("Allow all users of this sheet to:"),
         F::make_check("formatCells", "Format cells"),
         F::make_check("formatColumns", "Format columns"),
         F::make_check("formatRows", "Format rows"), F::make_check("insertRows", "Insert rows"),
         F::make_check("deleteRows", "Delete rows"), F::make_check("sort", "Sort"),
         F::make_check("autofilter", "Use AutoFilter")},
        Json::object());
  if (id == "unprotectSheet")
    return make_form("unprotectSheet", "Unprotect Sheet", "review.unprotectSheet",
                     {F::make_password("password", "Password:")}, Json::object());
  // Protecting and unprotecting the workbook run one command and differ in the `on` value, true
  // here and false in the next form. No field shows `on`, so it must stay in the values.
  if (id == "protectWorkbook")
    return make_form("protectWorkbook", "Protect Structure and Windows", "review.protectWorkbook",
                     {F::make_password("password", "Password (optional):"),
                      F::make_note("Protect workbook for: Structure (sheets can't be added, "
                                   "moved, renamed, hidden or deleted).")},
                     {{"on", true}});
  if (id == "unprotectWorkbook")
    return make_form("unprotectWorkbook", "Unprotect Workbook", "review.protectWorkbook",
                     {F::make_password("password", "Password:")}, {{"on", false}});
  // The list of ranges is built into the note while the dialog opens, so a range changed
  // afterwards shows up when the dialog is opened again.
  if (id == "allowEditRanges")
    return make_form("allowEditRanges", "Allow Edit Ranges", "review.allowEditRanges",
                     {F::make_note("Ranges that stay editable when the sheet is protected:\n" +
                                   edit_range_list(c.app)),
                      F::make_choice("action", "Action",
                                     {{"add", "New"},
                                      {"modify", "Modify"},
                                      {"delete", "Delete"},
                                      {"unlock", "Unlock with password"}}),
                      F::make_text("title", "Title:"), F::make_text("range", "Refers to cells:"),
                      F::make_password("password", "Range password:"),
                      F::make_text("newTitle", "New title (Modify):"),
                      F::make_check("removePassword", "Remove the password (Modify)")},
                     {{"action", "add"}, {"range", c.selection_ref}});
  if (id == "openPassword") {
    // The path is preferred over the name, and only its last part is shown: "/data/budget.xlsx"
    // gives "budget.xlsx". A path that ends in a slash has no last part, so the general wording
    // stays.
    std::optional<std::string> name = c.text("path");
    if (!name) name = c.text("name");
    std::string shown = "This workbook";
    if (name) {
      const std::string last = std::filesystem::path(*name).filename().string();
      if (!last.empty()) shown = last;
    }
    // The opener's parameters are carried over whole so that OK repeats the same open request with
    // a password added. The password is then reset, so one that came with the parameters does not
    // reach the box.
    Json values = c.params.is_object() ? c.params : Json::object();
    values["password"] = "";
    return make_form(
        "openPassword", "Password", "file.open",
        {F::make_note("'" + shown + "' is protected."), F::make_password("password", "Password:")},
        values);
  }
  return std::nullopt;
}

// ---- links, pictures, names, notes and charts

// "=Sheet!$A$1" or "=Sheet!$A$1:$C$5" for the selection.
Json absolute_selection(const Context& c) {
  const auto* doc = c.doc();
  const auto* sheet = c.sheet();
  if (!doc || !sheet) return nullptr;
  const auto& sel = doc->selection;
  // With several ranges selected the last one counts, as in `selection_reference`; with none, the
  // active cell stands in as a range of one.
  const RangeRef r = sel.ranges.empty() ? RangeRef::single(sel.active) : sel.ranges.back();
  const auto cell = [](CellRef x) {
    // Rows are counted from 0 inside and from 1 in a reference, so row 4 in column C is written
    // "$C$5".
    return "$" + cellwright_core::addr::col_to_letters(x.col) + "$" + std::to_string(x.row + 1);
  };
  std::string out =
      "=" + cellwright_formula::printer::quote_sheet(sheet->name) + "!" + cell(r.start);
  // A range of one cell is written once, without the colon part.
  if (!(r.start == r.end)) out += ":" + cell(r.end);
  return out;
}

Json active_comment_text(const Context& c) {
  const auto* doc = c.doc();
  const auto* sheet = c.sheet();
  if (!doc || !sheet) return nullptr;
  const auto it = sheet->comments.find(doc->selection.active);
  // An existing comment's text is put in the box, so the person edits it instead of starting from
  // nothing; a cell without one gives null.
  return it == sheet->comments.end() ? Json(nullptr) : Json(it->second.text);
}

std::optional<Dialog> objects(const Context& c, std::string_view id) {
  if (id == "insertLink")
    return make_form("insertLink", "Insert Hyperlink", "insert.link",
                     {F::make_text("text", "Display:"),
                      F::make_text("target", "Link to (web address, e-mail or Sheet!A1):"),
                      F::make_text("tooltip", "ScreenTip:")},
                     {{"target", "https://"}});
  // Opening this dialog follows no link. The address is shown in the note as plain text and kept
  // in the values, where `link.open` gets it after OK.
  if (id == "openLink") {
    const std::string url = c.text("url").value_or("");
    return make_form("openLink", "Open Hyperlink", "link.open",
                     {F::make_note("This workbook asks to open the address below. Links can "
                                   "lead to harmful sites or start other programs: open it only "
                                   "if you trust the workbook.\n\n" +
                                   url)},
                     {{"url", url}});
  }
  if (id == "insertPicture") {
    // The title depends on "cell" alone; any other placement text is titled as over the cells but
    // is still handed on unchanged.
    const std::string placement = c.text("placement").value_or("overCells");
    Dialog d = make_form(
        "insertPicture", placement == "cell" ? "Place Picture in Cell" : "Place Picture over Cells",
        "insert.picture", {}, {{"path", ""}, {"placement", placement}, {"at", c.active_ref}});
    // Records the document and the sheet index the dialog was opened over, so its origin stays
    // known if another sheet becomes active meanwhile.
    if (const auto* doc = c.doc()) d.origin = std::make_pair(doc->uid, doc->workbook->active_sheet);
    return d;
  }
  // The sparkline type has no field; it passes from the opener to the command through the values,
  // as null when the opener gave none.
  if (id == "sparkline")
    return make_form(
        "sparkline", "Create Sparklines", "insert.sparkline",
        {F::make_text("range", "Data Range:"), F::make_text("location", "Location Range:"),
         F::make_check("markers", "Markers")},
        {{"range", c.selection_ref}, {"location", c.active_ref}, {"type", c.param("type")}});
  if (id == "defineName") {
    Json values = {{"scope", "Workbook"}, {"refersTo", absolute_selection(c)}};
    // Opener texts override the two defaults above, and parameters that are not strings are
    // ignored. The Name Manager's New passes "{}" and so gets scope "Workbook" and the current
    // selection; its Edit passes all six keys.
    for (const char* key : {"name", "scope", "comment", "refersTo", "oldName", "oldScope"}) {
      if (auto t = c.text(key)) values[key] = *t;
    }
    return make_form(
        "defineName", c.text("oldName") ? "Edit Name" : "New Name", "formulas.defineName",
        {F::make_text("name", "Name:"), F::make_text("scope", "Scope (Workbook or sheet name):"),
         F::make_text("comment", "Comment:"), F::make_text("refersTo", "Refers to:")},
        values);
  }
  if (id == "comment") {
    // Only an explicit `threaded` of false makes a note; a missing or non-boolean one opens a
    // comment. The type is tested first because `get<bool>` throws on other types.
    const bool note = c.param("threaded").is_boolean() && !c.param("threaded").get<bool>();
    // For a note the dialog's own id becomes "note", not the "comment" it was opened with, so
    // later tests on the id have to consider both.
    return make_form(note ? "note" : "comment", note ? "New Note" : "New Comment",
                     note ? "review.newNote" : "review.newComment",
                     {F::make_text("text", note ? "Note:" : "Start a conversation:")},
                     {{"text", active_comment_text(c)}});
  }
  if (id == "chartTitle")
    return make_form(
        "chartTitle", "Chart Title", "chart.set",
        {F::make_text("title", "Title:"), F::make_text("xTitle", "Horizontal axis title:"),
         F::make_text("yTitle", "Vertical axis title:")},
        {{"chart", c.param("chart")}});
  if (id == "pivotCalculatedField")
    return make_form(
        "pivotCalculatedField", "Insert Calculated Field", "pivot.calculatedField",
        {F::make_text("name", "Name:"), F::make_text("formula", "Formula:")},
        {{"pivot", c.param("pivot")}, {"name", c.param("name")}, {"formula", c.param("formula")}});
  return std::nullopt;
}

// ---- conditional formats, page and zoom

// What a rule dialog takes is read from the active cell, as in the formula bar; a rule keeps
// its formulas for the first cell of the selection, so the OK moves them there from the cells
// recorded here.
void record_first_cell(const Context& c, Dialog& d) {
  const auto* doc = c.doc();
  if (doc == nullptr || doc->selection.ranges.empty()) return;
  // The first range decides here, not the last as in `absolute_selection`.
  const CellRef from = doc->selection.active, to = doc->selection.ranges.front().start;
  // When both cells agree the formulas need no move, so `data` is left alone.
  if (from == to) return;
  JsonValue cells;
  // Rows and columns are stored from 0. Dragging from C5 up to A1 can leave C5 active while the
  // range starts at A1, which gives {"active":[4,2],"first":[0,0]}.
  json(cells) = Json{{"active", {from.row, from.col}}, {"first", {to.row, to.col}}};
  d.data = std::move(cells);
}

std::optional<Dialog> page_and_zoom(const Context& c, std::string_view id) {
  if (id == "cfQuick") {
    // The rule type picks the fields, and it has no field itself: it is stored in the values for
    // the command. A missing type counts as "cellIs"; a type without a branch of its own asks for
    // a formula.
    const std::string type = c.text("type").value_or("cellIs");
    std::vector<F> fields;
    if (type == "containsText") {
      fields.push_back(F::make_text("text", "Format cells that contain the text:"));
    } else if (type == "timePeriod") {
      fields.push_back(F::make_choice("period", "Format cells that contain a date occurring:",
                                      {{"yesterday", "Yesterday"},
                                       {"today", "Today"},
                                       {"tomorrow", "Tomorrow"},
                                       {"last7Days", "In the last 7 days"},
                                       {"lastWeek", "Last week"},
                                       {"thisWeek", "This week"},
                                       {"nextWeek", "Next week"},
                                       {"lastMonth", "Last month"},
                                       {"thisMonth", "This month"},
                                       {"nextMonth", "Next month"}}));
    } else if (type == "cellIs") {
      fields.push_back(F::make_text("value", "Format cells that are (value):"));
      // Just "between" needs a second value; other operators, and a missing one, get a single box.
      if (c.text("operator") == "between") fields.push_back(F::make_text("value2", "and:"));
    } else {
      fields.push_back(F::make_text("formula", "Format values where this formula is true:"));
    }
    // Added after the branches, so the format choice comes last whatever the type is.
    fields.push_back(
        F::make_choice("preset", "with",
                       {{"lightRedFillDarkRedText", "Light Red Fill with Dark Red Text"},
                        {"yellowFillDarkYellowText", "Yellow Fill with Dark Yellow Text"},
                        {"greenFillDarkGreenText", "Green Fill with Dark Green Text"},
                        {"lightRedFill", "Light Red Fill"},
                        {"redText", "Red Text"},
                        {"redBorder", "Red Border"}}));
    // `period` is seeded for all types, though only "timePeriod" shows it, and `operator` is null
    // when the opener named none.
    Dialog d = make_form("cfQuick", c.text("title").value_or("Conditional Formatting"),
                         "home.conditionalFormat", std::move(fields),
                         {{"preset", "lightRedFillDarkRedText"},
                          {"period", "today"},
                          {"type", type},
                          {"operator", c.param("operator")}});
    record_first_cell(c, d);
    return d;
  }
  if (id == "pageSetup") {
    // The margins used when no sheet is active. This array, `keys` and `f` are matched by index,
    // so the order left, right, top, bottom, header, footer must be the same in the three.
    double m[6] = {0.7, 0.7, 0.75, 0.75, 0.3, 0.3};
    Json values = Json::object();
    const char* keys[6] = {"left", "right", "top", "bottom", "header", "footer"};
    if (const auto* sheet = c.sheet(); sheet && c.doc()) {
      const auto& mg = sheet->print.margins;
      const float f[6] = {mg.left, mg.right, mg.top, mg.bottom, mg.header, mg.footer};
      // The sheet stores floats, and widening one shows its error: 0.7f becomes 0.699999988. Times
      // 10000, rounded and divided again, it is 0.7 in the box.
      for (int i = 0; i < 6; ++i) m[i] = rounded(static_cast<double>(f[i]), 10000);
    }
    for (int i = 0; i < 6; ++i) values[keys[i]] = finite_or_null(m[i]);
    return make_form(
        "pageSetup", "Page Setup", "pageLayout.margins",
        {F::make_number("left", "Left margin (in):"), F::make_number("right", "Right margin (in):"),
         F::make_number("top", "Top margin (in):"), F::make_number("bottom", "Bottom margin (in):"),
         F::make_number("header", "Header (in):"), F::make_number("footer", "Footer (in):")},
        values);
  }
  if (id == "headerFooter")
    return make_form("headerFooter", "Header & Footer", "pageLayout.headerFooter",
                     {F::make_text("header",
                                   "Header (&L left, &C center, &R right; &P page, &N pages, &D "
                                   "date, &A sheet):"),
                      F::make_text("footer", "Footer:")},
                     {{"header", ""}, {"footer", "&CPage &P of &N"}});
  // `Dialog::set_value` tests for this very id and the field name "preset", and writes the picked
  // preset to `percent`. The option keys therefore have to read as plain numbers, "75" and not
  // "75%". `preset` has no seed; `percent` starts at the sheet's zoom, or 100 without a sheet.
  if (id == "zoom") {
    const auto* sheet = c.sheet();
    const int percent = sheet && c.doc() ? static_cast<int>(sheet->zoom) : 100;
    return make_form(
        "zoom", "Zoom", "view.zoom",
        {F::make_choice(
             "preset", "Magnification",
             {{"200", "200%"}, {"100", "100%"}, {"75", "75%"}, {"50", "50%"}, {"25", "25%"}}),
         F::make_number("percent", "Custom (%):")},
        {{"percent", percent}});
  }
  if (id == "dataValidation") {
    // Opens with the fields for the kind "any" and the operator "between". The defaults go to
    // `Dialog::form` directly, without `make_form`, because they are JSON text already.
    Dialog d = Dialog::form("dataValidation", "Data Validation", "data.validation",
                            data_validation_fields("any", "between"), validation_defaults(c.app));
    record_first_cell(c, d);
    return d;
  }
  return std::nullopt;
}

// ---- pages of their own

Dialog custom(std::string id, std::string title, const Json& values = Json::object()) {
  return Dialog::custom(std::move(id), std::move(title), dump(values));
}

std::optional<Dialog> with_data(const Context& c, std::string id, std::string title,
                                std::string_view command) {
  Dialog d = custom(std::move(id), std::move(title));
  bool failed = false;
  // The command runs while the dialog is being opened, so the page shows its answer as of that
  // moment.
  Json r = run_result(c.app, command, &failed);
  // On failure the dialog still opens, with `data` left unset, so a page can tell a failed command
  // from one that answered null.
  if (!failed) {
    JsonValue v;
    json(v) = std::move(r);
    d.data = std::move(v);
  }
  return d;
}

std::optional<Dialog> select_data(const Context& c) {
  const Json& chart = c.param("chart");
  const cellwright_model::features::Chart* found = nullptr;
  // Chart ids are unsigned, so a negative number, a fraction or text matches no chart. Testing the
  // type first also keeps `get` from throwing.
  if (chart.is_number_unsigned() && c.sheet()) {
    for (const auto& ch : c.sheet()->charts) {
      if (ch.id == chart.get<std::uint64_t>()) found = &ch;
    }
  }
  if (!found) {
    // The refusal is told through the app's message, as the empty result alone would look like an
    // unknown id.
    c.app.message =
        std::make_pair(std::string("Select Data"), std::string("Select a chart first."));
    return std::nullopt;
  }
  const std::string range = equals_form(found->source.value_or(""));
  std::string categories;
  // The categories are taken from the first series; a chart with no series, or a first one without
  // categories, shows an empty box.
  if (!found->series.empty() && found->series.front().categories)
    categories = equals_form(*found->series.front().categories);
  // The series as the chart's legend names them: the texts of their name cells, not the
  // references to those cells.
  const auto& wb = *c.doc()->workbook;
  const auto data = cellwright_chart::resolve::resolve(wb, wb.active_sheet, *found);
  Json names = Json::array();
  for (const auto& s : data.series) names.push_back(s.name);
  // `range0` and `categories0` start equal to `range` and `categories` and keep the opening texts,
  // so an edit can be told from an untouched box. `remove` starts empty.
  return custom("selectData", "Select Data Source",
                {{"chart", found->id},
                 {"range", range},
                 {"range0", range},
                 {"categories", categories},
                 {"categories0", categories},
                 {"names", names},
                 {"remove", Json::array()}});
}

std::optional<Dialog> pages(const Context& c, std::string_view id) {
  if (id == "find") {
    Dialog d = custom("find", "Find and Replace",
                      {{"what", ""}, {"with", ""}, {"within", "sheet"}, {"lookIn", "formulas"}});
    // Only the JSON value true opens the Replace tab; 1 or "true" opens Find, since the comparison
    // includes the type.
    d.tab = c.param("replace") == Json(true) ? "Replace" : "Find";
    return d;
  }
  if (id == "goTo") return custom("goTo", "Go To", {{"reference", ""}});
  if (id == "sort")
    return custom(
        "sort", "Sort",
        {{"header", true}, {"levels", Json::array({{{"column", "A"}, {"order", "asc"}}})}});
  if (id == "about") {
    Dialog d = custom("about", "About Cellwright");
    const auto tab = c.text("tab");
    // A tab name outside the two listed falls back to "About".
    d.tab = tab == "Contributors" || tab == "Models" ? *tab : "About";
    return d;
  }
  if (id == "start") return custom("start", "Cellwright");
  if (id == "macros") return with_data(c, "macros", "Macros", "view.macros");
  // A script that came with a workbook runs only once the person has said yes to it: OK runs
  // it again, confirmed.
  if (id == "confirmScript") {
    // `confirmed` is in the values from the start, so the command gets it when OK is pressed. The
    // steps go to `data` instead, which keeps them out of the values.
    Dialog d = custom("confirmScript", "Run Script",
                      {{"name", c.text("name").value_or("")}, {"confirmed", true}});
    JsonValue data;
    json(data) = Json{{"steps", c.param("steps")}};
    d.data = std::move(data);
    d.command = "automate.runScript";
    return d;
  }
  if (id == "journal") return custom("journal", "Action Journal");
  if (id == "evaluateFormula")
    return with_data(c, "evaluateFormula", "Evaluate Formula", "formulas.evaluateFormula");
  if (id == "saveChanges")
    return custom("saveChanges", "Save Changes?", {{"title", c.param("title")}});
  if (id == "formatCells") {
    Dialog d = custom("formatCells", "Format Cells");
    d.tab = c.text("tab").value_or("Number");
    bool failed = false;
    const Json r = run_result(c.app, "cell.get", &failed);
    // The style is read from the cell when the dialog opens. If the read fails, the values have no
    // `style` member and the dialog opens all the same.
    if (!failed) json(d.values)["style"] = style_from_cell_answer(member(r, "style"));
    return d;
  }
  if (id == "nameManager") return custom("nameManager", "Name Manager");
  if (id == "manageRules") return custom("manageRules", "Conditional Formatting Rules Manager");
  if (id == "insertFunction")
    return custom("insertFunction", "Formula Builder", {{"category", "Most Recently Used"}});
  if (id == "commandSearch") return custom("commandSearch", "Search Commands");
  if (id == "agents") return custom("agents", "Agent Control");
  if (id == "pickList") return custom("pickList", "Pick From List");
  if (id == "saveCopy") return custom("saveCopy", "Save a Copy", {{"format", c.param("format")}});
  if (id == "statistics")
    return with_data(c, "statistics", "Workbook Statistics", "review.workbookStatistics");
  if (id == "accessibility")
    return with_data(c, "accessibility", "Accessibility", "review.checkAccessibility");
  if (id == "errorChecking")
    return with_data(c, "errorChecking", "Error Checking", "formulas.errorChecking");
  if (id == "spelling") {
    Dialog d = custom("spelling", "Spelling");
    bool failed = false;
    std::string error;
    Json r = run_result(c.app, "review.spelling", &failed, &error);
    JsonValue v;
    // Unlike `with_data`, a failure here is kept as {"error": text}, so the page has the reason at
    // hand.
    json(v) = failed ? Json{{"error", error}} : std::move(r);
    d.data = std::move(v);
    return d;
  }
  if (id == "selectData") return select_data(c);
  if (id == "recommendedCharts") {
    bool failed = false;
    std::string error;
    Json r = run_result(c.app, "insert.chartRecommendations", &failed, &error);
    // A failure leaves no dialog open: its cleaned text becomes the app's message. This has to be
    // settled before the dialog is built.
    if (failed) {
      c.app.message = std::make_pair(std::string("Insert Chart"), clean_error(error));
      return std::nullopt;
    }
    Dialog d = custom("recommendedCharts", "Insert Chart");
    JsonValue v;
    json(v) = std::move(r);
    d.data = std::move(v);
    d.tab = c.text("tab") == "All Charts" ? "All Charts" : "Recommended Charts";
    // Picks the first recommendation, after `data` and the tab have been filled in.
    select_chart(d, 0);
    return d;
  }
  if (id == "solver") {
    // The model for a sheet without a saved one. The target value is the string "0" and not a
    // number, because a text box edits it.
    Json model{
        {"objective", c.active_ref},    {"goal", "max"},       {"value", "0"},   {"variables", ""},
        {"constraints", Json::array()}, {"nonNegative", true}, {"method", "grg"}};
    if (const auto* doc = c.doc(); doc && c.sheet()) {
      if (auto saved = cellwright_engine::cmd::solver::saved_model(*doc->workbook,
                                                                   doc->workbook->active_sheet);
          saved && saved->is_object()) {
        // Saved members replace the defaults one by one, so a member the saved model lacks keeps
        // its default.
        for (auto it = saved->begin(); it != saved->end(); ++it) {
          // The box shows text: a saved number 12.5 comes back as "12.5", and 0 as "0" (the
          // saved names hold every number as a float, which JSON text would show as 0.0).
          const Json& saved_value = it.value();
          if (it.key() == "value" && saved_value.is_number()) {
            model["value"] =
                cellwright_engine::cmd::solver::plain_number(saved_value.get<double>());
          } else if (it.key() == "value" && !saved_value.is_string()) {
            // A boolean, null or other non-text value is turned into its JSON text, so `value` is
            // a string in every case.
            model["value"] = dump(saved_value);
          } else {
            model[it.key()] = saved_value;
          }
        }
      }
    }
    // Set after the saved model is merged, so a saved member of that name cannot replace it.
    model["newOp"] = "<=";
    Dialog d = custom("solver", "Solver Parameters", model);
    d.command = "data.solver";
    return d;
  }
  // The opener's parameters become the values as they are; anything but an object is taken as an
  // empty one.
  if (id == "solverResults")
    return custom("solverResults", "Solver Results",
                  c.params.is_object() ? c.params : Json::object());
  // Goal Seek runs its search from its own page, so it has no OK command to run again.
  if (id == "goalSeek")
    return custom("goalSeek", "Goal Seek", {{"set", c.active_ref}, {"to", "0"}, {"changing", ""}});
  if (id == "analysisToolPak") {
    const std::string tool = c.text("tool").value_or("");
    Dialog d = custom("analysisToolPak", "Data Analysis", {{"tool", ""}, {"pick", tool}});
    // A known tool replaces the values as a whole, so `pick` is gone and the tool's defaults stand
    // instead. An unknown or missing tool keeps the empty `tool`, with the requested text in
    // `pick`.
    if (is_toolpak_tool(tool)) d.values = JsonValue::parse(toolpak_defaults(c.selection_ref, tool));
    d.command = "data.analysisToolPak";
    return d;
  }
  return std::nullopt;
}

}  // namespace

double width_in_chars(double px) {
  // Up to 12 pixels the width is a share of one character: 6 pixels give 0.5 and 12 give 1. The
  // formula below also gives 1 at 12 pixels, (12 - 5) / 7, so the two meet without a jump.
  if (px <= 12) return std::round(px / 12 * 100) / 100;
  // Takes off 5 pixels, counts 7 to a character and rounds to hundredths: 13 pixels give 8 / 7, or
  // 1.14, and 64 give 8.43.
  return std::trunc((px - 5) / 7 * 100 + 0.5) / 100;
}

// The last selected range in A1 form, or the active cell when no range is selected; empty without
// a document, which leaves the boxes seeded from it blank.
std::string selection_reference(const SheetApp& app) {
  const auto* doc = app.active_doc();
  if (!doc) return {};
  const auto& sel = doc->selection;
  return (sel.ranges.empty() ? RangeRef::single(sel.active) : sel.ranges.back()).a1();
}

// Kept by hand next to the arms. `Dialog::open` does not consult it, so a new dialog needs an
// entry here as well as its arm. The views point at string literals, so they stay valid.
const std::vector<std::string_view>& registry_ids() {
  static const std::vector<std::string_view> kIds = {
      "insertCells", "insertPaste", "deleteCells", "rowHeight", "columnWidth", "defaultWidth",
      "renameSheet", "moveSheet", "unhideSheet", "series", "goToSpecial", "pasteSpecial",
      "removeDuplicates", "textToColumns", "subtotal", "forecastSheet", "protectSheet",
      "unprotectSheet", "protectWorkbook", "unprotectWorkbook", "allowEditRanges", "openPassword",
      "insertLink", "openLink", "insertPicture", "sparkline", "defineName", "comment", "chartTitle",
      "pivotCalculatedField", "cfQuick", "pageSetup", "headerFooter", "zoom", "dataValidation",
      // pages of their own
      "find", "goTo", "sort", "about", "start", "macros", "confirmScript", "journal",
      "evaluateFormula", "saveChanges", "formatCells", "nameManager", "manageRules",
      "insertFunction", "commandSearch", "agents", "pickList", "saveCopy", "statistics",
      "accessibility", "errorChecking", "spelling", "selectData", "recommendedCharts", "solver",
      "solverResults", "goalSeek", "analysisToolPak",
      // a pane or a command
      "watch", "formatChart", "selectionPane", "comments"};
  return kIds;
}

// Builds the dialog for `id`, trying the pane and command ids first and then the arms. An empty
// result has several meanings: a pane or command was started, an arm refused after leaving a
// message, or the id is unknown.
std::optional<Dialog> Dialog::open(SheetApp& app, std::string_view id,
                                   std::string_view params_json) {
  // Ids that show a task pane or run a command leave no dialog open.
  if (id == "watch" || id == "formatChart") {
    app.task_pane = std::string(id);
    return std::nullopt;
  }
  if (id == "selectionPane") {
    // The pane's name is shorter than the id here, so it cannot be assigned from `id` as above.
    app.task_pane = "selection";
    return std::nullopt;
  }
  if (id == "comments") {
    // Whatever pane was open is closed first, and then the command shows the comments.
    app.task_pane.reset();
    app.run_or_alert("review.showComments", R"({"on":true})");
    return std::nullopt;
  }
  // A named local on purpose: the context keeps a reference into it, which would dangle with a
  // temporary. Parameters that do not parse become null, and lookups in it then find nothing.
  const JsonValue params = JsonValue::parse(params_json);
  Context c{app, json(params), selection_reference(app), {}};
  if (const auto* doc = app.active_doc()) c.active_ref = doc->selection.active.a1();
  // The first arm to answer wins. `pages` stands last, so a refusal there, such as "selectData"
  // without a chart, goes straight to the empty result.
  for (auto* arm :
       {cells_and_sheets, editing_and_data, protection, objects, page_and_zoom, pages}) {
    if (auto d = arm(c, id)) return d;
  }
  return std::nullopt;
}

}  // namespace cellwright_ui::dialogs
