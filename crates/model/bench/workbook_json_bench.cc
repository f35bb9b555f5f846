// Saving and opening a native JSON workbook of 1,000,000 cells (100,000 rows of ten cells:
// numbers, texts and booleans, with a few styles). The saved text is also written to
// $TMPDIR/cw_bench_1m.json so that other JSON readers can be timed on the same file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <variant>

#include "cellwright_model/workbook.h"

namespace {

using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::workbook::Workbook;

constexpr std::uint32_t kRows = 100000;
constexpr std::uint32_t kCols = 10;

Workbook million_cells() {
  Workbook wb;
  auto& s = *wb.sheet_mut(0);
  for (std::uint32_t r = 0; r < kRows; ++r) {
    for (std::uint32_t c = 0; c < kCols; ++c) {
      Value v;
      if (c == 0) {
        v = Value::text("item " + std::to_string(r));
      } else if (c == 9) {
        v = Value::boolean(r % 2 == 0);
      } else {
        v = Value::number(r * 0.25 + c);
      }
      s.cells.set(r, c, Cell(std::move(v), {}, c % 3));
    }
  }
  return wb;
}

const Workbook& workbook() {
  static const Workbook wb = million_cells();
  return wb;
}

const std::string& saved() {
  static const std::string text = [] {
    std::string t = workbook().serialize();
    const char* dir = std::getenv("TMPDIR");
    std::ofstream(std::string(dir && *dir ? dir : "/tmp") + "/cw_bench_1m.json", std::ios::binary)
        << t;
    return t;
  }();
  return text;
}

void BM_SaveMillionCells(benchmark::State& state) {
  const Workbook& wb = workbook();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = wb.serialize();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_SaveMillionCells)->Unit(benchmark::kMillisecond);

void BM_OpenMillionCells(benchmark::State& state) {
  const std::string& text = saved();
  for (auto _ : state) {
    auto wb = Workbook::deserialize(text);
    if (!std::holds_alternative<Workbook>(wb))
      state.SkipWithError("the saved workbook did not read");
    benchmark::DoNotOptimize(wb);
  }
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_OpenMillionCells)->Unit(benchmark::kMillisecond);

}  // namespace
