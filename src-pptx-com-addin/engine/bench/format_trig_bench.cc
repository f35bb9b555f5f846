// Label formatting and the JavaScript-exact sine run for every label and
// every candidate label position of a layout.
#include <benchmark/benchmark.h>

#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/js_math/js_math.h"

using namespace plv_pptx_engine;

static void BM_FormatNumberCustom(benchmark::State& state) {
  const plv_json::Value format = {
      {"mode", "custom"}, {"customFormat", {{"decimalPlaces", 2}, {"scaleDown", 3}, {"postfix", "k"}}}};
  double v = 1234567.891;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bar::format_number(format, v));
    v += 0.37;
  }
}
BENCHMARK(BM_FormatNumberCustom);

static void BM_JsToFixedTiny(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(bar::js_to_fixed(2, 1e-300));
}
BENCHMARK(BM_JsToFixedTiny);

static void BM_JsSin(benchmark::State& state) {
  double x = 0.1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(js_math::sin(x));
    x += 0.7;
    if (x > 1e6) x = 0.1;
  }
}
BENCHMARK(BM_JsSin);
