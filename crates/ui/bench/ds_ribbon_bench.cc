// The data-sheet ribbon's frame: the row measured, collapsed to fit and drawn, at a width that
// folds some groups and at one that shows all of them.

#include <benchmark/benchmark.h>

#include "cellwright_ui/app.h"
#include "cellwright_ui/ribbon/ds_ribbon.h"

namespace {

using namespace cellwright_ui;

void BM_DsRibbonShow(benchmark::State& state) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  app.datasheet = true;
  app.datasheet_series_in_rows = true;
  tk::Context ctx;
  double clock = 1'000'000;
  ctx.set_clock([&] { return clock; });
  const float width = static_cast<float>(state.range(0));
  auto frame = [&] {
    ctx.begin_frame({width, 200}, {});
    ctx.central_panel(tk::PanelFrame::none(tk::Color::rgb(255, 255, 255)),
                      [&](tk::Ui& ui) { ribbon::ds_ribbon::show(app, ui); });
    ctx.end_frame();
    clock += 16;
  };
  for (int i = 0; i < 4; ++i) frame();
  for (auto _ : state) frame();
}
BENCHMARK(BM_DsRibbonShow)
    ->Arg(600)
    ->Arg(1900)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

}  // namespace
