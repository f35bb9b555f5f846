// A sheet whose every row asks the whole table a question: a SUMIFS and an
// exact VLOOKUP per row over all rows. Without shared work this is quadratic.
#include <benchmark/benchmark.h>

#include <string>

#include "cellwright_calc/recalc.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"

namespace {

using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;

cellwright_model::workbook::Workbook table_book(int rows) {
  cellwright_formula::install_model_syntax();
  cellwright_model::workbook::Workbook wb;
  auto* s = wb.sheet_mut(0);
  const std::string n = std::to_string(rows);
  const std::string keys = "$A$1:$A$" + n, values = "$B$1:$B$" + n, table = "$A$1:$B$" + n;
  for (int i = 0; i < rows; ++i) {
    const std::string r = std::to_string(i + 1);
    s->set_cell(i, 0, Cell(Value::text("item" + std::to_string(i % 2000))));
    s->set_cell(i, 1, Cell(Value::number(i)));
    s->set_cell(i, 2, Cell::with_formula(Formula::create("=SUMIFS(" + values + "," + keys + ",A" + r + ")")));
    s->set_cell(i, 3, Cell::with_formula(Formula::create("=VLOOKUP(A" + r + "," + table + ",2,FALSE)")));
  }
  return wb;
}

void BM_TableFull(benchmark::State& state) {
  auto wb = table_book(static_cast<int>(state.range(0)));
  cellwright_calc::recalc::Calc calc;
  for (auto _ : state) calc.recalc_all(wb);
}
BENCHMARK(BM_TableFull)->Arg(2000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
