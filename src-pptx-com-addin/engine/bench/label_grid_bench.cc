// The placement grid's searches on a crowded layout, as a bar chart of
// thousands of categories crowds its totals: labels of neighbouring
// indices side by side along a narrow plot, at heights of their own, so
// that cells hold hundreds of boxes. Each route by its lanes (1, 4, 8).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <utility>
#include <vector>

#include "../src/label_placement/grid.h"

namespace lp = plv_pptx_engine::label_placement;
using plv_pptx_scene::Edges;

namespace {

struct Crowd {
  Edges bounds{0, 0, 960, 540};
  std::vector<Edges> boxes;
};

Crowd crowd(std::size_t n) {
  Crowd c;
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> height(60, 480);
  for (std::size_t j = 0; j < n; ++j) {
    const double x = 20 + 900.0 * static_cast<double>(j) / static_cast<double>(n);
    const double y = height(rng);
    c.boxes.push_back({x - 18, y - 9, x + 18, y + 7});
  }
  return c;
}

lp::GridLanes lanes_of(const benchmark::State& state) {
  return static_cast<lp::GridLanes>(state.range(1));
}

// A grid on the benchmark's route holding every box of `c`.
lp::LabelGrid placed(const Crowd& c, const benchmark::State& state) {
  lp::LabelGrid grid(c.boxes.size(), c.bounds, lanes_of(state));
  for (std::size_t j = 0; j < c.boxes.size(); ++j) grid.place(j, c.boxes[j], false);
  return grid;
}

// Every label's own box asked of the grid, as a pick asks for a candidate.
void GridOverlapping(benchmark::State& state) {
  const Crowd c = crowd(static_cast<std::size_t>(state.range(0)));
  lp::LabelGrid grid = placed(c, state);
  std::vector<std::pair<std::size_t, double>> out;
  std::vector<std::size_t> runs;
  std::size_t found = 0;
  for (auto _ : state) {
    for (std::size_t j = 0; j < c.boxes.size(); ++j) {
      grid.overlapping_into(c.boxes[j], j, out, runs);
      found += out.size();
    }
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.boxes.size()));
}

// The union of a pick's candidates around each label, with the boxes.
void GridNearBoxes(benchmark::State& state) {
  const Crowd c = crowd(static_cast<std::size_t>(state.range(0)));
  lp::LabelGrid grid = placed(c, state);
  std::vector<std::pair<std::size_t, Edges>> out;
  std::vector<std::size_t> runs;
  std::size_t found = 0;
  for (auto _ : state) {
    for (std::size_t j = 0; j < c.boxes.size(); ++j) {
      const Edges& b = c.boxes[j];
      grid.overlapping_boxes({b.left - 30, b.top - 20, b.right + 30, b.bottom + 20}, j, out, runs);
      found += out.size();
    }
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.boxes.size()));
}

// Blocks of labels staged and settled, as the choices place them.
void GridStageSettle(benchmark::State& state) {
  const Crowd c = crowd(static_cast<std::size_t>(state.range(0)));
  const Crowd moved = crowd(static_cast<std::size_t>(state.range(0)) + 1);
  lp::LabelGrid grid = placed(c, state);
  bool there = false;
  for (auto _ : state) {
    const Crowd& from = there ? moved : c;
    const Crowd& to = there ? c : moved;
    for (std::size_t j = 0; j < c.boxes.size(); ++j) {
      grid.stage(j, to.boxes[j], from.boxes[j]);
      if (j % 128 == 127) grid.settle();
    }
    grid.settle();
    there = !there;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.boxes.size()));
}

void routes(benchmark::internal::Benchmark* b) {
  for (const long n : {2000, 20000}) {
    for (const long lanes : {1, 4, 8}) b->Args({n, lanes});
  }
}

BENCHMARK(GridOverlapping)->Apply(routes)->Unit(benchmark::kMillisecond);
BENCHMARK(GridNearBoxes)->Apply(routes)->Unit(benchmark::kMillisecond);
BENCHMARK(GridStageSettle)->Apply(routes)->Unit(benchmark::kMillisecond);

}  // namespace
