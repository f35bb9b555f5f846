// Commands run through the session on large workbooks: a one-cell edit (its recalculation
// must touch only the edited cell's dependents, whatever the workbook's size), writing a
// block of values and reading a million cells.
#include <benchmark/benchmark.h>

#include <string>

#include "cellwright_engine/session.h"
#include "cellwright_formula/model_syntax.h"

namespace {

using cellwright_core::value::Value;
using cellwright_engine::DocState;
using cellwright_engine::Session;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;
using cellwright_model::cell::FormulaRef;
using cellwright_model::workbook::Workbook;

// `cells` constants in a block 1,000 columns wide, a chain of `chain` formulas in the column
// after it, and one formula depending on the cell the benchmark edits.
Workbook build(std::uint32_t cells, std::uint32_t chain) {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  const std::uint32_t width = 1000;
  for (std::uint32_t i = 0; i < cells; ++i) sh->set_value(i / width, i % width, Value::number(i));
  const std::uint32_t col = width + 1;  // ALN
  sh->set_value(0, col, Value::number(1));
  for (std::uint32_t r = 1; r < chain; ++r) {
    sh->set_cell(r, col, Cell::with_formula(Formula::create("=ALN" + std::to_string(r) + "+1")));
  }
  sh->set_value(0, col + 2, Value::number(1));  // ALP1, edited
  sh->set_cell(0, col + 3,
               Cell::with_formula(Formula::create("=ALP1*2")));  // ALQ1, its one dependent
  return wb;
}

void BM_CellSetOneDependent(benchmark::State& state) {
  Session s;
  s.add_document(
      DocState(build(static_cast<std::uint32_t>(state.range(0)), 100000), std::nullopt, "Bench"));
  int i = 0;
  for (auto _ : state) {
    auto r = s.execute("cell.set", "{\"cell\":\"ALP1\",\"input\":\"" + std::to_string(++i) + "\"}");
    benchmark::DoNotOptimize(r);
  }
  state.counters["cells"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CellSetOneDependent)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

void BM_RangeSetValues100k(benchmark::State& state) {
  std::string values = "{\"range\":\"A1\",\"values\":[";
  for (int r = 0; r < 1000; ++r) {
    values += r ? ",[" : "[";
    for (int c = 0; c < 100; ++c) values += (c ? "," : "") + std::to_string(r * 100 + c);
    values += "]";
  }
  values += "]}";
  for (auto _ : state) {
    state.PauseTiming();
    Session s;
    s.new_workbook();
    state.ResumeTiming();
    auto r = s.execute("range.setValues", values);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RangeSetValues100k)->Unit(benchmark::kMillisecond);

void BM_SheetReadMillion(benchmark::State& state) {
  Session s;
  s.add_document(DocState(build(1000000, 1), std::nullopt, "Bench"));
  for (auto _ : state) {
    auto r = s.execute("sheet.read", "{\"range\":\"A1:ALL1000\"}");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_SheetReadMillion)->Unit(benchmark::kMillisecond);

}  // namespace
