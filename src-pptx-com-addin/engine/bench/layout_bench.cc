// One layout run (and its seed scene) per chart template with the default
// measurements.
#include <string>

#include <benchmark/benchmark.h>

#include "plv_json/json.h"
#include "plv_pptx_engine/chart/seed_scene.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_engine/seed/lay_out.h"

namespace pe = plv_pptx_engine;

namespace {

// The function-local static is built on the first call and shared by every benchmark here. Both
// layout functions call it before their timed loop, so building the measurements is not counted in
// the figures.
const pe::document::Measurements& measurements() {
  static const pe::document::Measurements m = pe::document::default_measurements();
  return m;
}

// Times the layout alone, or with with_scene the layout followed by its seed scene. The document
// is read once before the loop, so the figures leave out finding the template.
void lay_out_template(benchmark::State& state, std::string name, bool with_scene) {
  const std::optional<plv_json::Value> doc = pe::document::document_for(name);
  if (!doc) {
    // SkipWithError marks the run as failed, and the return keeps the empty optional from being
    // dereferenced below.
    state.SkipWithError("no such template");
    return;
  }
  const auto& m = measurements();
  for (auto _ : state) {
    auto laid = pe::seed::lay_out(*doc, m.layout, true, &m.samples, m.metrics, nullptr,
                                  pe::seed::default_options());
    // The seed scene needs a finished layout, so a refused one adds only the layout attempt to the
    // time.
    if (with_scene && laid) {
      auto scene = pe::seed::scene_of("bench", *doc, *laid, &m.metrics, nullptr);
      benchmark::DoNotOptimize(scene);
    }
    benchmark::DoNotOptimize(laid);
  }
}

// A template's chart with many categories of two series, as a pasted column of a year's
// daily figures gives: the layout must stay interactive at the category bound.
void lay_out_many_categories(benchmark::State& state, std::string name) {
  std::optional<plv_json::Value> doc = pe::document::document_for(name);
  if (!doc) {
    state.SkipWithError("no such template");
    return;
  }
  const auto categories = static_cast<std::size_t>(state.range(0));
  // The grid is built as JSON text, with an empty corner cell ahead of the category names. Two
  // categories would give [["","c0","c1"],["s0",1,8],["s1",2,9]]; the last bracket is added where
  // the text is parsed.
  std::string grid = R"([["")";
  for (std::size_t c = 0; c < categories; ++c) grid += ",\"c" + std::to_string(c) + "\"";
  grid += "]";
  for (int s = 0; s < 2; ++s) {
    grid += ",[\"s" + std::to_string(s) + "\"";
    // The values stay within 1 to 13, so no cell is zero or negative, and they repeat every 13
    // categories.
    for (std::size_t c = 0; c < categories; ++c) grid += "," + std::to_string(1 + (c * 7 + s) % 13);
    grid += "]";
  }
  (*doc)["seriesData"] = plv_json::must_parse(grid + "]");
  const auto& m = measurements();
  for (auto _ : state) {
    auto laid = pe::seed::lay_out(*doc, m.layout, true, &m.samples, m.metrics, nullptr,
                                  pe::seed::default_options());
    benchmark::DoNotOptimize(laid);
  }
}

// The lambda runs during static initialisation, which registers the benchmarks before main starts;
// the returned zero only gives the constant a value.
const int kRegistered = [] {
  for (const char* name : {"stackedArea", "stackedBar", "line"})
    benchmark::RegisterBenchmark((std::string("lay_out_many_categories/") + name).c_str(),
                                 lay_out_many_categories, std::string(name))
        ->Arg(1000)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond);
  for (const auto& name : pe::document::kTemplateNames) {
    // An owned copy of the name goes into each registration, because the benchmark runs long after
    // this loop has ended.
    const std::string n(name);
    benchmark::RegisterBenchmark(("lay_out/" + n).c_str(), lay_out_template, n, false);
    benchmark::RegisterBenchmark(("lay_out_and_seed_scene/" + n).c_str(), lay_out_template, n,
                                 true);
  }
  return 0;
}();

}  // namespace
