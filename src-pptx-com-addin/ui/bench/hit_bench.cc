// Hit testing one pointer position over a crowded chart.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "plv_pptx_ui/overlay/geom/hit.h"

namespace {

namespace og = plv_pptx_ui::overlay_geom;

void BM_HitTest(benchmark::State& state) {
  std::vector<og::Placed> placed;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    og::Placed p;
    // The prefix follows the same test as the kind below, so id and kind agree: i = 151 gives
    // "segment-1-3".
    p.id = (i % 3 == 0 ? "dataLabel-" : "segment-") + std::to_string(i % 50) + "-" + std::to_string(i / 50);
    // A grid of 100 columns, 8 apart and 10 down. The 9 by 12 boxes are larger than the steps, so
    // neighbours overlap and one point can lie in several.
    p.bounds = {static_cast<double>(i % 100) * 8, static_cast<double>(i / 100) * 10, 9, 12};
    p.kind = i % 3 == 0 ? plv_pptx_scene::ElementKind::DataLabel : plv_pptx_scene::ElementKind::Segment;
    if (i % 7 == 0) p.hit_line = og::HitLine{{{p.bounds.x, p.bounds.y}, {p.bounds.x + 9, p.bounds.y + 12}}, 2};
    placed.push_back(std::move(p));
  }
  double x = 0;
  for (auto _ : state) {
    x = x > 800 ? 0 : x + 3.3;
    benchmark::DoNotOptimize(og::hit_test(placed, x, 250));
  }
}
BENCHMARK(BM_HitTest)->Arg(5000);

}  // namespace
