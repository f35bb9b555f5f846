// The main thread's part of a data-sheet edit: the window's "changed" seriesData of a
// 200 × 20 chart written into the chart, laid out again and written to the slide (what
// "gspoll" does once the edit is in the inbox). The aim is one frame, under 16.7 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/gridsheet.h"

namespace {

namespace h = plv_pptx_mac_helper;

plv_json::Value series_data(int categories, int series, double bump) {
  plv_json::Value rows = plv_json::Value::array();
  plv_json::Value head = plv_json::Value::array();
  head.push_back("");
  for (int c = 0; c < categories; ++c) head.push_back("C" + std::to_string(c));
  rows.push_back(std::move(head));
  for (int s = 0; s < series; ++s) {
    plv_json::Value row = plv_json::Value::array();
    row.push_back("S" + std::to_string(s));
    for (int c = 0; c < categories; ++c)
      row.push_back(static_cast<double>((c * 7 + s * 13) % 97) + bump);
    rows.push_back(std::move(row));
  }
  return rows;
}

// The chart's top-left corner sits at (left, top) on the slide.
void changed_to_committed_write(benchmark::State& state, double left, double top) {
  const h::chart::Cx cx{plv_pptx_engine::document::default_measurements(), nullptr};
  plv_json::Value doc = *plv_pptx_engine::document::document_for("stackedBar");
  doc["seriesData"] = series_data(200, 20, 0);
  auto made = h::chart::Chart::at(doc, cx, left, top);
  if (!std::holds_alternative<h::chart::Chart>(made)) {
    state.SkipWithError(std::get<std::string>(made).c_str());
    return;
  }
  auto chart = std::get<h::chart::Chart>(std::move(made));
  chart.id = "c";
  std::string out;
  chart.write_shapes(out, true, std::nullopt, cx);
  int n = 0;
  for (auto _ : state) {
    h::gridsheet::Change change{
        "c", series_data(200, 20, (++n % 2) ? 0.5 : 0), plv_json::Value(nullptr), n, {}};
    auto status = chart.replace_document(h::gridsheet::apply(chart.document, change), cx);
    if (!status.ok()) state.SkipWithError(status.error().c_str());
    out.clear();
    chart.write_shapes(out, false, std::nullopt, cx);
    benchmark::DoNotOptimize(out.data());
  }
}
void BM_ChangedToCommittedWrite(benchmark::State& state) {
  changed_to_committed_write(state, 0, 0);
}
BENCHMARK(BM_ChangedToCommittedWrite)->Unit(benchmark::kMillisecond);

// The same chart where a user has it: away from the slide's corner, so its
// shapes are planned at an offset and their merged names are taken from the
// chart's own coordinates.
void BM_ChangedToCommittedWriteOnSlide(benchmark::State& state) {
  changed_to_committed_write(state, 180, 101.25);
}
BENCHMARK(BM_ChangedToCommittedWriteOnSlide)->Unit(benchmark::kMillisecond);

}  // namespace
