#include <benchmark/benchmark.h>

#include "plv_pptx_ui_model/menus/numfmt.h"
#include "plv_pptx_ui_model/settings.h"

namespace {

using plv_json::Value;
namespace numfmt = plv_pptx_ui_model::menus::numfmt;

// A toolbar preview formats one value per label; a chart of 50 series by 200
// categories shows 10000 of them.
void BM_FormatDataLabel(benchmark::State& state) {
  Value format = numfmt::default_format();
  format["decimalPlaces"] = 2;
  format["prefix"] = "$";
  format["scaleDown"] = 3;
  double x = 1234567.891;
  for (auto _ : state) {
    benchmark::DoNotOptimize(numfmt::format_data_label(format, x));
    x += 0.37;
  }
}
BENCHMARK(BM_FormatDataLabel);

void BM_TypedFormat(benchmark::State& state) {
  const Value base = numfmt::default_format();
  (void)plv_pptx_ui_model::settings::Registry::embedded();
  for (auto _ : state)
    benchmark::DoNotOptimize(numfmt::typed_format("1.234,56 \xE2\x82\xAC", base, 0, 1234.5));
}
BENCHMARK(BM_TypedFormat);

}  // namespace
