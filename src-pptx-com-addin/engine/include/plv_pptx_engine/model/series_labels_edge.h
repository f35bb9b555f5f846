// Which charts name their series at the series' ends, and on which edge.
// It stands with the model because whether the labels take a column is read
// while the model is loaded, before any layout.
#pragma once

#include <string>

#include <plv_json/json.h>

namespace plv_pptx_engine::series_labels {

// The chart kind and orientation support direct series labels.
bool supported(const plv_json::Value& document);

// The plot edge of the labels: "left" or "right", or "top" or "bottom" on a
// horizontal chart.
std::string edge(const plv_json::Value& document);

}  // namespace plv_pptx_engine::series_labels
