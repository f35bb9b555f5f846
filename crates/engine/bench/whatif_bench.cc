// One trial run of the what-if commands (goal seek, data tables, the Solver's evaluations):
// an input that feeds 1,000 of 100,000 formulas, changed on a fresh copy of the workbook and
// recalculated there. The run must cost those 1,000 formulas, not the workbook.
#include <benchmark/benchmark.h>

#include <string>

#include "cellwright_engine/session.h"
#include "cellwright_formula/model_syntax.h"
#include "cmd/whatif/whatif.h"

namespace {

using cellwright_core::value::Value;
using cellwright_engine::DocState;
using cellwright_engine::cmd::whatif::Change;
using cellwright_engine::cmd::whatif::Output;
using cellwright_engine::cmd::whatif::Trial;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;
using cellwright_model::workbook::Workbook;

// A1 the input; B1:B1000 read it; C1:C99000 each read a constant of column D.
Workbook book() {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  sh->set_value(0, 0, Value::number(1));
  for (std::uint32_t r = 0; r < 1000; ++r) {
    sh->set_cell(r, 1, Cell::with_formula(Formula::create("=$A$1*" + std::to_string(r + 1))));
  }
  for (std::uint32_t r = 0; r < 99000; ++r) {
    sh->set_value(r, 3, Value::number(r));
    sh->set_cell(r, 2, Cell::with_formula(Formula::create("=D" + std::to_string(r + 1) + "+1")));
  }
  return wb;
}

void BM_TrialRunOneInputOf100kFormulas(benchmark::State& state) {
  cellwright_engine::Session s;
  s.add_document(DocState(book(), std::nullopt, "Bench"));
  Trial trial(*s.active_doc());
  double x = 0;
  for (auto _ : state) {
    auto out = trial.run({Change{0, {0, 0}, Value::number(++x)}}, {Output{0, {999, 1}}});
    if (!out[0].is_number() || out[0].as_number() != x * 1000) {
      state.SkipWithError("the run did not recalculate the input's dependents");
      break;
    }
  }
}
BENCHMARK(BM_TrialRunOneInputOf100kFormulas)->Unit(benchmark::kMicrosecond);

}  // namespace
