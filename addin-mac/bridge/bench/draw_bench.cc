// The overlay's paint: 300 ops of the kinds a busy chart overlay sends,
// drawn on a 1920 × 1080 bitmap as each pointer move repaints it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "plvmac/draw.h"

namespace {

// `shift` moves every op by a fraction of a pixel, so none is the op of an
// earlier paint.
std::string ops_text(double shift = 0) {
  const char* blue = "0.000,0.388,1.000,1.000";
  const char* veil = "0.000,0.357,1.000,0.150";
  std::string out = "b\t0\t0\t1920\t1080\n";
  char buf[512];
  for (int i = 0; i < 300; ++i) {
    const double x = 40 + (i * 37) % 1800 + shift, y = 40 + (i * 53) % 1000 + shift;
    switch (i % 6) {
      case 0:
        std::snprintf(buf, sizeof buf, "o\trect\t%.4f\t%.4f\t%.4f\t%.4f\t%s\t1.5\t-\n", x, y, x + 60, y + 30, blue);
        break;
      case 1:
        std::snprintf(buf, sizeof buf, "o\tcircle\t%.4f\t%.4f\t4\t1.000,1.000,1.000,1.000\t%s\t1.5\n", x, y, blue);
        break;
      case 2:
        std::snprintf(buf, sizeof buf, "o\troundrect\t%.4f\t%.4f\t%.4f\t%.4f\t6\t%s\t%s/1\n", x, y, x + 80, y + 24, veil,
                      blue);
        break;
      case 3:
        std::snprintf(buf, sizeof buf, "o\tstroke\t0\t%s\t2\t-\t%.4f,%.4f %.4f,%.4f %.4f,%.4f\n", blue, x, y, x + 40,
                      y + 10, x + 80, y);
        break;
      case 4:
        std::snprintf(buf, sizeof buf, "o\tpill\t%.4f\t%.4f\t0.067,0.094,0.153,0.920\t1\tGap 50%%\n", x, y);
        break;
      default:
        std::snprintf(buf, sizeof buf, "o\ttext\t%.4f\t%.4f\t18\t11\t600\t0.000,0.000,0.000,1.000\t1\t0\tSegoe UI\tRevenue\n",
                      x, y);
    }
    out += buf;
  }
  return out;
}

void BM_DrawOps300(benchmark::State& state) {
  const std::string text = ops_text();
  std::vector<std::uint32_t> px(1920 * 1080);
  auto canvas = plvmac::bitmap_canvas(px.data(), 1920, 1080);
  long drawn = 0;
  for (auto _ : state) {
    canvas->clear();
    drawn = plvmac::draw_ops(*canvas, plvmac::ops_of(text));
    benchmark::DoNotOptimize(px.data());
  }
  state.counters["ops"] = static_cast<double>(drawn);
  // Where the time goes, per op kind (milliseconds per iteration).
  for (const auto& [kind, total] : plvmac::take_kind_ms())
    state.counters[kind + "_ms"] = total.first / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrawOps300)->Unit(benchmark::kMillisecond);

// The same ops where every paint moves them all by a sixteenth of a pixel:
// no op comes back as a kept piece (sixteen paints hold more ops than the
// canvas keeps), the worst case of a repaint.
void BM_DrawOps300AllMoved(benchmark::State& state) {
  std::vector<std::string> texts;
  for (int i = 0; i < 16; ++i) texts.push_back(ops_text(i / 16.0));
  std::vector<std::uint32_t> px(1920 * 1080);
  auto canvas = plvmac::bitmap_canvas(px.data(), 1920, 1080);
  std::size_t at = 0;
  for (auto _ : state) {
    canvas->clear();
    benchmark::DoNotOptimize(plvmac::draw_ops(*canvas, plvmac::ops_of(texts[at++ % texts.size()])));
    benchmark::DoNotOptimize(px.data());
  }
  (void)plvmac::take_kind_ms();
}
BENCHMARK(BM_DrawOps300AllMoved)->Unit(benchmark::kMillisecond);

}  // namespace
