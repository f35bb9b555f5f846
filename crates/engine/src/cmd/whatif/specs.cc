// The what-if analysis rows of the command table, in table order.
#include "cmd/table.h"
#include "cmd/whatif/whatif.h"

namespace cellwright_engine::cmd::whatif {

// Builds the command table's rows for what-if analysis and the data tools beside it. Each row ties
// a command id to its label, menu path, help text, availability test and handler, and ends with
// its flags. The handlers are defined elsewhere in this namespace and repeat the same ids in their
// error messages, so an id must be changed in both places. The order of the rows is the order of
// the table.
std::vector<CommandSpec> specs() {
  // The help texts state limits and defaults that the handlers enforce on their own, such as 32
  // changing cells or 0.001 for Maximum Change, so a change in one needs the same change in the
  // other. Only the row that lists scenarios has flags 0, as its handler just reads; the others
  // carry kJournal and kHistory. Rows with an empty `{}` give no menu path. The raw strings end at
  // `)~"`, so quotes and brackets in the text need no escapes.
  return {
      row(kNone, "data.goalSeek", "Goal Seek…", {"Data", "Forecast", "What-If Analysis"},
          R"~({set: "B5" (formula cell), to: number, changing: "B2" (constant cell)} → {value, result, iterations, converged}. Secant search with bisection once the answer is bracketed; stops within Maximum Change (0.001) or after Maximum Iterations (100) from File › Options › Formulas. Writes the found value into `changing`.)~",
          has_doc, goal_seek, kJournal | kHistory),
      row(kNone, "data.scenarioManager", "Scenario Manager…",
          {"Data", "Forecast", "What-If Analysis"},
          R"~({sheet?} → {scenarios: [{name, sheet, changing, values, comment}]} (scenarios of the active sheet; `sheet: "*"` lists all))~",
          has_doc, scenario_list, 0),
      row(kNone, "data.scenarioAdd", "Add Scenario", {},
          R"~({name, changing: "B2:B4" or "B2,B4" (≤32 cells, active sheet), values?: [..] (default: the cells' current values), comment?, replace?: bool})~",
          has_doc, scenario_add, kJournal | kHistory),
      row(kNone, "data.scenarioShow", "Show Scenario", {},
          R"~({name} writes the scenario's values into its changing cells)~", has_doc,
          scenario_show, kJournal | kHistory),
      row(kNone, "data.scenarioDelete", "Delete Scenario", {}, R"~({name})~", has_doc,
          scenario_delete, kJournal | kHistory),
      row(kNone, "data.scenarioSummary", "Scenario Summary", {},
          R"~({resultCells?: "B10" or "B10:B12,D4"} inserts a "Scenario Summary" sheet: changing cells and result cells for the current values and each scenario)~",
          has_doc, scenario_summary, kJournal | kHistory),
      row(kNone, "data.dataTable", "Data Table…", {"Data", "Forecast", "What-If Analysis"},
          R"~({range: "D2:E10", rowInput?: "B1", columnInput?: "B2"} one-variable (values down the first column with columnInput, or across the top row with rowInput; formulas in the other edge) or two-variable (formula in the top-left corner). Computes every result by substitution and writes static values (a snapshot, not a live {=TABLE()}); ≤100,000 cells.)~",
          has_doc, data_table, kJournal | kHistory),
      row(kNone, "data.advancedFilter", "Advanced…", {"Data", "Sort & Filter"},
          R"~({range? (list with headers; default current region), criteria: "H1:I3" (header row of field names; rows OR'ed, columns AND'ed; ">100", "=abc", "a*", "<>"; blank-headed formula cells are computed criteria for the first data row), copyTo?: "K1" (else filter in place by hiding rows), unique?: bool})~",
          has_doc, advanced_filter, kJournal | kHistory),
      row(kNone, "data.consolidate", "Consolidate…", {"Data", "Data Tools"},
          R"~({sources: ["Sheet2!A1:C10", ..], destination?: "A1" (default active cell), function?: sum|count|countNums|average|max|min|product, topRow?: bool, leftColumn?: bool (consolidate by labels; else by position)})~",
          has_doc, consolidate, kJournal | kHistory),
  };
}

}  // namespace cellwright_engine::cmd::whatif
