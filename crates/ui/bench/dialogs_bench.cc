// The cost of one frame of the heaviest dialogs, drawn headless: Format Cells on its Border
// tab, Search Commands over the whole command table, Insert Chart over a 200 × 20 selection,
// Insert Function filtering every function and the journal of 500 commands.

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

void run_dialog(benchmark::State& state, std::string_view id, std::string params, Frames& f) {
  f.app.open_dialog(id, params);
  f.frame();
  for (auto _ : state) {
    f.frame();
    benchmark::DoNotOptimize(f.app.dialog.has_value());
  }
  if (!f.app.dialog) state.SkipWithError("the dialog closed");
}

void run_dialog(benchmark::State& state, std::string_view id, std::string params) {
  Frames f;
  run_dialog(state, id, std::move(params), f);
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

void BM_InsertChartFrame(benchmark::State& state) {
  Frames f;
  std::string rows;
  for (int r = 0; r < 200; ++r) {
    for (int c = 0; c < 20; ++c) {
      const std::string a1 = std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1);
      const std::string input = r == 0 ? "Series " + std::to_string(c) : std::to_string(r * c % 97);
      (void)f.app.session_run("cell.set", R"({"cell":")" + a1 + R"(","input":")" + input + "\"}");
    }
  }
  (void)f.app.session_run("selection.set", R"({"range":"A1:T200"})");
  // The recommendations as the engine gives them for a block of numbers with a header row.
  f.app.on_session_command = [](std::string_view name,
                                const std::string&) -> std::optional<RunResult> {
    if (name == "insert.chartRecommendations")
      return JsonText{
          R"([{"type":"column","subtype":"","label":"Clustered Column"},{"type":"line","subtype":"","label":"Line"}])"};
    return std::nullopt;
  };
  run_dialog(state, "recommendedCharts", "{}", f);
}
BENCHMARK(BM_InsertChartFrame)->Unit(benchmark::kMicrosecond);

// Every function passes the empty query (300 rows are laid out); "date" makes the filter read
// every name and description.
void BM_InsertFunctionFrame(benchmark::State& state) {
  Frames f;
  f.app.open_dialog("insertFunction", "{}");
  if (state.range(0) == 1) f.app.dialog->search = "date";
  f.frame();
  for (auto _ : state) {
    f.frame();
    benchmark::DoNotOptimize(f.app.dialog.has_value());
  }
}
BENCHMARK(BM_InsertFunctionFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_JournalFrame(benchmark::State& state) {
  Frames f;
  for (int i = 0; i < 600; ++i)
    f.app.session().journal_append("cell.set",
                                   R"({"cell":"B)" + std::to_string(i + 1) + R"(","input":"x"})");
  run_dialog(state, "journal", "{}", f);
}
BENCHMARK(BM_JournalFrame)->Unit(benchmark::kMicrosecond);

// The list alone: the whole command table filtered by a query that matches late rows.
void BM_CommandEntries(benchmark::State& state) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  for (auto _ : state) benchmark::DoNotOptimize(dialogs::command_entries(app, "zoom"));
}
BENCHMARK(BM_CommandEntries)->Unit(benchmark::kMicrosecond);

}  // namespace
