// The axes of a laid-out chart as shaded regions see them, and the mapping of
// region edges to layout pixels and back. A `RegionAxes` is a snapshot built
// from one laid-out chart; the drawing builds one per layout and the editing
// overlay keeps one per selected chart until it is laid out again.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/shaded_regions/shaded_regions.h"

namespace plv_pptx_engine::seed {
struct Laid;
}

namespace plv_pptx_engine::shaded_regions {

struct SnappedEdge;

// One value axis: its scale and the pixel positions of the scale's minimum
// (`start_px`) and maximum (`end_px`). Vertical axes run from the plot's
// bottom to its top, horizontal ones (and a scatter x axis) from left to
// right.
struct ValueAxis {
  bar::Values scale;
  double start_px = 0;
  double end_px = 0;

  // The pixel position of `v`, honouring axis breaks; not clamped.
  double pos(double v) const;

  // The value at pixel `px`, clamped to the scale's range.
  static double to_value(const ValueAxis& axis, double px);
};

// The category axis.
struct CategorySlots {
  std::vector<double> centres;  // pixel centre of each slot, in category order
  double step = 0;              // signed distance between the first two centres
  double first_edge = 0;        // axis end before the first category
  double last_edge = 0;         // axis end after the last category
};

// A level line of the chart.
struct LevelLineRef {
  std::string id;     // its key in "annotations" -> "levelLines"
  std::string label;  // its "label" text, or empty
  double value = 0;
  bool secondary = false;  // belongs to the secondary value axis
};

// Which edge of a region an operation addresses. Callers hand over the
// small integer; values outside the four address nothing.
enum class EdgeSelector : int { XFrom = 0, XTo = 1, YFrom = 2, YTo = 3 };

// A region placed on the axes, in layout pixels. The edge positions are set
// only for the spans the region has, in the region's own from/to order; the
// rectangle is always ordered (x0 <= x1, y0 <= y1).
struct RegionGeometry {
  std::optional<double> x_from;
  std::optional<double> x_to;
  std::optional<double> y_from;
  std::optional<double> y_to;
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
};

struct RegionAxes {
  std::vector<std::string> categories;
  std::vector<LevelLineRef> level_lines;  // ascending id order
  std::vector<double> values;             // primary-axis data values (snap targets)
  std::vector<double> secondary_values;
  std::vector<double> x_values;  // scatter points' x
  std::optional<CategorySlots> slots;
  std::optional<ValueAxis> x_axis;  // scatter x axis
  std::optional<ValueAxis> primary;
  std::optional<ValueAxis> secondary;
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  bool horizontal = false;  // category axis vertical, value axes horizontal

  // None for charts without a category axis or scatter points (pie, donut,
  // Mekko) and for an empty primary range.
  static std::optional<RegionAxes> of(const seed::Laid& laid);

  static std::optional<double> x_edge_px(const RegionAxes& axes, const RegionEdge& edge);
  static std::optional<double> y_edge_px(const RegionAxes& axes, const ValueEdge& edge,
                                         bool secondary);
  static std::optional<double> edge_px(const RegionAxes& axes, const ShadedRegion& region,
                                       EdgeSelector selector);
  // None when an edge has no position, is not finite, or a span is thinner
  // than 0.5 px.
  static std::optional<RegionGeometry> geometry(const RegionAxes& axes, const ShadedRegion& region);

  // Snapping and edits (shaded_regions_edit.h).
  static std::optional<SnappedEdge> snap(const RegionAxes& axes, const ShadedRegion& region,
                                         EdgeSelector selector, double px);
  static std::optional<double> nearest_value(const ValueAxis& axis,
                                             const std::vector<double>& values, double px);
  // A new region at pointer (x, y) for mode "categories", "values" or "area".
  static std::optional<ShadedRegion> region_at(const RegionAxes& axes, std::string_view mode,
                                               double x, double y);
};

// The pixel position of a region edge on the category axis; none for a
// `Value` edge or an axis without centres.
std::optional<double> category_edge_px(const RegionEdge& edge, const CategorySlots& slots);

}  // namespace plv_pptx_engine::shaded_regions
