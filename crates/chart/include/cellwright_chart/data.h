#pragma once
// A sheet chart's series as plain data, resolved against the live cells: what every chart
// kind draws from.

#include <cstdint>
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

// The shapes a point marker is drawn as; a symbol this drawing has no shape for is a circle.
enum class MarkerShape : std::uint8_t {
  Circle,
  Square,
  Diamond,
  Triangle,
  X,
  Star,
  Dash,
  Dot,
  Plus,
  None
};

// A series' own marker with its colours through the theme: the fill (the series colour where
// the file gave none), the outline (none: white round filled shapes, the fill for the x, plus
// and star, which are strokes only) and the radius, half the marker's size.
struct MarkerData {
  MarkerShape shape = MarkerShape::Circle;
  float radius = 3.5f;
  Rgba fill;
  std::optional<Rgba> line;
  friend bool operator==(const MarkerData&, const MarkerData&) = default;
};

struct SeriesData {
  std::string name;
  // The name only tells the series' place ("Series2"): the series has none of its own (no
  // name, or empty name cells). Such a name is no automatic title of a chart of one series.
  bool place_name = false;
  std::vector<std::optional<double>> values;
  std::vector<TrendlineData> trendlines;
  std::string number_format = "General";
  std::optional<std::vector<std::optional<double>>> x_values;
  // The number-format code of the x values' first cell ("General" without x values), so that
  // dates along a scatter chart's horizontal axis read as dates.
  std::string x_number_format = "General";
  std::optional<std::vector<std::optional<double>>> bubble_sizes;
  Rgba color;
  // The colour is the palette's for the series' place: the series has none of its own.
  bool palette_color = false;
  bool secondary = false;
  bool smooth = false;
  ChartKind kind = ChartKind::ColumnClustered;
  std::optional<MarkerData> marker;  // none: the kind's markers, in the series colour
  // Every cell of its values lies in hidden rows or columns: the drawing leaves it out, as
  // Excel does, while its place among the record's series (and its colour) stays.
  bool hidden = false;
};

struct ChartData {
  std::vector<std::string> categories;
  // The categories as date serials when every one of them is a date (a number its cell shows
  // in a date format) or empty (none at its place), with the first date's format code to label
  // a date axis in; none when any category is something else.
  std::optional<std::vector<std::optional<double>>> category_dates;
  std::string date_format;
  bool date_system_1904 = false;
  std::vector<SeriesData> series;
  // Per point, for the kinds coloured point by point.
  std::vector<Rgba> point_colors;
};

}  // namespace cellwright_chart
