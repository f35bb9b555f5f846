// Frames of the page layout view: a zoom at which more than 96 pages are on screen (the pages
// past the 96th are drawn blank), and a margin drag whose preview grid is laid out again each
// frame because the dragged value changes every frame.

#include <benchmark/benchmark.h>

#include <memory>

#include "cellwright_model/sheet.h"
#include "cellwright_ui/app.h"

namespace {

using namespace cellwright_ui;

// Runs an app and its context without a real window, one frame per call. The clock lambdas capture
// this, so a Window must stay where it was constructed.
struct Window {
  SheetApp app{std::make_unique<cellwright_engine::Session>(), {}};
  tk::Context ctx;
  double clock = 1'000'000;

  explicit Window(std::uint16_t zoom) {
    app.session().new_workbook();
    auto* doc = app.active_doc();
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
    auto sheet = std::make_shared<cellwright_model::sheet::Sheet>(*wb->sheets[0]);
    using cellwright_core::value::Value;
    // Every third column gets numbers: 600 rows by 40 columns, 24,000 cells. Row 2, column 3 holds
    // 2 * 3.5 + 3 = 10.
    for (std::uint32_t r = 0; r < 600; ++r)
      for (std::uint32_t c = 0; c < 120; c += 3) sheet->set_value(r, c, Value::number(r * 3.5 + c));
    sheet->view = cellwright_model::sheet::SheetViewMode::PageLayout;
    sheet->zoom = zoom;
    wb->sheets[0] = sheet;
    doc->workbook = wb;
    app.clock = [this] { return clock; };
    ctx.set_clock([this] { return clock; });
    // The benchmarks read app.paper right after construction, so it has to be filled by these
    // untimed frames.
    for (int i = 0; i < 4; ++i) frame();
  }
  void frame(std::vector<tk::Event> events = {}) {
    // The hook has to see the events before std::move gives the vector away.
    app.raw_input_hook(events);
    ctx.begin_frame({1280, 800}, std::move(events));
    app.logic(ctx);
    app.ui(ctx);
    ctx.end_frame();
    clock += 16;
  }
};

void BM_PageLayoutFrameManyPages(benchmark::State& state) {
  Window w(10);
  if (w.app.paper.visible.size() < 96) {
    state.SkipWithError("fewer than 96 pages on screen");
    return;
  }
  for (auto _ : state) w.frame();
  state.counters["pages"] = static_cast<double>(w.app.paper.visible.size());
}
BENCHMARK(BM_PageLayoutFrameManyPages)->Unit(benchmark::kMillisecond);

void BM_MarginDragFrame(benchmark::State& state) {
  Window w(100);
  const auto& f = *w.app.paper.ruler_frame;
  const auto grid = w.app.paper.cache.grid;
  const auto& g = *grid;
  const float zoom = 0.8f, y = f.top + paper_view::kRuler / 2;
  // With a gap of 20 and a margin of 70, the marker would sit 90 * 0.8 = 72 past the left edge
  // plus kRuler.
  const float marker =
      f.left + paper_view::kRuler + static_cast<float>(g.gap + g.margins[0]) * zoom;
  w.frame({tk::Event::moved({marker, y})});
  w.frame({tk::Event::press({marker, y})});
  w.frame({tk::Event::moved({marker + 10, y})});
  if (!w.app.paper.drag) {
    state.SkipWithError("the drag did not start");
    return;
  }
  float dx = 10;
  for (auto _ : state) {
    // Offsets run 13, 16 and so on up to 82, then restart at 10, so no two consecutive frames
    // share one.
    dx = dx > 80 ? 10 : dx + 3;
    w.frame({tk::Event::moved({marker + dx, y})});
  }
  // The loop sends no release, so a missing drag or preview means the frames timed were not all
  // drag frames.
  if (!w.app.paper.drag || !w.app.paper.drag->preview) state.SkipWithError("the drag ended");
}
BENCHMARK(BM_MarginDragFrame)->Unit(benchmark::kMillisecond);

}  // namespace
