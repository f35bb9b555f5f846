// The Solver rows of the command table, in table order.
#include "cmd/solver/reports.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::solver {

// Supplies the two rows that `cmd::specs()` appends to the process-wide table, where
// `find_command` looks them up by id. `has_doc` gates both, so with no open workbook `execute`
// refuses them before `run` or `report` starts. Both carry the journal and history flags, so a
// successful outermost call is journaled and a changed workbook gets an undo entry.
std::vector<CommandSpec> specs() {
  return {
      row(kNone, "data.solver", "Solver…", {"Data", "Analysis"},
          R"~({objective: "B10", goal?: max|min|value, value?: 0, variables: "B2:B5", constraints?: [{cell, op: <=|>=|=|int|bin|dif, value}], nonNegative?: true, method?: simplex|grg|evolutionary, populationSize?: 100, mutationRate?: 0.075, randomSeed?, convergence?: 0.0001, generationsWithoutImprovement?, requireBounds?: true, keep?: true, saveModel?: true, maxEvaluations?, integerOptimality?: 0.01, saved?, reports?: [answer, limits]} → {status: optimal|converged|cannotImprove|iterationLimit|infeasible|unbounded|notLinear, message, objective, values, original, model, evaluations, changed, reports}; without `objective` gives the saved model (the menu opens the dialog))~",
          has_doc, run, kJournal | kHistory),
      row(kNone, "data.solverReport", "Solver Reports", {},
          R"~({reports: [answer, limits], values: {cell: number}, original?: {cell: number}, message?, model: data.solver parameters} → {sheets})~",
          has_doc, report, kJournal | kHistory),
  };
}

}  // namespace cellwright_engine::cmd::solver
