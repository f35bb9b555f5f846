// The three plain recalculation workloads, built in memory through the
// workbook model: a 100,000-formula chain, 1,000 SUMs over one 100,000-cell
// column, and a mixed 100,000-row sheet of IF, VLOOKUP, SUMIFS and TEXT.
// Every benchmark reports the process's peak resident memory so far; run one
// filter at a time to read the peak of one workload alone. The recalculations
// run with one thread and with four (the argument).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "cellwright_calc/recalc.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"

namespace {

using cellwright_calc::SheetCell;
using cellwright_calc::recalc::Calc;
using cellwright_core::addr::CellRef;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;
using cellwright_model::workbook::Workbook;

constexpr int kRows = 100000;
constexpr int kKeys = 1000;

// CPU time of the whole process (every thread), in milliseconds: on a busy
// machine it tells the work apart from the waiting.
double process_cpu_ms() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Peak resident memory so far, and the CPU time per iteration since `cpu0`.
void report(benchmark::State& state, double cpu0) {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  state.counters["peak_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
  state.counters["cpu_ms"] = (process_cpu_ms() - cpu0) /
                             static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

Workbook chain_book() {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  auto* s = wb.sheet_mut(0);
  s->set_cell(0, 0, Cell(Value::number(1)));
  for (int i = 1; i < kRows; ++i) {
    s->set_cell(i, 0, Cell::with_formula(Formula::create("=A" + std::to_string(i) + "+1")));
  }
  return wb;
}

Workbook fan_in_book() {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  auto* s = wb.sheet_mut(0);
  for (int i = 0; i < kRows; ++i) s->set_cell(i, 1, Cell(Value::number(i % 97 + 0.5)));
  for (int i = 0; i < 1000; ++i) {
    s->set_cell(i, 2, Cell::with_formula(Formula::create("=SUM(B$1:B$100000)/ROW()")));
  }
  return wb;
}

std::string key_text(int k) { return "P" + std::to_string(1000 + k); }

// Data!A price, B product key, C date, D quantity; E..H the four formulas.
// Lookup!A1:B1000 holds the keys in a scrambled order with a value each.
Workbook mixed_book() {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  wb.sheet_mut(0)->name = "Data";
  wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("Lookup"));
  auto* lookup = wb.sheet_mut(1);
  for (int i = 0; i < kKeys; ++i) {
    int k = (i * 617 + 123) % kKeys;  // 617 is prime to 1000: every key once
    lookup->set_cell(i, 0, Cell(Value::text(key_text(k))));
    lookup->set_cell(i, 1, Cell(Value::number(k * 1.25)));
  }
  auto* s = wb.sheet_mut(0);
  std::uint64_t x = 88172645463325252ULL;
  for (int i = 0; i < kRows; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const std::string r = std::to_string(i + 1);
    s->set_cell(i, 0, Cell(Value::number(static_cast<double>(x % 100000) / 100.0)));
    s->set_cell(i, 1, Cell(Value::text(key_text(static_cast<int>((x >> 20) % kKeys)))));
    s->set_cell(i, 2, Cell(Value::number(40000 + i % 3650)));
    s->set_cell(i, 3, Cell(Value::number(1 + i % 50)));
    s->set_cell(i, 4,
                Cell::with_formula(
                    Formula::create("=IF(A" + r + ">500,A" + r + "*D" + r + ",-A" + r + ")")));
    s->set_cell(
        i, 5,
        Cell::with_formula(Formula::create("=VLOOKUP(B" + r + ",Lookup!$A$1:$B$1000,2,FALSE)")));
    s->set_cell(
        i, 6,
        Cell::with_formula(Formula::create("=SUMIFS($A$1:$A$100000,$B$1:$B$100000,B" + r + ")")));
    s->set_cell(i, 7, Cell::with_formula(Formula::create("=TEXT(C" + r + ",\"yyyy-mm-dd\")")));
  }
  return wb;
}

void BM_ChainFull(benchmark::State& state) {
  auto wb = chain_book();
  Calc calc;
  calc.threads = static_cast<std::size_t>(state.range(0));
  const double cpu0 = process_cpu_ms();
  calc.recalc_all(wb);  // the graph is built once, as for the mixed sheet
  for (auto _ : state) calc.recalc_all(wb);
  report(state, cpu0);
}
BENCHMARK(BM_ChainFull)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A fresh engine each time: the dependency graph is built before the pass.
void BM_ChainFirstFull(benchmark::State& state) {
  auto wb = chain_book();
  const double cpu0 = process_cpu_ms();
  for (auto _ : state) {
    Calc calc;
    calc.threads = static_cast<std::size_t>(state.range(0));
    calc.recalc_all(wb);
  }
  report(state, cpu0);
}
BENCHMARK(BM_ChainFirstFull)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ChainEditFirst(benchmark::State& state) {
  auto wb = chain_book();
  Calc calc;
  calc.threads = static_cast<std::size_t>(state.range(0));
  calc.recalc_all(wb);
  double v = 1;
  const double cpu0 = process_cpu_ms();
  for (auto _ : state) {
    wb.sheet_mut(0)->set_cell(0, 0, Cell(Value::number(++v)));
    calc.cells_changed(wb, {SheetCell{0, CellRef(0, 0)}});
  }
  report(state, cpu0);
}
BENCHMARK(BM_ChainEditFirst)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ChainEditLast(benchmark::State& state) {
  auto wb = chain_book();
  Calc calc;
  calc.threads = static_cast<std::size_t>(state.range(0));
  calc.recalc_all(wb);
  int k = 0;
  const std::string prev = "=A" + std::to_string(kRows - 1) + "+";
  const double cpu0 = process_cpu_ms();
  for (auto _ : state) {
    wb.sheet_mut(0)->set_cell(kRows - 1, 0,
                              Cell::with_formula(Formula::create(prev + std::to_string(++k % 7))));
    calc.cells_changed(wb, {SheetCell{0, CellRef(kRows - 1, 0)}});
  }
  report(state, cpu0);
}
BENCHMARK(BM_ChainEditLast)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_FanInFull(benchmark::State& state) {
  auto wb = fan_in_book();
  Calc calc;
  calc.threads = static_cast<std::size_t>(state.range(0));
  const double cpu0 = process_cpu_ms();
  calc.recalc_all(wb);  // the graph is built once, as for the mixed sheet
  for (auto _ : state) calc.recalc_all(wb);
  report(state, cpu0);
}
BENCHMARK(BM_FanInFull)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_MixedBuild(benchmark::State& state) {
  const double cpu0 = process_cpu_ms();
  for (auto _ : state) {
    auto wb = mixed_book();
    benchmark::DoNotOptimize(wb);
  }
  report(state, cpu0);
}
BENCHMARK(BM_MixedBuild)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_MixedFull(benchmark::State& state) {
  auto wb = mixed_book();
  Calc calc;
  calc.threads = static_cast<std::size_t>(state.range(0));
  calc.recalc_all(wb);  // the graph is built once, as for the chain
  const double cpu0 = process_cpu_ms();
  for (auto _ : state) calc.recalc_all(wb);
  report(state, cpu0);
}
BENCHMARK(BM_MixedFull)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_MixedFirstFull(benchmark::State& state) {
  auto wb = mixed_book();
  const double cpu0 = process_cpu_ms();
  for (auto _ : state) {
    Calc calc;
    calc.threads = static_cast<std::size_t>(state.range(0));
    calc.recalc_all(wb);
  }
  report(state, cpu0);
}
BENCHMARK(BM_MixedFirstFull)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One price changes: its IF and every SUMIFS (they all sum column A) follow.
void BM_MixedEditPrice(benchmark::State& state) {
  auto wb = mixed_book();
  Calc calc;
  calc.threads = static_cast<std::size_t>(state.range(0));
  calc.recalc_all(wb);
  double v = 100;
  const double cpu0 = process_cpu_ms();
  for (auto _ : state) {
    wb.sheet_mut(0)->set_cell(500, 0, Cell(Value::number(v += 1.5)));
    calc.cells_changed(wb, {SheetCell{0, CellRef(500, 0)}});
  }
  report(state, cpu0);
}
BENCHMARK(BM_MixedEditPrice)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One quantity changes: only that row's IF reads it.
void BM_MixedEditQuantity(benchmark::State& state) {
  auto wb = mixed_book();
  Calc calc;
  calc.threads = static_cast<std::size_t>(state.range(0));
  calc.recalc_all(wb);
  double v = 1;
  const double cpu0 = process_cpu_ms();
  for (auto _ : state) {
    wb.sheet_mut(0)->set_cell(500, 3, Cell(Value::number(v += 1)));
    calc.cells_changed(wb, {SheetCell{0, CellRef(500, 3)}});
  }
  report(state, cpu0);
}
BENCHMARK(BM_MixedEditQuantity)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
