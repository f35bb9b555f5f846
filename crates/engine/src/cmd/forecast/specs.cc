// The forecast sheet row of the command table.
#include "cmd/forecast/forecast.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::forecast {

// One row, which needs an open workbook and is both journaled and put in the history because it
// changes the document. The help restates rules that forecast_sheet enforces itself, among them
// the 10,000 step cap, the 500,000 product, the default of a third of the history and the accepted
// option words, so a change to a limit there has to be repeated in this text.
std::vector<CommandSpec> specs() {
  return {
      row(kNone, "data.forecastSheet", "Forecast Sheet", {"Data", "Forecast"},
          R"~({timeline?: "A2:A25", values?: "B2:B25" (default: the first two columns of `range`, the selection or the current region; a text first cell is the header), end?: timeline value or date text | periods?: n (default: a third of the history, at least 1; ≤10,000 and history × periods ≤ 500,000; history ≤ 10,000 rows), forecastStart?: a timeline value or date text on the history, before its last point (hindcast: the model is fit to the points before it, the forecast columns start there and run over the actuals; default and the last point: forecast after the history), confidenceInterval?: bool (default true), confidence?: 0.95 or 95, seasonality?: "auto" | 0 (none) | 2–8,760, fillMissing?: interpolate|zeros, aggregate?: average|count|counta|max|median|min|sum, statistics?: bool, chart?: line|column} → {sheet, table, chart, history, periods}. Inserts a sheet before the active one: timeline, values, Forecast (FORECAST.ETS), Lower/Upper Confidence Bound (FORECAST.ETS.CONFINT), optional FORECAST.ETS.STAT table, and a chart.)~",
          has_doc, forecast_sheet, kJournal | kHistory),
  };
}

}  // namespace cellwright_engine::cmd::forecast
