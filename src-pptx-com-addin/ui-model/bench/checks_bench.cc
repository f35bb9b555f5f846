/*
 * Times check_writes on one batch of 1000 writes that cycles through five setting paths, checked
 * for a bar chart on the Ui surface.
 */
#include <benchmark/benchmark.h>

#include "plv_pptx_ui_model/settings.h"

namespace {

using namespace plv_pptx_ui_model::settings;

void BM_CheckWrites1000(benchmark::State& state) {
  const char* paths[] = {"title.fontSize", "legend.colors.3", "axes.left.tickMarks.visible",
                         "axes.left.labels.numberFormat.customFormat.prefix", "chartType"};
  std::vector<Write> writes;
  for (int i = 0; i < 1000; ++i) {
    const char* p = paths[i % 5];
    // The same i % 5 picks path and value: 0 pairs title.fontSize with 12, 2 pairs the tick marks
    // with true, and 3 and 4 share "$".
    plv_json::Value v = i % 5 == 0   ? plv_json::Value(12)
                        : i % 5 == 1 ? plv_json::Value("#aabbcc")
                        : i % 5 == 2 ? plv_json::Value(true)
                                     : plv_json::Value("$");
    writes.push_back({p, v});
  }
  (void)Registry::embedded();
  for (auto _ : state)
    benchmark::DoNotOptimize(check_writes(writes, std::string("bar"), Surface::Ui));
}
BENCHMARK(BM_CheckWrites1000);

}  // namespace
