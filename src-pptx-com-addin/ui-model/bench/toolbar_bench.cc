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

// Finds the samples from this source file's path rather than by searching upwards. A file that
// does not parse stays in the list as an empty object, so it still gets a benchmark under its file
// name.
std::vector<std::pair<std::string, Value>> examples() {
  std::vector<std::pair<std::string, Value>> out;
  const auto dir = std::filesystem::path(__FILE__).parent_path() / "../../../examples";
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    out.emplace_back(entry.path().stem().string(), plv_json::parse_or(text.str(), Value::object()));
  }
  // Directory order is unspecified; sorting by name keeps the benchmarks registered in the same
  // order from run to run.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

// Every element of one example, one toolbar each.
void BM_ToolbarPerElement(benchmark::State& state, const Value* doc) {
  // Facts and cases are worked out once, ahead of the loop, so only the toolbar calls are timed.
  const menus::SceneFacts facts = toolbar_cases::facts_of(*doc);
  const auto cases = toolbar_cases::cases_of(*doc);
  for (auto _ : state) {
    for (const auto& c : cases)
      benchmark::DoNotOptimize(
          menus::toolbar::toolbar({*doc, c.target, c.selection, facts}, false));
  }
  state.counters["elements"] = static_cast<double>(cases.size());
  // The rate flag multiplies the element count by the iterations and divides by the time; the
  // invert flag turns that into time per element. With 20 elements, 100 iterations in 2 seconds
  // give 2 / 2000, or 1 ms.
  state.counters["seconds_per_element"] = benchmark::Counter(
      static_cast<double>(cases.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A stacked bar chart of 50 series over 200 categories, with the facts its
// layout would report.
struct Wide {
  Value doc;
  menus::SceneFacts facts;
};
// Writes every cell twice, once into the document's rows and once into the facts, because the
// facts are taken from an empty object and know nothing of these series.
Wide wide_chart() {
  Value rows = Value::array();
  Value header = Value::array({Value("")});
  for (int c = 0; c < 200; ++c) header.push_back(Value("C" + std::to_string(c)));
  rows.push_back(std::move(header));
  menus::SceneFacts facts = toolbar_cases::facts_of(Value::object());
  // The optional list has to exist before the loop below pushes into it.
  facts.series_values.emplace();
  for (int s = 0; s < 50; ++s) {
    Value row = Value::array({Value("S" + std::to_string(s))});
    std::vector<Value> cells;
    for (int c = 0; c < 200; ++c) {
      // Values run from 1 to 50, e.g. series 3, column 7 gives (21 + 21) % 50 + 1 = 43. The facts
      // use the same formula on the next line; change both together or they disagree with the
      // document.
      row.push_back(Value((s * 7 + c * 3) % 50 + 1));
      cells.push_back(Value((s * 7 + c * 3) % 50 + 1));
    }
    rows.push_back(std::move(row));
    facts.series_values->push_back(std::move(cells));
  }
  Value doc = plv_json::must_parse(
      R"({"chartType":"stackedBar","annotations":{"dataLabels":{"fontWeight":"bold",
      "labelParts":["absolute","percentage"]}},"bar":{"series":[{"overrides":{"3":{"dataLabel":{"fontStyle":"italic"}}}}]},
      "axes":{"bottom":{"labels":{"fontSize":9}},"left":{"labels":{"fontWeight":"bold"}}}})");
  doc["seriesData"] = std::move(rows);
  return {std::move(doc), std::move(facts)};
}

// Every data label selected: the data label's modules, which read the style
// of each selected label.
void BM_DataLabelsAllSelected(benchmark::State& state) {
  const Wide chart = wide_chart();
  std::vector<Value> selection;
  // The key puts the category before the series, so s = 3, c = 7 gives "dataLabel-7-3". All 50 *
  // 200 = 10000 labels are listed.
  for (int s = 0; s < 50; ++s)
    for (int c = 0; c < 200; ++c)
      selection.push_back(
          Value::object({{"type", "dataLabel"},
                         {"key", "dataLabel-" + std::to_string(c) + "-" + std::to_string(s)}}));
  menus::Target target;
  target.classes = {"contextMenu", "contextMenu-dataLabel"};
  // Series 3 and column 7 name a label that is also in the selection, as dataLabel-7-3.
  target.attrs = {
      {"data-series-index", "3"}, {"data-column-index", "7"}, {"data-value-original", "12"}};
  for (auto _ : state)
    benchmark::DoNotOptimize(
        menus::toolbar::element_toolbar({chart.doc, target, selection, chart.facts}, target));
  state.counters["labels"] = static_cast<double>(selection.size());
}
BENCHMARK(BM_DataLabelsAllSelected)->Unit(benchmark::kMillisecond);

// Every tick label of both axes selected (the 200 category labels and the
// value axis's eleven): the axis label's modules.
void BM_AxisLabelsAllSelected(benchmark::State& state) {
  const Wide chart = wide_chart();
  std::vector<Value> selection;
  for (int c = 0; c < 200; ++c)
    selection.push_back(Value::object({{"type", "axisLabel"},
                                       {"key", "axisLabel-bottom-" + std::to_string(c)},
                                       {"position", "bottom"}}));
  // The bound is inclusive: ticks 0 to 10 make eleven labels, 211 with the bottom axis.
  for (int t = 0; t <= 10; ++t)
    selection.push_back(Value::object({{"type", "axisLabel"},
                                       {"key", "axisLabel-left-" + std::to_string(t)},
                                       {"position", "left"}}));
  menus::Target target;
  target.classes = {"contextMenu", "contextMenu-axisLabel-bottom"};
  target.attrs = {
      {"data-axis-position", "bottom"}, {"data-label-index", "7"}, {"data-value-original", "C7"}};
  // One untimed call proves that the target yields modules, so the loop cannot quietly measure an
  // empty answer. The modules pointer looks into this result, which must therefore live until the
  // counters are set.
  const auto first =
      menus::toolbar::element_toolbar({chart.doc, target, selection, chart.facts}, target);
  const auto* description = std::get_if<Value>(&first);
  const Value* modules = description ? plv_json::find(*description, "modules") : nullptr;
  if (modules == nullptr || !modules->is_array() || modules->empty()) {
    state.SkipWithError("the axis label has no modules");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(
        menus::toolbar::element_toolbar({chart.doc, target, selection, chart.facts}, target));
  state.counters["labels"] = static_cast<double>(selection.size());
  state.counters["modules"] = static_cast<double>(modules->size());
}
BENCHMARK(BM_AxisLabelsAllSelected)->Unit(benchmark::kMillisecond);

// The initializer runs during static initialization, which registers one benchmark per example
// before main starts; the value 0 itself carries nothing.
const int kRegistered = [] {
  // Each registered benchmark keeps a pointer to its document and uses it after this lambda has
  // returned, so the list has to be static.
  static const auto docs = examples();
  for (const auto& [name, doc] : docs)
    benchmark::RegisterBenchmark(("BM_ToolbarPerElement/" + name).c_str(), BM_ToolbarPerElement,
                                 &doc);
  return 0;
}();

}  // namespace
