// The cost of the grid: the geometry of a view over a million rows of their own heights, a
// frame scrolled by the wheel over such a sheet, and a keystroke in a formula whose references
// are coloured.

#include <benchmark/benchmark.h>

#include <memory>

#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/grid.h"

namespace {

using namespace cellwright_ui;

std::shared_ptr<cellwright_model::sheet::Sheet> tall_sheet() {
  auto s = std::make_shared<cellwright_model::sheet::Sheet>("Sheet1");
  for (std::uint32_t r = 0; r < 1'000'000; ++r) s->rows[r].size = 12 + static_cast<float>(r % 5);
  for (std::uint32_t r = 0; r < 2000; ++r)
    for (std::uint32_t c = 0; c < 8; ++c)
      s->set_value(r * 400, c, cellwright_core::value::Value::number(r * 8.0 + c));
  return s;
}

struct Window {
  SheetApp app{std::make_unique<cellwright_engine::Session>(), {}};
  tk::Context ctx;
  double clock = 1'000'000;

  explicit Window(std::shared_ptr<cellwright_model::sheet::Sheet> sheet) {
    app.session().new_workbook();
    auto* doc = app.active_doc();
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
    if (sheet) wb->sheets[0] = std::move(sheet);
    doc->workbook = wb;
    doc->saved = wb;
    app.clock = [this] { return clock; };
    ctx.set_clock([this] { return clock; });
    for (int i = 0; i < 10; ++i) frame();
  }
  void frame(std::vector<tk::Event> events = {}) {
    app.raw_input_hook(events);
    ctx.begin_frame({1280, 800}, std::move(events));
    app.logic(ctx);
    app.ui(ctx);
    ctx.end_frame();
    clock += 16;
  }
};

void BM_GridGeoOverAMillionRows(benchmark::State& state) {
  const auto s = tall_sheet();
  const auto lines = grid::Lines::of(*s);
  float y = 0;
  for (auto _ : state) {
    const auto g = grid::Geo::make(*s, {0, 0, 1200, 700}, 0, y, lines);
    benchmark::DoNotOptimize(g.row_at(g.cells_top + 300));
    y = y > 1.2e7f ? 0 : y + 997;
  }
}
BENCHMARK(BM_GridGeoOverAMillionRows);

void BM_GridScrollFrame(benchmark::State& state) {
  Window w(tall_sheet());
  const tk::Vec2 over{600, 400};
  w.frame({tk::Event::moved(over)});
  for (auto _ : state) w.frame({tk::Event::scroll({0, -3})});
}
BENCHMARK(BM_GridScrollFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_GridKeystrokeInAColouredFormula(benchmark::State& state) {
  Window w(nullptr);
  w.frame({tk::Event::typed("=SUM(A1:B2)+C3*Sheet1!D4+AVERAGE(E5:F6)+G7")});
  for (auto _ : state) {
    w.frame({tk::Event::typed("+")});
    w.frame({tk::Event::key_down(tk::Key::Backspace), tk::Event::key_up(tk::Key::Backspace)});
  }
  if (!w.app.edit) state.SkipWithError("no entry in progress");
}
BENCHMARK(BM_GridKeystrokeInAColouredFormula)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
