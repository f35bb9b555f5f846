// The file rows of the command table, in table order. A row whose handler is
// null is listed, checked and described like the others but refuses to run.
#include "cmd/file/file.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::file {

// Builds a new vector on each call. A row gives, in order, the shortcut or kNone, the command id,
// the title, the menu path, the parameter help, the condition for running, the handler and the
// flags. The id is what callers depend on, while the title and help are text for people.
std::vector<CommandSpec> specs() {
  // New, open and options use `always`, since they must be reachable with no workbook open; the
  // other rows need has_doc. saveBytes and options carry no flags, as they only hand data back,
  // and properties is the one row here that adds kHistory. The help sits in raw strings with a ~
  // delimiter, so quotes and parentheses in it need no escapes.
  return {
      row("Cmd+N", "file.new", "New Workbook", {"File"},
          R"~({sample?: "budget"|"sales"|"grades"})~", always, new_workbook, kJournal),
      row("Cmd+O", "file.open", "Open…", {"File"},
          R"~({path} | {name, base64}, plus {password} for a password-protected workbook and {csvAsText?: bool} to keep every csv/tsv/txt field as text, with no number or date conversion (xlsx, xlsm, xls import, xlsb and ods data import, csv, tsv, txt, json))~",
          always, open, kJournal),
      row("Cmd+S", "file.save", "Save", {"File"},
          R"~({path?} (xlsx by default; .csv/.tsv/.json/.html/.pdf by extension))~", has_doc,
          save, kJournal),
      row("Cmd+Shift+S", "file.saveAs", "Save As…", {"File"},
          R"~({path} (.xlsx, .csv, .tsv, .json, .html, or .pdf: a PDF of the active sheet))~",
          has_doc, save_as, kJournal),
      row(kNone, "file.saveBytes", "Encode Workbook", {},
          R"~({format?: xlsx|csv|tsv|json|html} → {base64})~", has_doc, save_bytes, 0),
      row("Cmd+W", "file.close", "Close", {"File"}, R"~({force?: bool})~", has_doc, close,
          kJournal),
      row(kNone, "file.exportCsv", "Export as CSV", {"File", "Export"}, R"~({path, sheet?})~",
          has_doc, export_csv, kJournal),
      row(kNone, "file.exportHtml", "Save as Web Page", {"File", "Export"}, R"~({path})~", has_doc,
          export_html, kJournal),
      row(kNone, "file.properties", "Properties", {"File"},
          R"~({title?, subject?, author?, company?, keywords?, description?})~", has_doc, properties,
          kJournal | kHistory),
      row(kNone, "file.options", "Options", {"File"},
          R"~({} → {calculation: {mode, iterative, maxIterations, maxChange}} for the active workbook (the interface opens File › Options; change settings with their own commands, e.g. formulas.calculationOptions, view.theme, app.language.set))~",
          always, options, 0),
      row(kNone, "window.activate", "Switch Window", {"Window"}, R"~({index})~", has_doc, activate,
          kJournal),
  };
}

}  // namespace cellwright_engine::cmd::file
