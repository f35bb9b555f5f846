// The cost of a frame of the File view's Print page once its preview is cached: the panel, the
// scaled page with its cells and the page row, drawn each frame while the preview itself is
// computed only when the workbook or the print options change.

#include <benchmark/benchmark.h>

#include <memory>

#include "cellwright_model/sheet.h"
#include "cellwright_ui/app.h"

namespace {

using namespace cellwright_ui;

void BM_PrintPageFrameWithCachedPreview(benchmark::State& state) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  auto* doc = app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  auto sheet = std::make_shared<cellwright_model::sheet::Sheet>(*wb->sheets[0]);
  using cellwright_core::value::Value;
  for (std::uint32_t col = 0; col < 12; ++col) {
    sheet->set_value(0, col, Value::text("Region " + std::to_string(col + 1)));
    for (std::uint32_t r = 1; r < 200; ++r) sheet->set_value(r, col, Value::number(r * 12.5 + col));
  }
  wb->sheets[0] = sheet;
  doc->workbook = wb;
  tk::Context ctx;
  double clock = 1'000'000;
  app.clock = [&] { return clock; };
  ctx.set_clock([&] { return clock; });
  auto frame = [&] {
    std::vector<tk::Event> events;
    app.raw_input_hook(events);
    ctx.begin_frame({1280, 800}, std::move(events));
    app.logic(ctx);
    app.ui(ctx);
    ctx.end_frame();
    clock += 16;
  };
  app.open_backstage("print");
  for (int i = 0; i < 10; ++i) frame();
  if (!app.backstage || app.backstage->preview_pages.empty()) {
    state.SkipWithError("no preview pages");
    return;
  }
  for (auto _ : state) frame();
}
BENCHMARK(BM_PrintPageFrameWithCachedPreview)->Unit(benchmark::kMillisecond);

}  // namespace
