// build_chart and recommend_charts over a 1,000 x 1,000 block (text headings, a label column
// and numbers): the insert-chart dialog previews with both as the parameters change, so each
// should stay within a frame (16.7 ms).

#include <benchmark/benchmark.h>

#include <string>

#include "cellwright_engine/session.h"
#include "cellwright_formula/model_syntax.h"
#include "cmd/insert/chart.h"

namespace {

// A session whose active sheet holds the block A1:ALL1000.
void fill_block(cellwright_engine::Session& s) {
  cellwright_formula::install_model_syntax();
  s.new_workbook();
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*s.active_doc()->workbook);
  auto& sh = *wb->sheet_mut(0);
  using cellwright_core::value::Value;
  for (std::uint32_t c = 1; c < 1000; ++c) sh.set_value(0, c, Value::text("S" + std::to_string(c)));
  for (std::uint32_t r = 1; r < 1000; ++r) {
    sh.set_value(r, 0, Value::text("R" + std::to_string(r)));
    for (std::uint32_t c = 1; c < 1000; ++c) sh.set_value(r, c, Value::number(r * 0.5 + c));
  }
  s.active_doc()->workbook = wb;
}

void BM_BuildChart(benchmark::State& state) {
  cellwright_engine::Session s;
  fill_block(s);
  const auto params =
      cellwright_engine::cmd::Json::parse(R"({"range":"A1:ALL1000","type":"line"})");
  for (auto _ : state) {
    auto r = cellwright_engine::cmd::insert::build_chart(s, params);
    if (cellwright_engine::cmd::error_of(r)) state.SkipWithError("build_chart failed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_BuildChart)->Unit(benchmark::kMillisecond);

void BM_RecommendCharts(benchmark::State& state) {
  cellwright_engine::Session s;
  fill_block(s);
  const auto params = cellwright_engine::cmd::Json::parse(R"({"range":"A1:ALL1000"})");
  for (auto _ : state) {
    auto r = cellwright_engine::cmd::insert::recommend_charts(s, params);
    if (cellwright_engine::cmd::error_of(r)) state.SkipWithError("recommend_charts failed");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RecommendCharts)->Unit(benchmark::kMillisecond);

}  // namespace
