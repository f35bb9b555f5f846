// Formats are parsed once and rendered many times; these measure both halves
// and the per-thread cache that the TEXT function goes through.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cellwright_numfmt/number_format.h"
#include "cellwright_numfmt/parse_cache.h"

namespace {

const std::vector<std::string>& codes() {
  static const std::vector<std::string> c = {
      "#,##0.00;[Red]-#,##0.00",
      "yyyy-mm-dd h:mm:ss",
      "0.00E+00",
      "# ?\?/??",
      "_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"?\?_);_(@_)",
      "General",
      "0%",
      "[h]:mm:ss"};
  return c;
}

void BM_Parse(benchmark::State& state) {
  const std::string& code = codes()[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) benchmark::DoNotOptimize(cellwright_numfmt::NumberFormat::parse(code));
}
BENCHMARK(BM_Parse)->DenseRange(0, 7);

// Parsing happens before the loop, so only rendering is timed.
void BM_Render(benchmark::State& state) {
  const auto f =
      cellwright_numfmt::NumberFormat::parse(codes()[static_cast<std::size_t>(state.range(0))]);
  double x = 1234.5678;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.format_number(false, x));
    // Shifts the value on each pass, so the renderer does not see one constant number.
    x += 0.37;
  }
}
BENCHMARK(BM_Render)->DenseRange(0, 7);

void BM_CacheGet(benchmark::State& state) {
  // Asks for the same short code each time, so after the first call this measures finding a cached
  // format.
  for (auto _ : state) benchmark::DoNotOptimize(cellwright_numfmt::parse_cache::get("#,##0.00"));
}
BENCHMARK(BM_CacheGet);

}  // namespace
