// The facts about a laid-out bar chart that every arrow painter asks for:
// category slots, bar width, the value an arrow end refers to and its pixel,
// the room a column's total label needs, the positions along the category
// axis where level-line labels and level-arrow spines may stand, and how
// difference arrows that share a bar are spread apart.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/arrow_geometry/geometry.h"
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/flags/flags.h"

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model
namespace plv_pptx_engine::bar {
struct Inputs;
struct Stack;
}  // namespace plv_pptx_engine::bar
namespace plv_pptx_engine::seed {
struct Laid;
}
namespace plv_pptx_engine::solver {
struct Render;
}

namespace plv_pptx_engine::annotations {

// One collected arrow: its key, both columns and the arrow object.
struct Keyed {
  std::string key;
  std::size_t start = 0;
  std::size_t end = 0;
  const plv_json::Value* arrow = nullptr;
};

// The members of annotations.<collection> in key order with usable columns.
std::vector<Keyed> collect(const model::Chart& chart, std::string_view collection);

// The series that share a cluster: not hidden, not drawn as lines, reversed
// with the stack order when there are at least two.
std::vector<std::size_t> clustered_series(const model::Chart& chart);

struct Geo {
  std::vector<double> starts;
  std::vector<double> widths;
  std::optional<std::vector<bar::WfColumn>> waterfall;
  const seed::Laid* layout = nullptr;
  const bar::Inputs* inputs = nullptr;
  const solver::Render* frame = nullptr;
  double bar_width = 0;
  flags::Switches switches;

  const model::Chart& chart() const;
  bool horizontal() const;
  // The pixel of a value along the value axis.
  double pixel(double value) const;
  std::pair<std::optional<std::size_t>, std::optional<std::size_t>> ends(
      const plv_json::Value& arrow) const;
  double value_at(std::size_t column, std::optional<std::size_t> series) const;
  double clear(std::size_t column, std::optional<std::size_t> series, double value) const;
  double between(std::size_t column,
                 const std::pair<std::optional<std::size_t>, std::optional<std::size_t>>& ends,
                 bool smaller) const;
  // How far a column between the ends of an arrow over the bars (a CAGR
  // arrow, or a difference arrow above them) reaches towards larger values:
  // a waterfall column's bar floats on the running total, so it is the bar's
  // top, not the sum of the column's own values; otherwise as `between` with
  // the larger value.
  double top_between(
      std::size_t column,
      const std::pair<std::optional<std::size_t>, std::optional<std::size_t>>& ends) const;
  double centre_at(std::size_t column, std::optional<std::size_t> series) const;
  // Obstacles: canvas rectangles (pixels) of labels already laid out.
  std::optional<arrow_geometry::Ctx> arrow_ctx(
      const std::vector<plv_pptx_scene::Rect>& obstacles = {}) const;
  std::vector<double> positions() const;
  // The line series' points, computed once per geometry.
  const bar::SeriesPoints& line_points() const;
  // The clustered series list, computed once per geometry.
  const std::vector<std::size_t>& cluster() const;
  // The point of a line series at a category, or nullptr.
  const bar::LinePoint* line_point(std::size_t series, std::size_t category) const;

 private:
  std::vector<double> compute_positions() const;
  mutable std::optional<std::vector<std::size_t>> cluster_;
  mutable std::optional<bar::SeriesPoints> line_points_;
  mutable std::vector<const std::vector<bar::LinePoint>*> line_index_;
  mutable std::optional<std::vector<double>> positions_;
};

// The geometry borrows `laid` and `inputs`: both must outlive it.
std::optional<Geo> geo(const seed::Laid& laid, const bar::Inputs& inputs,
                       flags::Switches switches = flags::Switches::process());
std::optional<Geo> geo(const seed::Laid& laid, const bar::Inputs&& inputs,
                       flags::Switches switches = flags::Switches::process()) = delete;

std::vector<arrow_geometry::Offsets> difference_offsets(const std::vector<Keyed>& arrows,
                                                        bool clustered, double width);

// Positions along the category axis.
std::pair<std::optional<double>, std::optional<double>> arrow_edge_bands(
    const model::Chart& chart, const bar::Stack& first_side, const bar::Stack& last_side);
std::vector<double> spine_positions(const model::Chart& chart, const std::vector<double>& starts,
                                    const bar::Stack& left_side, const bar::Stack& right_side,
                                    double bar_width);
std::vector<double> spine_positions_h(const model::Chart& chart, const std::vector<double>& starts,
                                      const bar::Stack& top_side, const bar::Stack& bottom_side,
                                      double bar_width);
std::vector<double> variable_width_positions(const model::Chart& chart,
                                             const std::vector<double>& starts,
                                             const std::vector<double>& widths,
                                             const bar::Stack& first_side,
                                             const bar::Stack& last_side);
std::optional<std::vector<double>> variable_width_snaps(const model::Chart& chart,
                                                        const bar::Stack& first_side,
                                                        const bar::Stack& last_side, double from,
                                                        double to);
std::optional<std::vector<double>> point_snaps(const model::Chart& chart,
                                               const bar::Stack& first_side,
                                               const bar::Stack& last_side, double from, double to);

}  // namespace plv_pptx_engine::annotations
