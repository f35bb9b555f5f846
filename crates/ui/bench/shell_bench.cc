// The cost of the window shell: a frame's logic and drawing, the font definitions with the
// script fallbacks, and a whole frame drawn by OpenGL (under Xvfb). The whole frame reports
// the wall time of a frame and the CPU time of the whole process, whose rasteriser threads
// do most of the work when the OpenGL driver renders in software.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "cellwright_model/sheet.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/i18n.h"
#include "cellwright_ui/theme.h"
#include "cellwright_ui/tk_window.h"

namespace {

using namespace cellwright_ui;

// A workbook of 50 sheets with comments on the first, and the Comments pane open.
void fill(SheetApp& app, bool with_cells = false) {
  app.session().new_workbook();
  auto* doc = app.active_doc();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc->workbook);
  for (int i = 1; i < 50; ++i) {
    wb->sheets.push_back(
        std::make_shared<cellwright_model::sheet::Sheet>("Quarter " + std::to_string(i)));
  }
  auto first = std::make_shared<cellwright_model::sheet::Sheet>(*wb->sheets[0]);
  cellwright_model::features::Comment c;
  c.author = "Ann";
  c.text = "Check the totals against last year's report.";
  for (std::uint32_t r = 0; r < 20; ++r) first->comments[{r, 1}] = c;
  // A screen of figures with a row of headings, as a user's sheet would show.
  if (with_cells) {
    using cellwright_core::value::Value;
    for (std::uint32_t col = 0; col < 12; ++col) {
      first->set_value(0, col, Value::text("Region " + std::to_string(col + 1)));
      for (std::uint32_t r = 1; r < 40; ++r)
        first->set_value(r, col, Value::number(r * 12.5 + col));
    }
  }
  wb->sheets[0] = first;
  doc->workbook = wb;
  doc->saved = wb;
  app.task_pane = "comments";
}

void BM_ShellFrameLogicAndUi(benchmark::State& state) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  fill(app);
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
  // Fonts, atlas and remembered sizes settle in the first frames.
  for (int i = 0; i < 10; ++i) frame();
  for (auto _ : state) frame();
}
BENCHMARK(BM_ShellFrameLogicAndUi)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_FontDefinitionsWithCjk(benchmark::State& state) {
  for (auto _ : state) {
    auto defs = theme::font_definitions_with(i18n::Language{}, {});
    benchmark::DoNotOptimize(defs);
  }
}
BENCHMARK(BM_FontDefinitionsWithCjk)->Unit(benchmark::kMillisecond);

void BM_WindowFrame1280x800(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  auto opened = tk::Window::open("Cellwright bench", 1280, 800);
  if (auto* e = std::get_if<std::string>(&opened)) {
    state.SkipWithError(e->c_str());
    return;
  }
  tk::Window& window = *std::get<std::unique_ptr<tk::Window>>(opened);
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  fill(app, true);
  double clock = 1'000'000;
  app.clock = [&] { return clock; };
  window.ctx().set_clock([&] { return clock; });
  auto frame = [&] {
    auto events = window.poll(0);
    app.raw_input_hook(events);
    window.ctx().begin_frame({1280, 800}, std::move(events));
    app.logic(window.ctx());
    app.ui(window.ctx());
    window.ctx().end_frame();
    window.present();
    clock += 16;
  };
  for (int i = 0; i < 10; ++i) frame();
  for (auto _ : state) frame();
}
BENCHMARK(BM_WindowFrame1280x800)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace
