// A chart's scene placed in overlay coordinates: one record per element the
// overlay hit-tests, with its lines, areas and leaders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plv_pptx_scene/scene.h"

namespace plv_pptx_ui::overlay_geom {

struct Point {
  double x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct HitLine {
  std::vector<Point> points;  // a point with both coordinates NaN breaks the line
  double tolerance = 2;
};

struct Placed {
  std::string id;
  std::optional<HitLine> hit_line;
  std::optional<std::vector<Point>> hit_area;
  std::optional<std::vector<Point>> leader;
  std::optional<std::uint32_t> series;
  std::optional<std::uint32_t> category;
  std::optional<std::pair<plv_pptx_scene::Side, double>> rounded;
  plv_pptx_scene::Rect bounds;
  plv_pptx_scene::ElementKind kind = plv_pptx_scene::ElementKind::Other;
};

// The hit-testable elements of the scene, moved by the origin, in scene order.
std::vector<Placed> place(const plv_pptx_scene::Scene& scene, double origin_x, double origin_y);
std::optional<HitLine> line_stroke(const plv_pptx_scene::Element& element, double origin_x, double origin_y);
std::optional<std::vector<Point>> path_points(const plv_pptx_scene::Element& element, double origin_x,
                                              double origin_y);
// The two end points of an axis line, gridline or hairline without a path.
std::optional<std::pair<Point, Point>> straight_line(const plv_pptx_scene::Element& element, double origin_x,
                                                     double origin_y);

}  // namespace plv_pptx_ui::overlay_geom
