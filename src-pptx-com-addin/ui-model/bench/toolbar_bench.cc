// The toolbar description of every element of each example chart, as the
// overlay asks for it when an element is selected.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../tools/toolbar_cases.h"
#include "plv_pptx_ui_model/menus/toolbar.h"

namespace {

using plv_json::Value;
namespace menus = plv_pptx_ui_model::menus;

std::vector<std::pair<std::string, Value>> examples() {
  std::vector<std::pair<std::string, Value>> out;
  const auto dir = std::filesystem::path(__FILE__).parent_path() / "../../../examples";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    out.emplace_back(entry.path().stem().string(), plv_json::parse_or(text.str(), Value::object()));
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

// Every element of one example, one toolbar each.
void BM_ToolbarPerElement(benchmark::State& state, const Value* doc) {
  const menus::SceneFacts facts = toolbar_cases::facts_of(*doc);
  const auto cases = toolbar_cases::cases_of(*doc);
  for (auto _ : state) {
    for (const auto& c : cases)
      benchmark::DoNotOptimize(
          menus::toolbar::toolbar({*doc, c.target, c.selection, facts}, false));
  }
  state.counters["elements"] = static_cast<double>(cases.size());
  state.counters["seconds_per_element"] = benchmark::Counter(
      static_cast<double>(cases.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

const int kRegistered = [] {
  static const auto docs = examples();
  for (const auto& [name, doc] : docs)
    benchmark::RegisterBenchmark(("BM_ToolbarPerElement/" + name).c_str(), BM_ToolbarPerElement,
                                 &doc);
  return 0;
}();

}  // namespace
