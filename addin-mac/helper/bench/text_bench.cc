// One keystroke of in-place text editing with the live text measurer: the
// tick of a title whose typing has paused (which re-lays the chart out), and
// the re-layout alone. A keystroke should cost well under a frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "examples_dir.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/coretext.h"
#include "plv_pptx_mac_helper/text_live.h"

namespace {

namespace h = plv_pptx_mac_helper;

struct Held {
  h::coretext::CoreText measurer;
  h::chart::Cx cx{plv_pptx_engine::document::default_measurements(), &measurer};
  h::chart::Chart chart;
  Held() {
    std::ifstream in(plv_bench::examples_dir() / "clustered-bar-headcount.json");
    std::stringstream text;
    text << in.rdbuf();
    auto made = h::chart::Chart::load(text.str(), cx, 0, 0);
    chart = std::get<h::chart::Chart>(std::move(made));
    std::string out;
    chart.write_shapes(out, true, std::nullopt, cx);
  }
};

Held& held() {
  static Held* h = new Held();
  return *h;
}

// Each keystroke alternates the title between one and two lines, so every
// re-layout moves the plot.
std::string typed(std::int64_t i) {
  return i % 2 ? "Headcount by department" : "Headcount\nby department";
}

void BM_RelayoutEditing(benchmark::State& state) {
  Held& h = held();
  std::optional<plv_pptx_scene::Rect> last = h.chart.laid_box("title", typed(1), {}, h.cx);
  std::int64_t i = 0;
  for (auto _ : state) {
    std::string out;
    if (!h.chart.relayout_editing("title", typed(i++), {}, last, h.cx, out).ok())
      state.SkipWithError("relayout");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_RelayoutEditing)->Unit(benchmark::kMillisecond);

void BM_TickPerKeystroke(benchmark::State& state) {
  Held& h = held();
  h::text_live::reset();
  h::text_live::Numbers n;
  n.width = 400;
  n.height = 20;
  auto now = h::text_live::Clock::time_point{};
  std::int64_t i = 0;
  for (auto _ : state) {
    // A key, then the same text past the pause: two ticks, one re-layout.
    std::string out;
    const std::string text = typed(i++);
    now += std::chrono::milliseconds(200);
    (void)h::text_live::tick(h.chart, "bench", "title", n, text, {}, now, h.cx, out);
    now += std::chrono::milliseconds(200);
    (void)h::text_live::tick(h.chart, "bench", "title", n, text, {}, now, h.cx, out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_TickPerKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
