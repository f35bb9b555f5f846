// The pivot writer on a source of 1,000,000 rows by 10 columns (the header row and 999,999 data
// rows: the largest source a cache is built for), beside the sheet writer on the same cells,
// which it should not be slower than. Columns alternate numbers and texts of 3 to 8 letters
// drawn from 20,000; the table shows the first text column on rows and sums the first number
// column, so five text fields get shared items and the cache has no records (10,000,000 values).
// Measured (median of 3, RelWithDebInfo, load about 13 on 15 cores): pivot writer 1.80 s, sheet
// writer 2.44 s; with a node-based map for the item keys the pivot writer took 3.1 s.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "cellwright_xlsx/pivot.h"
#include "cellwright_xlsx/sheet_write.h"
#include "cellwright_xlsx/write.h"

namespace {

using namespace cellwright_model;
using cellwright_core::value::Value;

const workbook::Workbook& source() {
  static const workbook::Workbook wb = [] {
    std::mt19937 rng(42);
    std::vector<std::string> words;
    for (int i = 0; i < 20000; ++i) {
      std::string w;
      const int len = 3 + static_cast<int>(rng() % 6);
      for (int k = 0; k < len; ++k) w.push_back(static_cast<char>('a' + rng() % 26));
      words.push_back(w);
    }
    workbook::Workbook b;
    auto& s = *b.sheets[0];
    for (std::uint32_t c = 0; c < 10; ++c)
      s.cells.set(0, c, cell::Cell(Value::text("F" + std::to_string(c))));
    for (std::uint32_t r = 1; r < 1000000; ++r)
      for (std::uint32_t c = 0; c < 10; ++c) {
        if (c % 2)
          s.cells.set(r, c, cell::Cell(Value::number(static_cast<int>(rng() % 1000000) / 100.0)));
        else
          s.cells.set(r, c, cell::Cell(Value::text(words[rng() % words.size()])));
      }
    features::PivotTable t;
    t.source = "Sheet1!$A$1:$J$1000000";
    t.anchor = cellwright_core::addr::CellRef(0, 12);
    t.rows = {{"F0", features::PivotSort::Asc, features::PivotDateGroup::None, {}}};
    t.values = {{"F1", features::PivotFunc::Sum, "", features::PivotShowAs::Normal, std::nullopt}};
    s.pivots.push_back(t);
    return b;
  }();
  return wb;
}

void BM_PivotWriter(benchmark::State& state) {
  const auto& wb = source();
  std::size_t bytes = 0;
  for (auto _ : state) {
    cellwright_xlsx::write::Out out;
    cellwright_xlsx::write::Rels rels, wb_rels;
    cellwright_xlsx::pivot::PivotWriter w;
    w.add_sheet(wb, 0, out, rels);
    w.finish(wb, out, [](std::string_view) { return std::nullopt; });
    bytes = w.workbook_xml(wb_rels).size();
    for (const auto& [name, text] : out.parts) bytes += text.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["cells/s"] =
      benchmark::Counter(1e7, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["part_MiB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_PivotWriter)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SheetWriterSameCells(benchmark::State& state) {
  const auto& wb = source();
  for (auto _ : state) {
    cellwright_xlsx::write::Out out;
    auto s = cellwright_xlsx::sheet_write::write_sheet(wb, 0, true, out);
    benchmark::DoNotOptimize(s.text.data());
  }
  state.counters["cells/s"] =
      benchmark::Counter(1e7, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SheetWriterSameCells)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
