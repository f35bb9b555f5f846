// A laid-out chart assembled by hand (plot rectangle, value scale, side
// stacks) so that label positions can be checked against exact numbers.
#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "plv_pptx_engine/chart_model.h"
#include "plv_pptx_engine/inputs.h"
#include "plv_pptx_engine/layout_records.h"
#include "plv_pptx_engine/spacing.h"

namespace plv_pptx_engine::testing {

struct TicksFixture {
  seed::Laid laid;

  // `json` is a chart document; the canvas defaults to 800 x 500 and the
  // data to two series over the categories "A" and "B". The plot is
  // (100, 50, 600, 400), the value scale 0 to 10 in steps of 2.5.
  explicit TicksFixture(std::string_view json) {
    plv_json::Value doc = plv_json::Value::parse(json);
    if (!doc.contains("chartType")) doc["chartType"] = "stackedBar";
    if (!doc.contains("seriesData")) {
      doc["seriesData"] = plv_json::Value::parse(R"([["", "A", "B"], ["S1", 1, 2], ["S2", 3, 4]])");
    }
    if (!doc.contains("canvas")) doc["canvas"] = {{"width", 800}, {"height", 500}};
    auto loaded = bar::load_chart(doc);
    EXPECT_TRUE(loaded.has_value()) << json;
    if (loaded) laid.chart = std::move(*loaded);
    laid.spacing = bar::spacing_presets(true);
    laid.solved.plot = {100, 50, 600, 400};
    laid.values.min = 0;
    laid.values.max = 10;
    laid.values.interval = 2.5;
    laid.solved.values = laid.values;
  }

  bar::Inputs inputs() const { return bar::Inputs(laid.chart, laid.measured, laid.spacing); }
};

}  // namespace plv_pptx_engine::testing
