// The formula rows of the command table, in table order.
#include "cmd/formulas/formulas.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::formulas {

// Builds a new vector on each call and runs no command: a row stores the address of its handler,
// so control reaches `auto_sum` or `calc_now` only when a caller invokes it through the spec. The
// handler's parameters and result are described in a plain string that the compiler can't check
// against the handler, so a change to what a handler accepts or returns needs the same change in
// its row. Two rows may share a handler: "formulas.calculateNow" (F9) and
// "formulas.calculateSheet" (Shift+F9) both pass `&calc_now`, so an edit to it alters both
// commands.
std::vector<CommandSpec> specs() {
  // The last argument combines flags with `|`, and 0 sets none. Rows that only list, trace or
  // evaluate pass 0, as "formulas.evaluate" does, whose text promises a value without changing the
  // sheet. Removing arrows and the two calculate commands pass `kJournal` alone; the other rows
  // add `kHistory`. Listing functions takes `always` where the others take `has_doc`, as its text
  // names only a category and a search. The raw strings use `~` as delimiter, so quotes and
  // parentheses need no escapes and only `)~"` ends a text. The braced list copies its elements
  // into the vector, so `CommandSpec` must stay copyable.
  return {
      row("Cmd+Shift+T", "formulas.autoSum", "AutoSum", {"Formulas", "Function Library"},
          R"~({function?: SUM|AVERAGE|COUNT|MAX|MIN, range?})~", has_doc, &auto_sum,
          kJournal | kHistory),
      row("Shift+F3", "formulas.insertFunction", "Insert Function…",
          {"Formulas", "Function Library"},
          R"~({name?: "VLOOKUP"} (UI opens the dialog; with a name, starts the formula in the active cell))~",
          has_doc, &insert_function, kJournal | kHistory),
      row(kNone, "formulas.functions", "List Functions", {},
          R"~({category?, search?} → [{name, category, signature, description}])~", always,
          &list_functions, 0),
      row(kNone, "formulas.defineName", "Define Name…", {"Formulas", "Defined Names"},
          R"~({name, refersTo?: "=Sheet1!$A$1:$A$10" (default: the selection), scope?: "Workbook"|sheet name, comment?, oldName?, oldScope?} (oldName: edit that name (Name Manager › Edit); a new name also renames it in formulas))~",
          has_doc, &define_name, kJournal | kHistory),
      row(kNone, "formulas.deleteName", "Delete Name", {},
          R"~({name, scope?: "Workbook"|sheet name (default: every scope)})~", has_doc,
          &delete_name, kJournal | kHistory),
      row("Cmd+F3", "formulas.nameManager", "Name Manager", {"Formulas", "Defined Names"},
          R"~({} → names with values)~", has_doc, &name_manager, 0),
      row("Cmd+Shift+F3", "formulas.createFromSelection", "Create from Selection",
          {"Formulas", "Defined Names"},
          R"~({range?, top?: true, left?: false, bottom?: false, right?: false, replace?: false (existing names are kept and listed in `skipped`)})~",
          has_doc, &create_from_selection, kJournal | kHistory),
      row(kNone, "formulas.tracePrecedents", "Trace Precedents", {"Formulas", "Formula Auditing"},
          R"~({cell?} → ranges)~", has_doc, &trace_precedents, 0),
      row(kNone, "formulas.traceDependents", "Trace Dependents", {"Formulas", "Formula Auditing"},
          R"~({cell?} → cells)~", has_doc, &trace_dependents, 0),
      row(kNone, "formulas.removeArrows", "Remove Arrows", {"Formulas", "Formula Auditing"},
          R"~({})~", has_doc, &remove_arrows, kJournal),
      row("Ctrl+`", "formulas.showFormulas", "Show Formulas", {"Formulas", "Formula Auditing"},
          R"~({on?})~", has_doc, &show_formulas, kJournal | kHistory),
      row(kNone, "formulas.errorChecking", "Error Checking", {"Formulas", "Formula Auditing"},
          R"~({} → cells with errors)~", has_doc, &error_checking, 0),
      row(kNone, "formulas.evaluateFormula", "Evaluate Formula", {"Formulas", "Formula Auditing"},
          R"~({cell?, formula?} → steps)~", has_doc, &evaluate_formula, 0),
      row(kNone, "formulas.evaluate", "Evaluate", {},
          R"~({formula: "=SUM(A1:A3)", cell?} → value without changing the sheet)~", has_doc,
          &evaluate, 0),
      row("F9", "formulas.calculateNow", "Calculate Now", {"Formulas", "Calculation"}, R"~({})~",
          has_doc, &calc_now, kJournal),
      row("Shift+F9", "formulas.calculateSheet", "Calculate Sheet", {"Formulas", "Calculation"},
          R"~({})~", has_doc, &calc_now, kJournal),
      row(kNone, "formulas.calculationOptions", "Calculation Options", {"Formulas", "Calculation"},
          R"~({mode?: automatic|automaticExceptTables|manual, iterative?: bool (Enable iterative calculation), maxIterations?: 1–32767 (100), maxChange?: number (0.001)} → the settings. File › Options › Formulas › Calculation options; stored in the workbook.)~",
          has_doc, &calc_options, kJournal | kHistory),
  };
}

}  // namespace cellwright_engine::cmd::formulas
