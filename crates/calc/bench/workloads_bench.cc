// The three plain recalculation workloads, built in memory through the
// workbook model: a 100,000-formula chain, 1,000 SUMs over one 100,000-cell
// column, and a mixed 100,000-row sheet of IF, VLOOKUP, SUMIFS and TEXT.
// Every benchmark reports the process's peak resident memory so far; run one
// filter at a time to read the peak of one workload alone. The recalculations
// run with one thread, four and eight (the argument; the mixed sheet's full
// recalculation with two as well, for its scaling), beside a walk that
// shares nothing between its threads, for what the machine itself adds.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "cellwright_calc/recalc.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "perf_books.h"

namespace {

using cellwright_calc::SheetCell;
using cellwright_calc::recalc::Calc;
using cellwright_core::addr::CellRef;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;
using cellwright_model::workbook::Workbook;

using cellwright_calc::perf_books::chain_book;
using cellwright_calc::perf_books::fan_in_book;
using cellwright_calc::perf_books::kRows;
using cellwright_calc::perf_books::mixed_book;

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

// One, four and eight threads, five repetitions each.
void on_1_4_8_threads(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")
      ->Arg(1)
      ->Arg(4)
      ->Arg(8)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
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
BENCHMARK(BM_ChainFull)->Apply(on_1_4_8_threads);

// A fresh engine each time: the dependency graph is built before the pass.
// The first recalculation of the book, dependency graph included, as after
// opening it: a fresh Calc each time.
void first_full(benchmark::State& state, Workbook wb) {
  const double cpu0 = process_cpu_ms();
  for (auto _ : state) {
    Calc calc;
    calc.threads = static_cast<std::size_t>(state.range(0));
    calc.recalc_all(wb);
  }
  report(state, cpu0);
}

void BM_ChainFirstFull(benchmark::State& state) { first_full(state, chain_book()); }
BENCHMARK(BM_ChainFirstFull)->Apply(on_1_4_8_threads);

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
BENCHMARK(BM_ChainEditFirst)->Apply(on_1_4_8_threads);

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
    ->Arg(8)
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
BENCHMARK(BM_FanInFull)->Apply(on_1_4_8_threads);

void BM_FanInFirstFull(benchmark::State& state) { first_full(state, fan_in_book()); }
BENCHMARK(BM_FanInFirstFull)->Apply(on_1_4_8_threads);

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
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_MixedFirstFull(benchmark::State& state) { first_full(state, mixed_book()); }
BENCHMARK(BM_MixedFirstFull)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Work that shares nothing, on one thread or eight, for reading the mixed
// sheet's CPU time against: each thread walks a part of one array with some
// arithmetic on every cache line, and no thread writes what another reads.
// Whatever its CPU time grows by from one thread to eight is the machine's
// (shared caches and memory, clocks, the host's other guests), not the
// engine's. The array is as large as the mixed sheet's cells.
void BM_SharedNothing(benchmark::State& state) {
  const auto threads = static_cast<std::size_t>(state.range(0));
  constexpr std::size_t kLines = std::size_t{48} << 20 >> 6;  // 48 MiB in cache lines
  std::vector<std::uint64_t> data(kLines * 8);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = i * 0x9E3779B97F4A7C15ULL;
  std::vector<std::uint64_t> sums(threads * 8);  // a line for each thread's sum
  const auto walk = [&](std::size_t t) {
    std::uint64_t s = 0;
    for (int round = 0; round < 8; ++round) {
      for (std::size_t line = kLines * t / threads; line < kLines * (t + 1) / threads; ++line) {
        std::uint64_t x = data[line * 8 + (line & 7)];
        for (int k = 0; k < 8; ++k) x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        s += x;
      }
    }
    sums[t * 8] = s;
  };
  const double cpu0 = process_cpu_ms();
  for (auto _ : state) {
    std::vector<std::thread> others;
    for (std::size_t t = 1; t < threads; ++t) others.emplace_back(walk, t);
    walk(0);
    for (auto& th : others) th.join();
  }
  benchmark::DoNotOptimize(sums.data());
  report(state, cpu0);
}
BENCHMARK(BM_SharedNothing)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(8)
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
    ->Arg(8)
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
    ->Arg(8)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

// Undo of a one-cell edit in the mixed workbook: the workbook before the
// edit comes back whole, with its values, and the graph must follow it.
// "rebuild" is the whole graph built again from every formula; "restored"
// follows only the formulas that differ. The edit replaces a SUMIFS by a
// constant, so the graph really changes. Only the undo is timed.
void BM_MixedUndoEdit(benchmark::State& state) {
  const bool restored = state.range(0) == 1;
  Workbook before = mixed_book();
  Calc calc;
  calc.recalc_all(before);
  Workbook after = before;  // shares every sheet until the edit
  after.sheet_mut(0)->set_cell(500, 6, Cell(Value::number(3)));
  calc.cells_changed(after, {SheetCell{0, CellRef(500, 6)}});
  double cpu = 0;
  for (auto _ : state) {
    const double t0 = process_cpu_ms();
    if (restored) {
      calc.restored(after, before);
    } else {
      calc.rebuild(before);
    }
    cpu += process_cpu_ms() - t0;
    state.PauseTiming();
    calc.restored(before, after);  // the redo, to undo again
    state.ResumeTiming();
  }
  state.counters["cpu_ms"] =
      cpu / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_MixedUndoEdit)
    ->ArgName("restored")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
