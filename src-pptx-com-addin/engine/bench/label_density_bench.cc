// The measuring's densities of a clustered bar chart's totals crowded as the
// scale bench's widened sample crowds them: two totals a category, some
// 650 px for all of them, at heights that cycle through the sample's four
// rows of values (each raised by the category's remainder by seven). One
// thread, on each route of the exact densities: every pair's term worked out
// once for both labels, or once by each label of the pair; and the first
// placement order, which reads them, from the exact sums or from estimates
// with exact sums only where their bounds leave a comparison open.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "../src/label_placement/engine_detail.h"
#include "plv_pptx_engine/label_placement/placement.h"

namespace lp = plv_pptx_engine::label_placement;

namespace {

std::vector<lp::Label> crowded_totals(std::size_t categories) {
  const double values[2][4] = {{120, 85, 64, 22}, {134, 97, 61, 24}};
  const double step = 650.0 / static_cast<double>(categories);
  std::vector<lp::Label> labels;
  for (std::size_t c = 0; c < categories; ++c) {
    for (std::size_t s = 0; s < 2; ++s) {
      const double value = values[s][c % 4] + static_cast<double>(c % 7);
      lp::Label l;
      l.anchor = {80 + step * (static_cast<double>(c) + 0.25 + 0.5 * static_cast<double>(s)),
                  400 - 2.2 * value - 7};
      l.w = 20;
      l.h = 14;
      l.kind = 1;
      labels.push_back(l);
    }
  }
  return labels;
}

// A run's totals for its first argument, the preset and one thread.
struct Crowd {
  explicit Crowd(const benchmark::State& state)
      : labels(crowded_totals(static_cast<std::size_t>(state.range(0)))) {
    routes.threads = false;
  }
  std::vector<lp::Label> labels;
  lp::Preset preset = lp::Preset::clustered_bar();
  lp::detail::Routes routes;
};

void Densities(benchmark::State& state) {
  Crowd c(state);
  c.routes.paired = state.range(1) != 0;
  c.routes.estimated = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        lp::detail::densities(c.labels, {}, {0, 0, 800, 450}, c.preset, c.routes));
  }
}

BENCHMARK(Densities)
    ->ArgNames({"categories", "paired"})
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void PlacementOrder(benchmark::State& state) {
  Crowd c(state);
  c.routes.estimated = state.range(1) != 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        lp::detail::placement_order(c.labels, {}, {0, 0, 800, 450}, c.preset, c.routes, 0));
  }
}

BENCHMARK(PlacementOrder)
    ->ArgNames({"categories", "estimated"})
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
