// The secondary value axis of combination charts.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <plv_json/json.h>

#include "plv_pptx_engine/bar/values_axis.h"

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::bar {

// An (axis length, label extent) pair that replaces the canvas-based choice.
struct AxisFit {
  double length = 0;
  double extent = 0;
};

std::optional<std::pair<double, double>> secondary_raw_bounds(const model::Chart& chart);
std::optional<Values> secondary_values(const model::Chart& chart);
std::optional<Values> secondary_values_in(const model::Chart& chart, std::optional<AxisFit> fit);
// Keeps the interval for a horizontal chart's plot length in
// `chart.secondary_interval`.
void retick_secondary(model::Chart& chart, double length, double extent);
// The number format of the secondary axis's labels.
plv_json::Value secondary_format(const plv_json::Value& axis);
// Three labels (minimum, middle, maximum) that size the label column.
std::vector<std::string> secondary_sample_labels(const model::Chart& chart);

}  // namespace plv_pptx_engine::bar
