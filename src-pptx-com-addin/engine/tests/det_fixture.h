// A laid-out chart put together by hand for the detail-pass tests: a chosen
// plot rectangle and value scale, so that tick positions are exact numbers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <plv_pptx_scene/scene.h>
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::testing {

struct DetFixture {
  seed::Laid laid;

  // `json` is a chart document; the chart type defaults to stacked columns,
  // the data to two series over "A" and "B", the canvas to 800 x 500. The
  // plot is (100, 50, 600, 400), the scale 0 to 10 every 2.5.
  explicit DetFixture(std::string_view json) {
    plv_json::Value doc = plv_json::must_parse(json);
    if (!doc.contains("chartType")) doc["chartType"] = "stackedBar";
    if (!doc.contains("seriesData")) {
      doc["seriesData"] = plv_json::must_parse(R"([["", "A", "B"], ["S1", 1, 2], ["S2", 3, 4]])");
    }
    if (!doc.contains("canvas"))
      doc["canvas"] = plv_json::Value::object({{"width", 800}, {"height", 500}});
    auto loaded = model::load_chart(doc);
    EXPECT_TRUE(loaded.has_value()) << json;
    if (loaded) laid.chart = std::move(*loaded);
    laid.spacing = bar::spacing_presets(true);
    laid.solved.plot = {100, 50, 600, 400};
    scale(0, 10, 2.5);
  }

  void scale(double min, double max, double interval) {
    laid.values.min = min;
    laid.values.max = max;
    laid.values.interval = interval;
    laid.solved.values = laid.values;
  }

  bar::Inputs inputs() const { return bar::Inputs(laid.chart, laid.measured, laid.spacing); }
};

inline std::vector<std::string> ids_of(const std::vector<plv_pptx_scene::Element>& elements,
                                       std::string_view prefix = "") {
  std::vector<std::string> ids;
  for (const plv_pptx_scene::Element& e : elements) {
    if (e.id.rfind(prefix, 0) == 0) ids.push_back(e.id);
  }
  return ids;
}

}  // namespace plv_pptx_engine::testing
