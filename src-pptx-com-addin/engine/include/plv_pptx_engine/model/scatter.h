// The points of a scatter (and bubble) chart and the data range they need.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <plv_json/json.h>

namespace plv_pptx_engine::model {

struct Chart;

struct ScatterPoint {
  std::string name;              // the row's label cell as text
  std::string series;            // the series the point belongs to
  double x = 0;                  // finite
  double y = 0;                  // finite
  double size = 0;               // bubble size; NaN or infinite when missing
  std::size_t index = 0;         // position among the kept points
  std::size_t series_index = 0;  // position of `series` in Scatter::series
};

struct Scatter {
  std::vector<ScatterPoint> points;  // in row order
  std::vector<std::string> series;  // distinct names, first appearance order
  double radius = 5;                // plain marker radius in pixels
  double max_size = 0;              // largest |size| among finite sizes
  bool sized = false;               // drawn as a bubble chart

  // Reads the points from `seriesData` rows [name, x, y, size, series].
  static Scatter load(const plv_json::Value& document);

  // The marker radius of one point, plain or bubble.
  double radius_of(const ScatterPoint& point) const;
};

// A cell as a float: numbers as they are, strings by their longest leading
// decimal number; NaN for anything else.
double parse_float(const plv_json::Value& cell);

// A cell as text: null is empty, a string itself, anything else compact JSON.
std::string js_string(const plv_json::Value& cell);

// The range (lo, hi) of the visible points along x (x_axis true) or y,
// widened so the markers fit the plot; (0, 1) without a scatter model.
std::pair<double, double> fitted(const Chart& chart, bool x_axis);

}  // namespace plv_pptx_engine::model
