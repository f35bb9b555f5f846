// One right click: the drawn chart's facts and the menu of the part under
// the pointer, on each example chart and on a 100-series by 200-category
// bar chart; the commands behind the big chart's general menu; and the
// layout cache answering the same document again against laying out a
// changed one.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui/menu_model/facts.h"
#include "plv_pptx_ui/menu_model/laid.h"
#include "plv_pptx_ui/menu_model/menu.h"
#include "plv_pptx_ui/menu_model/selection.h"
#include "plv_pptx_ui/menu_model/target.h"
#include "plv_pptx_ui/menu_model/toolbar.h"
#include "plv_pptx_ui/platform.h"
#include "plv_pptx_ui_model/menus/actions.h"
#include "plv_pptx_ui_model/menus/builders.h"
#include "plv_pptx_ui_model/menus/routing.h"

namespace {

using plv_json::Value;
namespace mm = plv_pptx_ui::menu_model;
namespace menus = plv_pptx_ui_model::menus;

struct Chart {
  std::string name;
  Value document;
  plv_pptx_scene::Scene scene;
};

Chart chart_of(std::string name, Value document) {
  auto laid = plv_pptx_ui::platform::layout(nullptr, document);
  auto* scene = std::get_if<plv_pptx_scene::Scene>(&laid);
  return {std::move(name), std::move(document),
          scene ? std::move(*scene) : plv_pptx_scene::Scene{}};
}

Value big_bar_chart() {
  Value rows = Value::array();
  Value header = Value::array();
  header.push_back(Value(""));
  for (int c = 0; c < 200; ++c) header.push_back(Value("C" + std::to_string(c)));
  rows.push_back(std::move(header));
  for (int s = 0; s < 100; ++s) {
    Value row = Value::array();
    row.push_back(Value("S" + std::to_string(s)));
    for (int c = 0; c < 200; ++c) row.push_back(Value((s * 7 + c * 3) % 50 + 1));
    rows.push_back(std::move(row));
  }
  Value doc = plv_json::must_parse(R"({"chartType":"stackedBar","canvas":{"width":800,"height":450},
    "axes":{"left":{"id":"primaryRange","gridlines":{"visible":true}},"bottom":{"id":"domain"}}})");
  doc["seriesData"] = std::move(rows);
  return doc;
}

// One right click: the facts, then the menu of the element.
void right_click(benchmark::State& state, const Chart& chart) {
  if (chart.scene.elements.empty()) {
    state.SkipWithError("the chart does not lay out");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& e = chart.scene.elements[i++ % chart.scene.elements.size()];
    const menus::SceneFacts facts = mm::facts_for(chart.document, chart.scene);
    const menus::Target target = mm::target_for(chart.document, chart.scene, e.id);
    const std::vector<Value> selection =
        mm::selection_for_all(chart.document, chart.scene, e.id, {});
    const menus::Context context{chart.document, target, selection, facts};
    benchmark::DoNotOptimize(menus::builders::build_menu(context));
  }
}

// The whole menu request at a point: target, selection, facts, the
// shaded regions at the pointer (a layout through the platform) and the
// rows with their commands.
void menu_request(benchmark::State& state, const Chart& chart) {
  if (chart.scene.elements.empty()) {
    state.SkipWithError("the chart does not lay out");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& e = chart.scene.elements[i++ % chart.scene.elements.size()];
    const std::pair<double, double> at{e.bounds.x + e.bounds.w / 2, e.bounds.y + e.bounds.h / 2};
    benchmark::DoNotOptimize(mm::menu_for_all_at(chart.document, chart.scene, e.id, {e.id}, 0, at));
  }
}

// The element toolbar request of each element in turn.
void toolbar_request(benchmark::State& state, const Chart& chart) {
  if (chart.scene.elements.empty()) {
    state.SkipWithError("the chart does not lay out");
    return;
  }
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& e = chart.scene.elements[i++ % chart.scene.elements.size()];
    benchmark::DoNotOptimize(mm::toolbar_for_all(chart.document, chart.scene, e.id, {e.id}));
  }
}

void BM_LaidHit(benchmark::State& state) {
  const Value doc = big_bar_chart();
  (void)mm::laid(doc);
  for (auto _ : state) benchmark::DoNotOptimize(mm::laid(doc));
}
BENCHMARK(BM_LaidHit);

void BM_LaidMiss(benchmark::State& state) {
  const Value a = big_bar_chart();
  Value b = a;
  b["seriesData"][1][1] = Value(3);
  bool flip = false;
  for (auto _ : state) benchmark::DoNotOptimize(mm::laid((flip = !flip) ? a : b));
}
BENCHMARK(BM_LaidMiss);

// The commands of every row of the general menu of the big chart, with the
// facts and the menu they are looked up from already made.
void BM_GeneralMenuCommands(benchmark::State& state) {
  const Chart chart = chart_of("big", big_bar_chart());
  const menus::SceneFacts facts = mm::facts_for(chart.document, chart.scene);
  const menus::Target target = mm::target_for(chart.document, chart.scene, std::nullopt);
  const std::vector<Value> selection;
  const menus::Context context{chart.document, target, selection, facts};
  const auto built = menus::builders::build_menu(context);
  const auto* menu = std::get_if<menus::builders::BuiltMenu>(&built);
  const auto route = menus::routing::menu_route(target);
  if (!menu || !route) {
    state.SkipWithError("no general menu");
    return;
  }
  for (auto _ : state) {
    std::size_t commands = 0;
    for (const auto& item : menu->items) {
      const auto* row = item.item();
      if (!row || !row->icon_name) continue;
      auto command = menus::actions::label_command(context, row->label);
      if (!command) command = menus::actions::command_for(context, *route, *row->icon_name);
      commands += command ? 1 : 0;
    }
    benchmark::DoNotOptimize(commands);
  }
}
BENCHMARK(BM_GeneralMenuCommands)->Unit(benchmark::kMillisecond);

const bool kRegistered = [] {
  static std::vector<Chart> charts;
  const std::filesystem::path examples = PLV_EXAMPLES_DIR;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(examples, ec)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    charts.push_back(
        chart_of(entry.path().stem().string(), plv_json::parse_or(text.str(), Value::object())));
  }
  charts.push_back(chart_of("bar-100x200", big_bar_chart()));
  for (const Chart& c : charts)
    benchmark::RegisterBenchmark(("BM_RightClick/" + c.name).c_str(), right_click, std::cref(c))
        ->Unit(benchmark::kMillisecond);
  for (const Chart& c : charts) {
    benchmark::RegisterBenchmark(("BM_MenuForAllAt/" + c.name).c_str(), menu_request, std::cref(c))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_ToolbarForAll/" + c.name).c_str(), toolbar_request,
                                 std::cref(c))
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
