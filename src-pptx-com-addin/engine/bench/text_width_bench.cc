// The width estimate runs for every label candidate of every solver pass.
#include <benchmark/benchmark.h>

#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/text/powerpoint.h"

namespace {

void BM_TextWidthArial(benchmark::State& state) {
  for (auto _ : state) {
    // DoNotOptimize keeps the compiler from dropping a call whose result nothing else reads.
    benchmark::DoNotOptimize(
        plv_pptx_engine::bar::text_width("Total revenue by region, FY2024", "Arial", 13.333));
  }
}
BENCHMARK(BM_TextWidthArial);

void BM_PowerPointWrap(benchmark::State& state) {
  // The wrapper asks this whether a piece of text fits a line of 120. Each question costs one
  // width estimate, so the wrapping figure includes those estimates as well as the search for
  // breaks.
  const auto fits = [](std::string_view s) -> plv_pptx_engine::text::powerpoint::FitResult {
    return plv_pptx_engine::bar::text_width(s, "Arial", 12) <= 120;
  };
  for (auto _ : state) {
    benchmark::DoNotOptimize(plv_pptx_engine::text::powerpoint::wrap_lines(
        "Quarterly revenue grew well-ahead of plan in every region except -5% in EMEA", fits));
  }
}
BENCHMARK(BM_PowerPointWrap);

}  // namespace
