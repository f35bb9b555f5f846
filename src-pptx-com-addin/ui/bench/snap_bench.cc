// Snapping on one pointer event of a move and of a corner resize among the
// charts of a crowded slide.
#include <benchmark/benchmark.h>

#include <vector>

#include "plv_pptx_ui/overlay/resize.h"
#include "plv_pptx_ui/overlay/snap.h"

namespace {

namespace sn = plv_pptx_ui::overlay_snap;

// Ten charts to a row, with gaps of 14 across and 30 down. With 50 charts the last starts at 866,
// 420 and ends at 946, 490.
std::vector<sn::Rect> grid_of_charts(int count) {
  std::vector<sn::Rect> rects;
  for (int i = 0; i < count; ++i) {
    rects.push_back({20.0 + (i % 10) * 94, 20.0 + (i / 10) * 100, 80, 70});
  }
  return rects;
}

void BM_SnapMove(benchmark::State& state) {
  const auto rects = grid_of_charts(static_cast<int>(state.range(0)));
  const sn::SnapParams p{10.0, 7, 960, 540, true};
  double x = 0;
  for (auto _ : state) {
    // Sweeps the chart across the grid in steps of 3.7 and returns to 0 once past 900, so the
    // distances to the other charts keep changing.
    x = x > 900 ? 0 : x + 3.7;
    benchmark::DoNotOptimize(sn::snap_move({x, 233, 80, 70}, p, rects, true, true));
  }
}
BENCHMARK(BM_SnapMove)->Arg(50);

void BM_SnapResize(benchmark::State& state) {
  const auto rects = grid_of_charts(static_cast<int>(state.range(0)));
  const sn::SnapParams p{10.0, 7, 960, 540, true};
  const sn::Rect start{100, 233, 80, 70};
  double w = 80;
  for (auto _ : state) {
    w = w > 800 ? 80 : w + 3.7;
    // The top left corner stays put, as fits a drag of the bottom right one, and the height keeps
    // the starting 80 to 70 ratio: a width of 160 gives 140.
    const sn::Rect proposed{100, 233, w, 70 * w / 80};
    benchmark::DoNotOptimize(
        sn::snap_resize(start, sn::Corner::BottomRight, true, false, proposed, p, rects));
  }
}
BENCHMARK(BM_SnapResize)->Arg(50);

}  // namespace
