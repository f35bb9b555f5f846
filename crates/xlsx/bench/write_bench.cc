// write_xlsx of 1,000,000 constants (A1:J100000: 55 % numbers, 45 % texts of 3 to 8 letters
// drawn from 20,000, as the reading benchmark has them) and of 100,000 formulas that go
// through the array-formula scan; and the two halves of a save on their own: building the
// worksheet text and deflating it. Reports cells a second and the peak resident size.
// The work runs on helper threads as well as the calling one: each figure is
// the wall clock's, with the whole process's CPU time beside it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_xlsx/package.h"
#include "cellwright_xlsx/sheet_write.h"
#include "cellwright_xlsx/write.h"

namespace {

using namespace cellwright_model;
using cellwright_core::value::Value;

double peak_mib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

const workbook::Workbook& constants() {
  static const workbook::Workbook wb = [] {
    std::mt19937 rng(42);
    std::vector<std::string> words;
    for (int i = 0; i < 20000; ++i) {
      std::string w;
      int len = 3 + static_cast<int>(rng() % 6);
      for (int k = 0; k < len; ++k) w.push_back(static_cast<char>('a' + rng() % 26));
      words.push_back(w);
    }
    workbook::Workbook b;
    auto& s = *b.sheets[0];
    for (std::uint32_t r = 0; r < 100000; ++r)
      for (std::uint32_t c = 0; c < 10; ++c) {
        if (rng() % 100 < 55)
          s.cells.set(r, c, cell::Cell(Value::number(static_cast<int>(rng() % 1000000) / 100.0)));
        else
          s.cells.set(r, c, cell::Cell(Value::text(words[rng() % words.size()])));
      }
    return b;
  }();
  return wb;
}

const workbook::Workbook& formulas() {
  static const workbook::Workbook wb = [] {
    cellwright_formula::install_model_syntax();
    workbook::Workbook b;
    auto& s = *b.sheets[0];
    const char* shapes[] = {"SUM(A1:A10)", "A1*2+B1", "INDEX(A1:C10,3,2)", "IF(A1>0,B1,C1)",
                            "SUMPRODUCT(A1:A10*B1:B10)", "XLOOKUP(A1,B1:B9,C1:C9)"};
    for (std::uint32_t r = 0; r < 100000; ++r) {
      s.cells.set(r, 0, cell::Cell(Value::number(r)));
      auto f = cell::FormulaRef::make(cell::Formula::create(shapes[r % 6]));
      s.cells.set(r, 1, cell::Cell(Value::number(r * 2.0), f));
    }
    return b;
  }();
  return wb;
}

void BM_WriteConstants(benchmark::State& state) {
  const auto& wb = constants();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto r = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
    bytes = r->size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["cells/s"] = benchmark::Counter(1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["zip_MiB"] = static_cast<double>(bytes) / (1 << 20);
  state.counters["peak_MiB"] = peak_mib();
  // The package, for timing another program's save of the same workbook by hand.
  if (const char* out = std::getenv("XLSXW_SAVE")) {
    auto r = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(r->data()),
                                               static_cast<std::streamsize>(r->size()));
  }
}
BENCHMARK(BM_WriteConstants)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SheetTextConstants(benchmark::State& state) {
  const auto& wb = constants();
  for (auto _ : state) {
    cellwright_xlsx::write::Out out;
    auto s = cellwright_xlsx::sheet_write::write_sheet(wb, 0, true, out);
    benchmark::DoNotOptimize(s.text.data());
  }
  state.counters["cells/s"] = benchmark::Counter(1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SheetTextConstants)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DeflateSheetText(benchmark::State& state) {
  const auto& wb = constants();
  cellwright_xlsx::write::Out out;
  std::string text = cellwright_xlsx::sheet_write::write_sheet(wb, 0, true, out).text;
  for (auto _ : state) {
    cellwright_xlsx::package::ZipOut z;
    auto st = z.add("xl/worksheets/sheet1.xml", text);
    benchmark::DoNotOptimize(st);
  }
  state.counters["text_MiB"] = static_cast<double>(text.size()) / (1 << 20);
}
BENCHMARK(BM_DeflateSheetText)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WriteFormulas(benchmark::State& state) {
  const auto& wb = formulas();
  for (auto _ : state) {
    auto r = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
    benchmark::DoNotOptimize(r->size());
  }
  state.counters["formulas/s"] = benchmark::Counter(1e5, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MiB"] = peak_mib();
}
BENCHMARK(BM_WriteFormulas)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
