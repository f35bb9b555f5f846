// Loading each chart template into the chart model, and its first value axis.
#include <benchmark/benchmark.h>

#include <string>

#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/model/chart.h"

namespace {

namespace pe = plv_pptx_engine;

// The view is stored at registration and read when the benchmark runs, so the characters behind it
// must outlive the registering loop.
void BM_LoadTemplate(benchmark::State& state, std::string_view name) {
  // An unknown name gives a default-constructed value here instead of skipping the run, so the
  // loop then times loading that value.
  const plv_json::Value document = pe::document::document_for(name).value_or(plv_json::Value());
  for (auto _ : state) {
    auto chart = pe::model::load_chart(document);
    benchmark::DoNotOptimize(chart);
  }
}

void BM_LoadAndScaleTemplate(benchmark::State& state, std::string_view name) {
  const plv_json::Value document = pe::document::document_for(name).value_or(plv_json::Value());
  for (auto _ : state) {
    auto chart = pe::model::load_chart(document);
    // Only a chart that loaded has an axis to scale; otherwise the iteration measures the load
    // attempt alone.
    if (chart) {
      pe::bar::Values v = pe::bar::values(*chart);
      benchmark::DoNotOptimize(v);
    }
  }
}

// A wide grid: the load is linear in the number of cells.
void BM_LoadWideGrid(benchmark::State& state) {
  // The empty corner cell puts category c in column c + 1 of the header, in line with the series
  // rows, whose first cell is the series name.
  plv_json::Value header = plv_json::Value::array({""});
  plv_json::Value rows = plv_json::Value::array();
  const auto categories = static_cast<int>(state.range(0));
  for (int c = 0; c < categories; ++c) header.push_back("c" + std::to_string(c));
  rows.push_back(header);
  for (int s = 0; s < 4; ++s) {
    plv_json::Value row = plv_json::Value::array({"s" + std::to_string(s)});
    // The values run from 0 to 10, zeros included: series s1 starts 1, 8, 4, 0.
    for (int c = 0; c < categories; ++c) row.push_back((c * 7 + s) % 11);
    rows.push_back(row);
  }
  const plv_json::Value document = {{"chartType", "stackedBar"},
                                    {"canvas", {{"width", 800}, {"height", 450}}},
                                    {"seriesData", rows}};
  for (auto _ : state) {
    auto chart = pe::model::load_chart(document);
    pe::bar::Values v = pe::bar::values(*chart);
    benchmark::DoNotOptimize(v);
  }
  // N is the number of categories, not of cells. The grid has five rows of N + 1 cells, header
  // included, so the cell count grows in proportion to N and the fitted curve describes both.
  state.SetComplexityN(state.range(0));
}

// Returns an int so that the constant below can call it from its initialiser, before main starts.
int register_templates() {
  for (std::string_view name : pe::document::kTemplateNames) {
    benchmark::RegisterBenchmark(("load/" + std::string(name)).c_str(), BM_LoadTemplate, name);
    benchmark::RegisterBenchmark(("load_and_scale/" + std::string(name)).c_str(),
                                 BM_LoadAndScaleTemplate, name);
  }
  return 0;
}
const int kRegistered = register_templates();

}  // namespace

// The range steps by the library's default factor of 8, giving 8, 64, 512, 4096 and 8192
// categories, and Complexity fits a growth curve over those runs.
BENCHMARK(BM_LoadWideGrid)->Range(8, 8 << 10)->Complexity();
