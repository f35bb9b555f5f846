// The ribbon's hot paths: the key tips' pass over one frame's input (a quiet frame, and a
// frame that walks a sequence), the Home tab drawn with every badge of the "H" level, and the
// largest function category menu.

#include <benchmark/benchmark.h>

#include "cellwright_ui/app.h"
#include "cellwright_ui/keytips.h"
#include "cellwright_ui/ribbon.h"

namespace {

using namespace cellwright_ui;
using tk::Event;
using tk::Key;

void BM_KeyTipsProcessQuietFrame(benchmark::State& state) {
  keytips::KeyTips tips;
  for (auto _ : state) {
    std::vector<Event> events{Event::moved({10, 10}), Event::moved({12, 11})};
    benchmark::DoNotOptimize(tips.process(events, true, true));
  }
}
BENCHMARK(BM_KeyTipsProcessQuietFrame)->Unit(benchmark::kMicrosecond);

void BM_KeyTipsProcessSequence(benchmark::State& state) {
  for (auto _ : state) {
    keytips::KeyTips tips;
    // Alt tapped, then H, A, R with their texts and releases: the busiest ordinary frame.
    std::vector<Event> events{Event::key_down(Key::LeftAlt, {false, false, true, false}),
                              Event::key_up(Key::LeftAlt)};
    for (Key k : {Key::H, Key::A, Key::R}) {
      events.push_back(Event::key_down(k));
      events.push_back(Event::typed("x"));
      events.push_back(Event::key_up(k));
    }
    benchmark::DoNotOptimize(tips.process(events, true, true));
  }
}
BENCHMARK(BM_KeyTipsProcessSequence)->Unit(benchmark::kMicrosecond);

void BM_HomeTabWithBadges(benchmark::State& state) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  app.key_tips.keytip_prefix = std::string("H");
  tk::Context ctx;
  double clock = 1'000'000;
  ctx.set_clock([&] { return clock; });
  auto frame = [&] {
    ctx.begin_frame({1600, 300}, {});
    ctx.central_panel(tk::PanelFrame::none(tk::Color::rgb(255, 255, 255)),
                      [&](tk::Ui& ui) { ribbon::show(app, ui); });
    ctx.end_frame();
    clock += 16;
  };
  for (int i = 0; i < 4; ++i) frame();
  for (auto _ : state) frame();
}
BENCHMARK(BM_HomeTabWithBadges)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The biggest category menu's content ("More Functions" lists the statistical functions).
void BM_LargestFunctionMenu(benchmark::State& state) {
  SheetApp app(std::make_unique<cellwright_engine::Session>(), {});
  app.session().new_workbook();
  tk::Context ctx;
  double clock = 1'000'000;
  ctx.set_clock([&] { return clock; });
  auto frame = [&] {
    ctx.begin_frame({1600, 900}, {});
    ctx.central_panel(tk::PanelFrame::none(tk::Color::rgb(255, 255, 255)),
                      [&](tk::Ui& ui) { ribbon::function_menu(app, ui, "Statistical"); });
    ctx.end_frame();
    clock += 16;
  };
  for (int i = 0; i < 4; ++i) frame();
  for (auto _ : state) frame();
}
BENCHMARK(BM_LargestFunctionMenu)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
