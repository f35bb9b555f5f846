// Memory and speed of the cell store on a large sheet: 1,000,000 rows of ten number cells.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "cellwright_model/store.h"

namespace {

using cellwright_core::value::Value;
using cellwright_model::store::Cell;
using cellwright_model::store::CellStore;

constexpr std::uint32_t kRows = 1000000;
constexpr std::uint32_t kCols = 10;

// mallinfo2 reports in size_t, so totals above 2 GB do not wrap as in the int fields of mallinfo.
std::size_t heap_in_use() { return mallinfo2().uordblks; }

void fill(CellStore& s) {
  for (std::uint32_t r = 0; r < kRows; ++r) {
    for (std::uint32_t c = 0; c < kCols; ++c) s.set(r, c, Cell(Value::number(r * 0.5 + c)));
  }
}

// Heap bytes per stored number cell, malloc's own bookkeeping included.
void BM_FillTenMillionNumbers(benchmark::State& state) {
  double per_cell = 0;
  for (auto _ : state) {
    // The first reading comes before the store exists and the second while it is still alive, so
    // the difference is what the store holds.
    const std::size_t before = heap_in_use();
    CellStore s;
    fill(s);
    const std::size_t after = heap_in_use();
    per_cell = static_cast<double>(after - before) / static_cast<double>(s.len());
    benchmark::DoNotOptimize(s.len());
  }
  state.counters["bytes_per_cell"] = per_cell;
  state.counters["cells"] = static_cast<double>(kRows) * kCols;
}
BENCHMARK(BM_FillTenMillionNumbers)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CopyAndChangeOneCell(benchmark::State& state) {
  // Filled outside the timed loop, so only the copy, the change and the comparison are measured.
  CellStore s;
  fill(s);
  for (auto _ : state) {
    CellStore copy = s;
    // The cell held 500000 * 0.5 + 3 = 250003, so writing -1 is a real difference for diff to
    // find.
    copy.set(500000, 3, Cell(Value::number(-1)));
    benchmark::DoNotOptimize(copy.diff(s).size());
  }
}
BENCHMARK(BM_CopyAndChangeOneCell)->Unit(benchmark::kMillisecond);

void BM_GetEveryCell(benchmark::State& state) {
  CellStore s;
  fill(s);
  for (auto _ : state) {
    double sum = 0;
    for (std::uint32_t r = 0; r < kRows; ++r) {
      // The result of get is used unchecked, which relies on fill having set every cell in these
      // ranges.
      for (std::uint32_t c = 0; c < kCols; ++c) sum += s.get(r, c)->value.as_number();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_GetEveryCell)->Unit(benchmark::kMillisecond);

void BM_InsertRowNearTop(benchmark::State& state) {
  CellStore s;
  fill(s);
  for (auto _ : state) {
    // The second shift undoes the first, so each pass starts with the rows in the same places.
    s.shift_rows(10, 1);
    s.shift_rows(11, -1);
  }
}
BENCHMARK(BM_InsertRowNearTop)->Unit(benchmark::kMillisecond);

void BM_InsertRowInSharedCopyNearBottom(benchmark::State& state) {
  CellStore s;
  fill(s);
  for (auto _ : state) {
    // A fresh copy for each pass keeps the insertions from piling up in s.
    CellStore copy = s;
    copy.shift_rows(kRows - 100, 1);
    benchmark::DoNotOptimize(copy.len());
  }
}
BENCHMARK(BM_InsertRowInSharedCopyNearBottom)->Unit(benchmark::kMillisecond);

}  // namespace
