// Script load and call round trips of the chart-operations runner. Compare
// with script/bench.mjs, which runs the same calls in node.
// The work runs on helper threads as well as the calling one: each figure is
// the wall clock's, with the whole process's CPU time beside it.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "plv_pptx_chartops/chartops.h"
#include "plv_pptx_chartops/worker.h"

namespace {

using plv_pptx_chartops::worker::Runner;

constexpr const char* kTypes[] = {
    "stackedBar",  "clusteredBar",   "stackedBar100", "waterfall", "mekko", "barMekko", "line",
    "stackedArea", "stackedArea100", "combo",         "pie",       "donut", "scatter",  "bubble"};

// The engine's default chart document, read from its data folder (run the
// benchmark from the library's folder).
plv_json::Value default_document() {
  std::ifstream in("../engine/data/default-fixture.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  plv_json::Value fixture = plv_json::parse_or(text.str());
  return fixture.is_object() && fixture.contains("document") ? fixture["document"]
                                                             : plv_json::Value::object();
}

// Engine creation and the script's evaluation, on a fresh runner each time.
void BM_ScriptLoad(benchmark::State& state) {
  std::string script(plv_pptx_chartops::script_text());
  for (auto _ : state) {
    Runner r(script, {});
    auto e = r.evaluate("", std::chrono::seconds(10));
    if (!e) state.SkipWithError(e.error().message.c_str());
  }
}
BENCHMARK(BM_ScriptLoad)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The part of the load that is the engine's own start, without the script.
void BM_EngineStart(benchmark::State& state) {
  for (auto _ : state) {
    Runner r("", {});
    auto e = r.evaluate("", std::chrono::seconds(10));
    if (!e) state.SkipWithError(e.error().message.c_str());
  }
}
BENCHMARK(BM_EngineStart)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(10);

Runner& warm_runner() {
  static Runner* r = [] {
    auto* made = new Runner(std::string(plv_pptx_chartops::script_text()), {});
    (void)made->evaluate("", std::chrono::seconds(10));
    return made;
  }();
  return *r;
}

void BM_ApplyChartDefaults(benchmark::State& state) {
  plv_json::Value doc = default_document();
  if (!doc.contains("chartType")) state.SkipWithError("run from the library's folder");
  plv_json::Value style = std::get<plv_json::Value>(plv_json::parse(
      R"({"fontFamily":"Georgia","title":{"fontSize":14},"palette":["#112233","#445566"]})"));
  auto& r = warm_runner();
  for (auto _ : state) {
    auto out = plv_pptx_chartops::on::apply_chart_defaults(r, doc, style);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ApplyChartDefaults)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_Create(benchmark::State& state) {
  const std::string type(kTypes[state.range(0)]);
  state.SetLabel(type);
  std::string series =
      type == "pie" || type == "donut" || type == "waterfall"
          ? R"([{"name":"a","values":[10,12,9,14]}])"
      : type == "bubble"
          ? R"([{"name":"a","values":[1,2,3,4]},{"name":"b","values":[4,3,2,1]},{"name":"c","values":[1,1,2,2]}])"
          : R"([{"name":"a","values":[1,2,3,4]},{"name":"b","values":[4,3,2,1]}])";
  plv_json::Value args = std::get<plv_json::Value>(plv_json::parse(
      R"({"type":")" + type + R"(","categories":["Q1","Q2","Q3","Q4"],"series":)" + series + "}"));
  auto& r = warm_runner();
  for (auto _ : state) {
    auto out =
        plv_pptx_chartops::run_on(r, std::nullopt, "create", plv_json::Value::object(), args);
    if (std::holds_alternative<plv_pptx_chartops::Error>(out))
      state.SkipWithError(std::get<plv_pptx_chartops::Error>(out).message.c_str());
  }
}
BENCHMARK(BM_Create)->UseRealTime()->MeasureProcessCPUTime()->DenseRange(0, 13)->Unit(benchmark::kMicrosecond);

// The script's own work for one create, without the hand-over between
// threads and the C++ side's JSON: 100 calls made inside the engine per
// iteration (compare with node running the same calls).
void BM_CreateInsideTheEngine(benchmark::State& state) {
  auto& r = warm_runner();
  const std::string loop =
      "for (let i = 0; i < 100; i++) plvChartOps.apply('create', '{}', "
      "'{\"type\":\"line\",\"categories\":[\"Q1\",\"Q2\",\"Q3\",\"Q4\"],"
      "\"series\":[{\"name\":\"a\",\"values\":[1,2,3,4]},{\"name\":\"b\",\"values\":[4,3,2,1]}]}')"
      ";";
  for (auto _ : state) {
    if (auto e = r.evaluate(loop, std::chrono::seconds(10)); !e)
      state.SkipWithError(e.error().message.c_str());
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_CreateInsideTheEngine)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
