// The placement engine on a crowded chart of 200 labels: a dense grid of
// point labels with markers and line samples, and the same count of bar
// labels on their segments.
// The work runs on helper threads as well as the calling one: each figure is
// the wall clock's, with the whole process's CPU time beside it.
#include <benchmark/benchmark.h>

#include <vector>

#include "plv_pptx_engine/label_placement/placement.h"

namespace lp = plv_pptx_engine::label_placement;

namespace {

void PointLabels(benchmark::State& state) {
  std::vector<lp::Label> labels;
  std::vector<lp::Obstacle> obstacles;
  for (int i = 0; i < 200; ++i) {
    const double x = 60 + 36.0 * (i % 20);
    const double y = 60 + 48.0 * (i / 20);
    lp::Label l;
    l.anchor = {x, y};
    l.w = 34;
    l.h = 12;
    l.mark = plv_pptx_scene::Edges{x - 4, y - 4, x + 4, y + 4};
    l.shape = lp::MarkShape::round(4);
    l.own_obstacle = obstacles.size();
    l.slot = static_cast<std::size_t>(i % 20);
    obstacles.push_back({l.slot, *l.mark, 2});
    labels.push_back(l);
  }
  for (int k = 0; k < 400; ++k) {
    const double x = 60 + 1.8 * k;
    obstacles.push_back({static_cast<std::size_t>(k / 20), {x - 1, 300 - 1, x + 1, 300 + 1}, 3});
  }
  const lp::Preset preset = lp::Preset::scatter();
  for (auto _ : state) {
    benchmark::DoNotOptimize(lp::layout_labels(labels, obstacles, {0, 0, 800, 600}, preset));
  }
}
BENCHMARK(PointLabels)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BarLabels(benchmark::State& state) {
  std::vector<lp::Label> labels;
  std::vector<lp::Obstacle> obstacles;
  for (int c = 0; c < 40; ++c) {
    for (int s = 0; s < 5; ++s) {
      const plv_pptx_scene::Edges seg{20.0 + 19.0 * c, 500.0 - 60.0 * (s + 1), 34.0 + 19.0 * c,
                                      500.0 - 60.0 * s};
      lp::Label l;
      l.anchor = {(seg.left + seg.right) * 0.5, (seg.top + seg.bottom) * 0.5};
      l.w = 24;
      l.h = 12;
      l.mark = seg;
      l.own_obstacle = obstacles.size();
      l.slot = static_cast<std::size_t>(c);
      obstacles.push_back({l.slot, seg, 5});
      labels.push_back(l);
    }
  }
  const lp::Preset preset = lp::Preset::stacked_bar(false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(lp::layout_labels(labels, obstacles, {0, 0, 800, 600}, preset));
  }
}
BENCHMARK(BarLabels)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
