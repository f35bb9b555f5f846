// A legend or size key placed outside its chart on the slide: where it sits,
// the free fractions that put it at a slide point for a chart anchored
// somewhere, and the shift that makes it travel with a copied chart.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "plv_json/json.h"

namespace plv_pptx_ui::legend_anchor {

// The room of a free element in chart pixels: the canvas and the plot
// margins (right and bottom measured from the canvas' right and bottom).
struct Frame {
  double width = 0;   // canvas width W
  double height = 0;  // canvas height H
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
};

// (slideLeft, slideTop) in slide points of the object at `key` ("legend" or
// "sizeKey") when it is free, outside the chart and both are numbers.
std::optional<std::pair<double, double>> slide_place(const plv_json::Value& document, std::string_view key);

// The element's origin on the slide for fractions (fx, fy) of a chart whose
// top-left corner is at (chart_left, chart_top) points.
std::pair<double, double> slide_point(const Frame& frame, double fx, double fy, double chart_left, double chart_top);

// The inverse of slide_point; 0 on an axis without room.
std::pair<double, double> fractions(const Frame& frame, double x, double y, double chart_left, double chart_top);

// A copy of the document with the slide places of its outside elements moved
// by (dx, dy), or none when nothing is outside.
std::optional<plv_json::Value> shifted(const plv_json::Value& document, double dx, double dy);

}  // namespace plv_pptx_ui::legend_anchor
