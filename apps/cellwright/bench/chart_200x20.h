// The chart the data-sheet benchmarks open: a line chart of 200 categories and 20 series,
// numbers with fractions.
#pragma once

#include <string>
#include <vector>

#include "plv_json/json.h"

namespace plotvane_data::bench {

inline plv_json::Value chart_200x20() {
  std::vector<plv_json::Value> rows;
  std::vector<plv_json::Value> header{plv_json::Value("")};
  for (int c = 0; c < 20; ++c) header.emplace_back("Series " + std::to_string(c + 1));
  rows.emplace_back(std::move(header));
  for (int r = 0; r < 200; ++r) {
    std::vector<plv_json::Value> row{plv_json::Value("Week " + std::to_string(r + 1))};
    for (int c = 0; c < 20; ++c) row.emplace_back(static_cast<double>(r * 20 + c) + 0.25);
    rows.emplace_back(std::move(row));
  }
  auto doc = plv_json::Value::object({{"chartType", "line"}, {"isDataTransposed", false}});
  doc["seriesData"] = plv_json::Value(std::move(rows));
  return doc;
}

}  // namespace plotvane_data::bench
