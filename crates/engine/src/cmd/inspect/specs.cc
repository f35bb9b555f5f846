// The inspection rows of the command table, in table order. A row whose handler is
// null is listed, checked and described like the others but refuses to run.
#include "cmd/inspect/inspect.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::inspect {

std::vector<CommandSpec> specs() {
  return {
      row(kNone, "document.inspect", "Inspect Workbook", {},
          R"~({} → sheets, selection, names, tables, charts, dirty, history)~", has_doc, &inspect,
          0),
      row(kNone, "sheet.read", "Read Range", {},
          R"~({range?: "A1:D10" (default: used range), sheet?, formulas?: bool, formatted?: bool} → rows of values)~",
          has_doc, &read, 0),
      row(kNone, "cell.get", "Get Cell", {},
          R"~({cell?, sheet?} → value, formula, display text, style, comment, link)~", has_doc,
          &cell_get, 0),
      row(kNone, "selection.stats", "Selection Statistics", {},
          R"~({} → count, sum, average, min, max)~", has_doc, &sel_stats, 0),
      row(kNone, "history.list", "Undo History", {}, R"~({} → undo/redo labels)~", has_doc,
          &history, 0),
      row(kNone, "app.commands", "List Commands", {}, R"~({search?} → ids, labels, params)~",
          always, &list_commands, 0),
  };
}

}  // namespace cellwright_engine::cmd::inspect
