// Per-layout drag setups and one region drag move on the annotated sample,
// and the setups over every sample. Run by hand from the ui folder (it reads
// ../../examples).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plv_json/json.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/shaded_regions/geometry.h"
#include "plv_pptx_ui/overlay/break.h"
#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/overlay/region.h"
#include "plv_pptx_ui/overlay/spacing.h"
#include "plv_pptx_ui/platform.h"

namespace {

namespace ui = plv_pptx_ui;

// The path is relative to the working directory, two levels up from where the program is started.
// A file that cannot be opened leaves the stream empty, so must_parse is then handed an empty
// string.
plv_json::Value annotated() {
  std::ifstream in("../../examples/clustered-bar-annotated.json");
  std::stringstream text;
  text << in.rdbuf();
  return plv_json::must_parse(text.str());
}

// The fields are initialised in declaration order, and both the solved layout and the placed
// elements are computed from the document, so it has to stay first. Giving a value for the
// document alone, as every_sample does, still derives the other two from that value.
struct Laid {
  plv_json::Value document = annotated();
  // Needs a document that can be solved, as the result is dereferenced at once. The next field has
  // a like condition: std::get throws std::bad_variant_access if the layout did not give a Scene.
  plv_pptx_engine::seed::Laid laid = *ui::platform::solved(document);
  std::vector<ui::overlay_geom::Placed> placed = ui::overlay_geom::place(
      std::get<plv_pptx_scene::Scene>(ui::platform::layout(document)), 0, 0);
};

// Built on the first call and kept for the whole run. The benchmarks call it before their loops,
// so reading, parsing and laying out stay out of the timings.
const Laid& sample() {
  static const Laid l;
  return l;
}

void BM_SpacingSetups(benchmark::State& state) {
  const auto& s = sample();
  for (auto _ : state)
    benchmark::DoNotOptimize(ui::overlay_spacing::spacing_setups(s.document, s.laid));
}
BENCHMARK(BM_SpacingSetups);

void BM_BreakSetup(benchmark::State& state) {
  const auto& s = sample();
  for (auto _ : state) benchmark::DoNotOptimize(ui::overlay_break::setup(s.laid, s.placed, 0, 0));
}
BENCHMARK(BM_BreakSetup);

// Every sample laid out once; the setups are what each layout asks for.
const std::vector<Laid>& every_sample() {
  static const std::vector<Laid> all = [] {
    std::vector<Laid> out;
    for (const auto& entry : std::filesystem::directory_iterator("../../examples")) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      Laid l{plv_json::must_parse(text.str())};
      out.push_back(std::move(l));
    }
    return out;
  }();
  return all;
}

void BM_SetupsEverySample(benchmark::State& state) {
  const auto& all = every_sample();
  // One iteration is a pass over all the samples, so the reported time grows with the number of
  // files in the folder. The samples counter set after the loop is the number to divide by.
  for (auto _ : state) {
    for (const auto& s : all) {
      benchmark::DoNotOptimize(ui::overlay_spacing::spacing_setups(s.document, s.laid));
      benchmark::DoNotOptimize(ui::overlay_break::setup(s.laid, s.placed, 0, 0));
    }
  }
  state.counters["samples"] = static_cast<double>(all.size());
}
BENCHMARK(BM_SetupsEverySample);

void BM_RegionBodyMove(benchmark::State& state) {
  const auto& s = sample();
  const auto axes = *plv_pptx_engine::shaded_regions::RegionAxes::of(s.laid);
  // The region id must exist in the sample, since the result is dereferenced. The drag starts at x
  // 300, which is also where the loop's pointer starts.
  auto drag = *ui::overlay_region::RegionDrag::make(s.document, "r1", 4, axes, 300, 200);
  double x = 300;
  for (auto _ : state) {
    // Gives each move a new position: 307, 314 and so on up to 601, then back to 100 and up again
    // in steps of 7.
    x = x > 600 ? 100 : x + 7;
    benchmark::DoNotOptimize(drag.on_move(false, x, 200));
  }
}
BENCHMARK(BM_RegionBodyMove);

}  // namespace
