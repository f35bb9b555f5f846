// The floating toolbar card of a chart selected as a whole: built afresh
// (rows, layout, drawing and control lines) and resent from the cache, as
// every pointer move over a selected chart resends it.
#include <benchmark/benchmark.h>

#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/overlay/card.h"
#include "plv_pptx_mac_helper/overlay/shown.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace {

namespace h = plv_pptx_mac_helper;

// The id callback captures this, so a copied or moved Shown would still count through the old
// object's next.
struct Shown {
  int next = 0;
  h::protocol::Helper helper{h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
                             [this] { return "id-" + std::to_string(++next); }};
  std::string chart;

  // The steps depend on each other: "new" yields the id that "osc" and "ov" name, and "ov" also
  // needs the held chart's committed hash. The frame is centred on the 960 by 540 slide: (960 -
  // 600) / 2 = 180 and (540 - 337.5) / 2 = 101.25.
  Shown() {
    auto made = std::get<std::string>(helper.handle("new\t960\t540\tline"));
    // The id runs from just after "I\t" to the end of that line.
    chart = made.substr(made.find("I\t") + 2);
    chart = chart.substr(0, chart.find('\n'));
    (void)helper.handle("osc\t1\t256\t1\t180,101.25,600,337.5," + chart);
    (void)helper.handle("ov\t" + chart + "\t" + helper.held(chart)->committed_hash + "\t0\t0\t1\t960\t540\t1");
  }
  // The cast lets a benchmark reset the card's cached parts, which the helper hands out as const.
  h::chart::Chart& held() { return *const_cast<h::chart::Chart*>(helper.held(chart)); }
  const plv_pptx_ui::overlay_model::OverlayState& state() { return helper.shown()->session->state(); }
};

void BM_CardRebuilt(benchmark::State& st) {
  Shown s;
  std::string out;
  for (auto _ : st) {
    // Both are dropped each round, or later rounds would time a resend.
    s.held().card.signature.clear();
    s.held().toolbar_state.reset();
    out.clear();
    h::overlay::card(s.state(), s.held(), 960, 540, out, 1, 0);
    benchmark::DoNotOptimize(out);
  }
  st.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_CardRebuilt)->Unit(benchmark::kMicrosecond);

void BM_CardResent(benchmark::State& st) {
  Shown s;
  std::string out;
  // This untimed call fills the cache, so the first timed round is already a resend.
  h::overlay::card(s.state(), s.held(), 960, 540, out, 1, 0);
  for (auto _ : st) {
    out.clear();
    h::overlay::card(s.state(), s.held(), 960, 540, out, 1, 0);
    benchmark::DoNotOptimize(out);
  }
  st.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_CardResent)->Unit(benchmark::kMicrosecond);

}  // namespace
