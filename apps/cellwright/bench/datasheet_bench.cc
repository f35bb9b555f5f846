// Data-sheet mode's costs without a screen: a 200 × 20 chart loaded and its first frame drawn,
// and the changed message built and written after one edit of that chart.

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

#include "cellwright_ui/app.h"
#include "chart_200x20.h"
#include "plotvane_data/pptx_host.h"
#include "plotvane_data/pptx_mac.h"
#include "plv_json/json.h"

namespace {

using namespace plotvane_data::pptx_host;
namespace pptx_mac = plotvane_data::pptx_mac;
namespace tk = cellwright_ui::tk;

using plotvane_data::bench::chart_200x20;

// The hosted window on a toolkit context with a clock the benchmark moves, writing its lines
// to a counter instead of a pipe.
struct Bench {
  std::atomic<std::int64_t> ms{0};
  std::atomic<std::size_t> written{0};
  pptx_mac::Control control{[this](std::chrono::milliseconds d) { ms += d.count(); }};
  Host host;
  std::shared_ptr<pptx_mac::WindowLink> window =
      std::make_shared<pptx_mac::WindowLink>(tk::Repainter());
  cellwright_ui::SheetApp app{std::make_unique<cellwright_engine::Session>(),
                              cellwright_ui::Services{}};
  tk::Context ctx;
  std::unique_ptr<Hosted> hosted;

  Bench() {
    host.link = std::make_shared<Link>(
        [this](std::string_view line) {
          written += line.size();
          return true;
        },
        nullptr);
    host.control = &control;
    host.now = [this] { return Clock::time_point(std::chrono::milliseconds(ms.load())); };
    host.sleep = [this](std::chrono::milliseconds d) { ms += d.count(); };
    control.attach(window);
    app.session().new_workbook();
    app.datasheet = true;
    app.show_title_bar = false;
    app.backstage_allowed = false;
    app.clock = [this] { return static_cast<double>(ms.load()); };
    ctx.set_clock([this] { return static_cast<double>(ms.load()); });
    hosted = std::make_unique<Hosted>(app, host);
    for (int i = 0; i < 3; ++i) frame();
  }
  void frame() {
    std::vector<tk::Event> events;
    hosted->raw_input_hook(events);
    ctx.begin_frame({1280, 800}, std::move(events));
    hosted->logic(ctx, false, true);
    hosted->ui(ctx);
    ctx.end_frame();
    hosted->presented();
    ms += 16;
  }
  void open(const std::string& chart, const plv_json::Value& doc) {
    host.shared->open = true;
    host.shared->pending.put(Open{chart, doc, "", std::nullopt, host.now()});
    // The frame that loads and draws the chart; once presented, it reports it opened.
    frame();
  }
};

void BM_DatasheetLoad200x20ToScreen(benchmark::State& state) {
  Bench b;
  const plv_json::Value doc = chart_200x20();
  int n = 0;
  for (auto _ : state) {
    // A chart of its own each time, so every round loads afresh; each load answers "opened".
    const std::size_t before = b.written;
    b.open("chart-" + std::to_string(++n), doc);
    if (b.written == before) state.SkipWithError("the chart was not opened");
  }
}
BENCHMARK(BM_DatasheetLoad200x20ToScreen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_DatasheetSendChanges200x20(benchmark::State& state) {
  Bench b;
  b.open("chart", chart_200x20());
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.app.run("cell.set", "{\"cell\":\"B2\",\"input\":\"" + std::to_string(++n) + "\"}");
    const std::size_t before = b.written;
    state.ResumeTiming();
    b.hosted->send_changes(b.ctx, true);
    if (b.written == before) state.SkipWithError("no changed message was written");
  }
}
BENCHMARK(BM_DatasheetSendChanges200x20)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
