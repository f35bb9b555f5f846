// Fill colours of series, bar segments and waterfall bars, and the columns
// and connector lines of waterfall charts.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::bar {

// The built-in series palette, indexed by series index modulo 8.
inline constexpr std::array<std::string_view, 8> kSeriesPalette = {
    "#8B0000", "#FF4500", "#FFD700", "#ADFF2F", "#1E90FF", "#0000FF", "#8B00FF", "#FF00FF"};

std::string series_colour(const model::Chart& chart, std::size_t series);
std::string segment_colour(const model::Chart& chart, std::size_t point, std::size_t series);

// Every bar segment's colour of one chart, read from its document once. The
// seed scene, the restyle and the data labels each need the colour of every
// cell, and each `segment_colour` call walks the document's overrides, legend
// and sheet colours anew: on a large chart those walks cost more than drawing.
class SegmentColours {
 public:
  SegmentColours() = default;  // knows no cell: every read goes to the document
  explicit SegmentColours(const model::Chart& chart);
  // `segment_colour(chart, point, series)`, from the table for a cell of the
  // chart it was made from. `chart` must be that chart.
  std::string at(const model::Chart& chart, std::size_t point, std::size_t series) const;

 private:
  std::size_t series_ = 0;
  std::size_t points_ = 0;
  std::vector<std::string> colours_;  // series by series, each point by point
};
std::string waterfall_total_colour(const model::Chart& chart, std::size_t column);
std::string waterfall_series_colour(const model::Chart& chart, std::size_t column,
                                    std::size_t series);

// One column of a waterfall chart.
struct WfColumn {
  std::vector<std::pair<std::size_t, double>> segments;  // (series, amount) drawn here
  std::vector<std::pair<std::size_t, double>> carried;   // per series, sum since the last start
  double base = 0;                                       // running total before the column
  double delta = 0;                                      // the column's change (0 for a total)
  double end = 0;                                        // base + delta
  double positive = 0;                                   // sum of the positive pieces
  double negative = 0;                                   // sum of the negative pieces
  bool is_total = false;
  bool start_bar = false;
  bool fresh = false;  // starts from 0: column 0 or a start bar
  bool show_segments = false;
};

// A line between two neighbouring waterfall bars, in pixels.
struct Connector {
  double x0 = 0, y0 = 0;
  std::size_t column = 0;  // the column it leads into
  double x1 = 0, y1 = 0;
};

std::vector<WfColumn> waterfall_columns(const model::Chart& chart);
// The lowest and highest value that the bar of column `index` covers: a total
// column after the first stands on zero, every other column floats from the
// running total before it.
std::pair<double, double> waterfall_span(const WfColumn& column, std::size_t index);
// `rect` is the plot rectangle (x, y, width, height).
std::vector<Connector> waterfall_connectors(const model::Chart& chart, const Values& values,
                                            const plv_pptx_scene::Rect& rect);

}  // namespace plv_pptx_engine::bar
