// The analysis tools row of the command table.
#include "cmd/analysis/analysis.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::analysis {

// Supplies the single command table entry through which all the tools are reached, binding its id,
// menu place and help text to run. The id literal must stay equal to kId in analysis.h, which the
// parameter errors in stats.cc carry. Defaults quoted in the help, such as interval 3 and damping
// 0.3, are repeated by hand from the tools, so a change there needs one here too.
std::vector<CommandSpec> specs() {
  return {
      row(kNone, "data.analysisToolPak", "Data Analysis…", {"Data", "Analysis"},
          R"~({tool: anovaSingle|correlation|covariance|descriptive|exponentialSmoothing|fTest|histogram|movingAverage|rankPercentile|regression|tTestPaired|tTestEqual|tTestUnequal (or the tool's label), output?: "E1" (top-left of the report; default a new sheet), newSheet?: name, outputTo?: range|newSheet (picks between the two), overwrite?: bool (else non-empty output cells are refused), labels?: bool (first row/column holds names), groupedBy?: columns|rows, …tool params} — range tools take `range`; descriptive: summary? (default true), confidence?: 95, kthLargest?, kthSmallest?; histogram: bins?: range (default evenly spaced), pareto?, cumulative?; regression: inputY, inputX, constantZero?, confidence?: 95, residuals?, standardizedResiduals?, normalProbability?; movingAverage: interval? (3), standardErrors?; exponentialSmoothing: damping? (0.3), standardErrors?; t-tests and fTest: range1, range2, alpha? (0.05), hypothesizedDifference? (0); anovaSingle: alpha?. Writes static values. No `tool` → {tools} (the menu opens the dialog).)~",
          has_doc, run, kJournal | kHistory),
  };
}

}  // namespace cellwright_engine::cmd::analysis
