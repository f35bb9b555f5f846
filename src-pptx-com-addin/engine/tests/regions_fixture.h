// Chart documents and regions for the shaded-region tests.
#pragma once

#include <string_view>

#include <gtest/gtest.h>
#include <plv_json/json.h>

#include "plv_pptx_engine/shaded_regions/shaded_regions.h"

namespace plv_pptx_engine::testing_regions {

// A chart document of `kind` with the series grid `series_data` on an
// 800 x 500 canvas.
inline plv_json::Value document(
    std::string_view kind,
    std::string_view series_data = R"([["", "A", "B"], ["S1", 1, 2], ["S2", 3, 4]])") {
  plv_json::Value doc = plv_json::Value::object();
  doc["chartType"] = std::string(kind);
  doc["seriesData"] = plv_json::must_parse(series_data);
  doc["canvas"] = {{"width", 800}, {"height", 500}};
  return doc;
}

// A combination chart: bars "Bars" (10, 20) on the left primary axis and the
// line "Line" (1, 2) bound to the right secondary axis.
inline plv_json::Value combo_document() {
  plv_json::Value doc = document("combo", R"([["", "A", "B"], ["Bars", 10, 20], ["Line", 1, 2]])");
  doc["combo"] = plv_json::must_parse(R"({"seriesTypes": {"1": "line"}})");
  doc["axes"] = plv_json::must_parse(R"({
    "left": {"id": "primaryRange", "visible": true},
    "right": {"id": "secondaryRange", "visible": true, "boundSeries": [1]}
  })");
  return doc;
}

// A scatter chart with the points (1, 2), (4, 5) and (6, 3).
inline plv_json::Value scatter_document() {
  return document("scatter", R"([["", "X", "Y"], ["p", 1, 2], ["q", 4, 5], ["r", 6, 3]])");
}

// A region read from its JSON form; the test fails when it does not read.
inline shaded_regions::ShadedRegion region(std::string_view json) {
  auto r = shaded_regions::ShadedRegion::from_json(plv_json::must_parse(json));
  EXPECT_TRUE(r.has_value()) << json;
  return r.value_or(shaded_regions::ShadedRegion{});
}

}  // namespace plv_pptx_engine::testing_regions
