// The toolbar rows and presses the overlay asks for on a large chart: the
// general toolbar's rows of a chart of a thousand series (its "Manage
// Series" panel holds a row per series, built afresh on every toolbar
// request) and one press on it from the button to the changed document.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tools/toolbar_cases.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/toolbar.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"

namespace {

using plv_json::Value;
namespace menus = plv_pptx_ui_model::menus;
namespace ta = plv_pptx_ui_model::menus::toolbar_actions;

// A clustered bar chart of `series` series over `columns` categories, every
// series with its own colour.
Value chart(int series, int columns) {
  Value rows = Value::array();
  Value header = Value::array({Value("")});
  for (int c = 0; c < columns; ++c) header.push_back(Value("C" + std::to_string(c)));
  rows.push_back(std::move(header));
  Value colours = Value::array();
  for (int s = 0; s < series; ++s) {
    Value row = Value::array({Value("Series " + std::to_string(s))});
    for (int c = 0; c < columns; ++c) row.push_back(Value((s * 7 + c * 3) % 50 + 1));
    rows.push_back(std::move(row));
    colours.push_back(Value(s % 2 ? "#1E90FF" : "#8B0000"));
  }
  Value doc =
      plv_json::must_parse(R"({"chartType":"clusteredBar","axes":{"left":{"id":"primaryRange"},
      "bottom":{"id":"domain","scaleType":"band"}}})");
  doc["seriesData"] = std::move(rows);
  doc["legend"] = Value::object({{"colors", std::move(colours)}});
  return doc;
}

const std::vector<std::string>& palette() {
  static const std::vector<std::string> p = [] {
    std::vector<std::string> out;
    for (int i = 0; i < 56; ++i) {
      char text[8];
      std::snprintf(text, sizeof text, "#%02X%02X%02X", (i * 37) % 256, (i * 91) % 256,
                    (i * 53) % 256);
      out.emplace_back(text);
    }
    return out;
  }();
  return p;
}

struct General {
  Value doc = chart(1000, 4);
  Value description;
  menus::ToolbarInputsView view;
  General() {
    menus::SceneFacts facts = toolbar_cases::facts_of(doc);
    const menus::Target none;
    const std::vector<Value> nothing;
    description = std::get<Value>(menus::toolbar::toolbar({doc, none, nothing, facts}, false));
    view.document = &doc;
    view.palette = palette();
    view.series_count = 1000;
    view.column_count = 4;
  }
};

// The fill button of a series in the "Manage Series" panel.
const ta::Button* series_fill(const std::vector<ta::Row>& rows, int series) {
  const std::string id = "generalChart.seriesVisibility.colour." + std::to_string(series);
  for (const auto& b : rows.front().buttons)
    if (const auto* t = b.act.get<ta::Act::Table>())
      for (const auto& row : t->rows)
        for (const auto& inner : row.buttons)
          if (inner.id == id) return &inner;
  return nullptr;
}

void BM_GeneralRowsThousandSeries(benchmark::State& state) {
  const General g;
  std::size_t panel_rows = 0;
  for (auto _ : state) {
    auto rows = ta::rows(g.description, g.view);
    for (const auto& b : rows.front().buttons)
      if (const auto* t = b.act.get<ta::Act::Table>(); t && b.id == "generalChart.seriesVisibility")
        panel_rows = t->rows.size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["panel_rows"] = static_cast<double>(panel_rows);
}
BENCHMARK(BM_GeneralRowsThousandSeries)->Unit(benchmark::kMillisecond);

// Series 500's fill picked from its swatches: the rows are made, the button
// found in the panel, its command made and run on a copy of the document.
void BM_PressRoundTripThousandSeries(benchmark::State& state) {
  const General g;
  for (auto _ : state) {
    const auto rows = ta::rows(g.description, g.view);
    const ta::Button* fill = series_fill(rows, 500);
    auto command = ta::command(*fill, 12, std::nullopt, g.view);
    Value doc = g.doc;
    plv_pptx_ui_model::commands::Host host;
    command->execute(doc, host);
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_PressRoundTripThousandSeries)->Unit(benchmark::kMillisecond);

// The press alone, the toolbar already made, as the chart session runs it.
void BM_PressThousandSeries(benchmark::State& state) {
  const General g;
  const auto rows = ta::rows(g.description, g.view);
  const ta::Button* fill = series_fill(rows, 500);
  for (auto _ : state) benchmark::DoNotOptimize(ta::command(*fill, 12, std::nullopt, g.view));
}
BENCHMARK(BM_PressThousandSeries)->Unit(benchmark::kMicrosecond);

}  // namespace
