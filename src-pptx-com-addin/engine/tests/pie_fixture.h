// A pie chart model and a solved frame with given chart paddings, for the
// pie tests.
#pragma once

#include <optional>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/model/chart.h"

namespace pie_test {

namespace pe = plv_pptx_engine;

struct Fixture {
  explicit Fixture(const plv_json::Value& doc, double pad_left = 0, double pad_right = 0,
                   double pad_top = 0, double pad_bottom = 0)
      : chart(*pe::model::load_chart(doc)),
        spacing(pe::bar::spacing_presets(true)),
        inputs(chart, measured, spacing) {
    frame.left = pe::bar::hack({{"leftChartPadding", 0, pad_left, pad_left}}, pad_left);
    frame.right = pe::bar::hack({{"rightChartPadding", 0, pad_right, pad_right}}, pad_right);
    frame.top = pe::bar::hack({{"topChartPadding", 0, pad_top, pad_top}}, pad_top);
    frame.bottom = pe::bar::hack({{"bottomChartPadding", 0, pad_bottom, pad_bottom}}, pad_bottom);
  }

  pe::model::Chart chart;
  pe::bar::Measured measured;
  pe::bar::Spacing spacing;
  pe::bar::Inputs inputs;
  pe::solver::Solved frame;
};

// A pie of the given data rows, under the grid's header row, on a 600 x 400
// canvas with extra top-level members.
inline plv_json::Value pie_doc(const char* rows, const char* extra = "{}") {
  plv_json::Value d =
      plv_json::must_parse(R"({"chartType":"pie","canvas":{"width":600,"height":400}})");
  plv_json::Value grid = plv_json::must_parse(R"([["Category", "Value"]])");
  for (const auto& row : plv_json::must_parse(rows)) grid.push_back(row);
  d["seriesData"] = std::move(grid);
  const plv_json::Value members = plv_json::must_parse(extra);
  for (auto it = members.begin(); it != members.end(); ++it) d[it.key()] = it.value();
  return d;
}

}  // namespace pie_test
