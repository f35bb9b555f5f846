// One trial run of the what-if commands (goal seek, data tables, the Solver's evaluations):
// an input that feeds 1,000 of 100,000 formulas, changed on a fresh copy of the workbook and
// recalculated there. The run must cost those 1,000 formulas, not the workbook.
#include <benchmark/benchmark.h>

#include <string>
#include <variant>

#include "cellwright_engine/session.h"
#include "cellwright_formula/model_syntax.h"
#include "cmd/analysis/analysis.h"
#include "cmd/solver/solver.h"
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

// The dense simplex on a tableau of 400 rows and 1,000 columns, every entry non-zero: the
// figure to read is cells per second, counted the way the pivot budget counts them.
void BM_SimplexTableauCells(benchmark::State& state) {
  namespace solver = cellwright_engine::cmd::solver;
  const std::size_t m = 400, n = 600;
  std::uint64_t seed = 1;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) * 0x1p-53;
  };
  solver::Tableau base;
  base.width = n + m + 1;
  base.cells.assign(m * base.width, 0);
  base.basis.resize(m);
  for (std::size_t r = 0; r < m; ++r) {
    double* row = base.row(r);
    for (std::size_t j = 0; j < n; ++j) row[j] = 0.5 + next();
    row[n + r] = 1;
    row[base.width - 1] = 100 + 100 * next();
    base.basis[r] = n + r;
  }
  base.objective.assign(base.width, 0);
  for (std::size_t j = 0; j < n; ++j) base.objective[j] = -(1 + next());
  base.can_enter.assign(base.width - 1, true);
  std::uint64_t cells = 0;
  for (auto _ : state) {
    solver::Tableau t = base;
    std::uint64_t budget = 4000000000ULL;
    const auto end = solver::simplex(t, budget);
    if (end != solver::LpEnd::Optimal) {
      state.SkipWithError("the simplex did not reach its optimum");
      break;
    }
    cells += 4000000000ULL - budget;
  }
  state.counters["cells"] =
      benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimplexTableauCells)->Unit(benchmark::kMillisecond);

// The regression tool at its input limit: Y in column A and 16 X columns of 62,500 rows
// (1,000,000 cells), the report written on a new sheet each time.
void BM_RegressionSixteenColumnsOf62500Rows(benchmark::State& state) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  std::uint64_t seed = 7;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) * 0x1p-53;
  };
  constexpr std::uint32_t kRows = 62500;
  for (std::uint32_t r = 0; r < kRows; ++r) {
    double y = 1;
    for (std::uint32_t c = 1; c <= 16; ++c) {
      const double x = next();
      sh->set_value(r, c, Value::number(x));
      y += x * c;
    }
    sh->set_value(r, 0, Value::number(y + next()));
  }
  cellwright_engine::Session s;
  s.add_document(DocState(std::move(wb), std::nullopt, "Bench"));
  const std::string params =
      R"({"tool":"regression","inputY":"Sheet1!A1:A62500","inputX":"Sheet1!B1:Q62500"})";
  for (auto _ : state) {
    auto r = s.run("data.analysisToolPak", params);
    if (std::holds_alternative<std::string>(r)) {
      state.SkipWithError(std::get<std::string>(r).c_str());
      break;
    }
    state.PauseTiming();
    (void)s.run("edit.undo", "{}");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RegressionSixteenColumnsOf62500Rows)->Unit(benchmark::kMillisecond);

}  // namespace
