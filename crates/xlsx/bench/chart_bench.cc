// The numeric data element of a chart series over 100,000 cells (the most a cache holds),
// reference parsing, used-range cut and number text included; the aim is below 10 ms, since
// every chart of a sheet writes its caches on each save.

#include <benchmark/benchmark.h>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_xlsx/chart.h"

namespace {

const cellwright_model::workbook::Workbook& cells() {
  static const cellwright_model::workbook::Workbook wb = [] {
    cellwright_formula::install_model_syntax();
    cellwright_model::workbook::Workbook b;
    auto& s = *b.sheets[0];
    for (std::uint32_t r = 0; r < 100000; ++r)
      s.set_value(r, 0, cellwright_core::value::Value::number(r * 0.37 + (r % 7) * 1000.5));
    return b;
  }();
  return wb;
}

void BM_NumData100k(benchmark::State& state) {
  const auto& wb = cells();
  for (auto _ : state) {
    std::string s = cellwright_xlsx::chart::num_data("val", "Sheet1!$A$1:$A$100000", wb, 0);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_NumData100k)->Unit(benchmark::kMillisecond);

}  // namespace
