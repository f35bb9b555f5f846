// The public layout entry per chart template: layout, seed scene and the
// final painted scene, and the scene's JSON text on top.
#include <string>
#include <variant>

#include <benchmark/benchmark.h>

#include "plv_pptx_engine/chart/chart.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/document/measurements.h"

namespace pe = plv_pptx_engine;

namespace {

// Built once and returned by reference, so repeated layouts do not pay for constructing the
// measurements again.
const pe::document::Measurements& measurements() {
  static const pe::document::Measurements m = pe::document::default_measurements();
  return m;
}

void scene_of_template(benchmark::State& state, std::string name, bool with_json) {
  const std::optional<plv_json::Value> doc = pe::document::document_for(name);
  if (!doc) {
    state.SkipWithError("no such template");
    return;
  }
  for (auto _ : state) {
    pe::chart::LayoutResult result = pe::chart::layout(*doc, measurements());
    if (with_json) {
      // The result holds either a scene or a failure. get_if gives null for a failure, so in that
      // case the JSON variant times the layout alone.
      if (const auto* scene = std::get_if<plv_pptx_scene::Scene>(&result)) {
        std::string text = plv_pptx_scene::to_json(*scene);
        benchmark::DoNotOptimize(text);
      }
    }
    benchmark::DoNotOptimize(result);
  }
}

// Each template is registered twice with the same layout work, so the gap between its two figures
// is the cost of writing the JSON text. Registration happens during static initialisation.
const int kRegistered = [] {
  for (const auto& name : pe::document::kTemplateNames) {
    const std::string n(name);
    benchmark::RegisterBenchmark(("chart_layout/" + n).c_str(), scene_of_template, n, false);
    benchmark::RegisterBenchmark(("chart_layout_to_json/" + n).c_str(), scene_of_template, n,
                                 true);
  }
  return 0;
}();

}  // namespace
