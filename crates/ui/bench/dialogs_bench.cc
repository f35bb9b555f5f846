// The cost of one frame of the heaviest dialogs: Format Cells on its Border tab and Search
// Commands over the whole command table, drawn headless.

#include <benchmark/benchmark.h>

#include <memory>

#include "cellwright_ui/app.h"
#include "cellwright_ui/dialogs.h"

namespace {

using namespace cellwright_ui;

struct Frames {
  tk::Context ctx;
  SheetApp app{std::make_unique<cellwright_engine::Session>(), {}};
  double clock = 1'000'000;

  Frames() {
    app.session().new_workbook();
    app.clock = [this] { return clock; };
    ctx.set_clock([this] { return clock; });
    ctx.set_recording(false);
    frame();
    frame();
  }
  void frame() {
    std::vector<tk::Event> events;
    app.raw_input_hook(events);
    ctx.begin_frame({1280, 800}, std::move(events));
    app.logic(ctx);
    app.ui(ctx);
    ctx.end_frame();
    clock += 16;
  }
};

void run_dialog(benchmark::State& state, std::string_view id, std::string params) {
  Frames f;
  f.app.open_dialog(id, params);
  f.frame();
  for (auto _ : state) {
    f.frame();
    benchmark::DoNotOptimize(f.app.dialog.has_value());
  }
}

void BM_FormatCellsBorderFrame(benchmark::State& state) {
  run_dialog(state, "formatCells", R"({"tab":"Border"})");
}
BENCHMARK(BM_FormatCellsBorderFrame)->Unit(benchmark::kMicrosecond);

void BM_FormatCellsNumberFrame(benchmark::State& state) {
  run_dialog(state, "formatCells", R"({"tab":"Number"})");
}
BENCHMARK(BM_FormatCellsNumberFrame)->Unit(benchmark::kMicrosecond);

void BM_CommandSearchFrame(benchmark::State& state) { run_dialog(state, "commandSearch", "{}"); }
BENCHMARK(BM_CommandSearchFrame)->Unit(benchmark::kMicrosecond);

// The list alone: the whole command table filtered by a query that matches late rows.
void BM_CommandEntries(benchmark::State& state) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  for (auto _ : state) benchmark::DoNotOptimize(dialogs::command_entries(app, "zoom"));
}
BENCHMARK(BM_CommandEntries)->Unit(benchmark::kMicrosecond);

}  // namespace
