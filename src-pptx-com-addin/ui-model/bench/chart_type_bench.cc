// A chart-type change on every sample chart: the command built from the
// document and run through the command manager with its settings check.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/chart_writes.h"

namespace {

namespace fs = std::filesystem;
using plv_json::Value;

// Reads the .json files of the nearest examples/ folder into documents. A file that does not parse
// is dropped, so the result can hold fewer documents than the folder has files, or none.
std::vector<Value> examples() {
  std::vector<Value> docs;
  // Run from the build tree or the library folder: look upwards for examples/.
  fs::path dir = fs::current_path();
  while (!dir.empty() && !fs::exists(dir / "examples")) {
    // A root is its own parent, so without this test the climb would never end there.
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception, and the caller reports the empty list.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir / "examples", ec)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = plv_json::parse(text.str());
    if (auto* v = std::get_if<Value>(&parsed)) docs.push_back(std::move(*v));
  }
  return docs;
}

void BM_ChartTypeOnExamples(benchmark::State& state) {
  const std::vector<Value> docs = examples();
  if (docs.empty()) {
    state.SkipWithError("no examples/ folder above the working directory");
    return;
  }
  const char* const kinds[] = {"barMekko", "line", "stackedBar", "pie"};
  std::size_t ran = 0;
  for (auto _ : state) {
    for (const Value& d : docs) {
      for (const char* kind : kinds) {
        auto command = plv_pptx_ui_model::menus::chart_writes::chart_type(d, kind);
        // Pairs of document and kind that yield no command are left out of the count too.
        if (!command) continue;
        // Each command gets its own copy, manager and host, so one kind's change never reaches the
        // next; making them is part of the measured time.
        Value copy = d;
        plv_pptx_ui_model::commands::CommandManager manager;
        plv_pptx_ui_model::commands::Host host;
        auto refused = manager.execute(std::move(*command), copy, host);
        benchmark::DoNotOptimize(refused);
        benchmark::DoNotOptimize(copy);
        ++ran;
      }
    }
  }
  state.counters["documents"] = static_cast<double>(docs.size());
  state.counters["commands_per_iteration"] =
      benchmark::Counter(static_cast<double>(ran), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ChartTypeOnExamples);

}  // namespace
