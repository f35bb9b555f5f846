// A loaded chart with recorded boxes and spacing presets, and the measuring
// context over them, for the layout tests.
#pragma once

#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::testing {

struct LayoutFixture {
  model::Chart chart;
  bar::Measured measured;
  bar::Spacing spacing = bar::spacing_presets(true);

  // `json` is a chart document; "chartType" and "seriesData" default to a
  // small stacked column chart, the canvas to 800 x 500.
  explicit LayoutFixture(std::string_view json) {
    plv_json::Value doc = plv_json::must_parse(json);
    if (!doc.contains("chartType")) doc["chartType"] = "stackedBar";
    if (!doc.contains("seriesData")) {
      doc["seriesData"] = plv_json::must_parse(R"([["", "A", "B"], ["S1", 1, 2], ["S2", 3, 4]])");
    }
    if (!doc.contains("canvas")) doc["canvas"] = plv_json::Value::object({{"width", 800}, {"height", 500}});
    auto loaded = model::load_chart(doc);
    EXPECT_TRUE(loaded.has_value()) << json;
    if (loaded) chart = std::move(*loaded);
  }

  bar::Inputs inputs(std::optional<bar::PlotRect> plot = std::nullopt) const {
    bar::Inputs in(chart, measured, spacing);
    in.plot_rect = plot;
    return in;
  }
};

}  // namespace plv_pptx_engine::testing
