// One frame of the Connect AI agents window, as every "ca" request and each
// spinner tick (every 0.03 s while a job runs) answers: six client rows with
// notes, one working with its spinner, laid out, painted and written. It
// must stay far inside one 16.7 ms display frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "plv_pptx_mac_helper/connect_ai.h"

namespace {

namespace ca = plv_pptx_mac_helper::connect_ai;

ca::State six_rows(double scale) {
  ca::State s;
  s.scale = scale;
  s.animate = true;
  s.busy_since = std::chrono::steady_clock::now();
  for (plv_mcp_connect::ProviderId c : plv_mcp_connect::kAllProviders) {
    ca::Row r;
    r.provider = c;
    r.detected = true;
    r.status = static_cast<std::uint8_t>(c % 4);
    r.note = "Restart the app to load the change; the entry was written to its configuration.";
    r.hub_too = c == plv_mcp_connect::ProviderId::Cursor;
    s.rows.push_back(r);
  }
  s.rows[2].working = true;
  s.rows[2].busy_text = "Connecting\u2026";
  s.rows[0].restart_target = "Claude";
  s.hover = ca::Hit{ca::Hit::Kind::Action, 1};
  s.focus = ca::Hit{ca::Hit::Kind::Copy, 0};
  return s;
}

void BM_ConnectAiFrame(benchmark::State& state) {
  ca::State s = six_rows(static_cast<double>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = ca::answer(s, false);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ConnectAiFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The whole "ca" request a pointer move makes, under the window's lock.
void BM_ConnectAiMoveRequest(benchmark::State& state) {
  ca::replace_state(six_rows(2));
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    auto out = ca::request({"move", flip ? "1200" : "300", "400"});
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ConnectAiMoveRequest)->Unit(benchmark::kMicrosecond);

}  // namespace
