#pragma once
// A sheet chart's series as plain data, resolved against the live cells: what every chart
// kind draws from.

#include <optional>
#include <string>
#include <vector>

#include "cellwright_chart/prim.h"
#include "cellwright_model/features.h"

namespace cellwright_chart {

using cellwright_model::features::ChartKind;

struct TrendlineData {
  cellwright_model::features::TrendlineKind kind;
  std::optional<std::string> name;
  double forward = 0;
  double backward = 0;
  std::optional<double> intercept;
  bool display_equation = false;
  bool display_r_squared = false;
  std::optional<cellwright_model::style::Color> color;
  std::optional<float> width;
  cellwright_model::features::LineDash dash = cellwright_model::features::LineDash::Solid;
  // Its own colour through the theme, else the series colour.
  Rgba resolved_color;
};

struct SeriesData {
  std::string name;
  std::vector<std::optional<double>> values;
  std::vector<TrendlineData> trendlines;
  std::string number_format = "General";
  std::optional<std::vector<std::optional<double>>> x_values;
  std::optional<std::vector<std::optional<double>>> bubble_sizes;
  Rgba color;
  bool secondary = false;
  bool smooth = false;
  ChartKind kind = ChartKind::ColumnClustered;
};

struct ChartData {
  std::vector<std::string> categories;
  std::vector<SeriesData> series;
  // Per point, for the kinds coloured point by point.
  std::vector<Rgba> point_colors;
};

}  // namespace cellwright_chart
