// A chart's scene placed in overlay coordinates: one record per element the
// overlay hit-tests, with its lines, areas and leaders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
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
  // False for a part kept though the chart does not paint it (a hidden line
  // marker, selectable as a point of its line; a text box whose text draws
  // no character).
  bool drawn = true;
  // The radius of the corners the element is drawn with all around (a
  // bubble, a round marker), in points: its box's corners beyond the
  // rounding show what lies under it.
  std::optional<double> corner;
  // Half the width of the outline it is drawn with, in points: the outline
  // runs along the box's edge, half of it outside.
  double edge = 0;
  // For a text laid out wider than it reads (a title in a box as wide as
  // the chart), the box its lines fill: a press is on it only there.
  std::optional<plv_pptx_scene::Rect> text_box;
};

// The hit-testable elements of the scene, moved by the origin, in scene order.
std::vector<Placed> place(const plv_pptx_scene::Scene& scene, double origin_x, double origin_y);
std::optional<HitLine> line_stroke(const plv_pptx_scene::Element& element, double origin_x, double origin_y);
std::optional<std::vector<Point>> path_points(const plv_pptx_scene::Element& element, double origin_x,
                                              double origin_y);
// The two end points of an axis line, gridline or hairline without a path.
std::optional<std::pair<Point, Point>> straight_line(const plv_pptx_scene::Element& element, double origin_x,
                                                     double origin_y);

// What the user selected inside a chart, named by element keys.
struct Selection {
  struct Series {
    std::uint32_t index = 0;
    friend bool operator==(const Series&, const Series&) = default;
  };
  struct Totals {
    friend bool operator==(const Totals&, const Totals&) = default;
  };
  struct Element {
    std::string key;
    friend bool operator==(const Element&, const Element&) = default;
  };
  struct Axis {
    std::string side;
    friend bool operator==(const Axis&, const Axis&) = default;
  };
  struct Parts {
    std::vector<Selection> entries;
    friend bool operator==(const Parts&, const Parts&) = default;
  };
  std::variant<Series, Totals, Element, Axis, Parts> value;
  friend bool operator==(const Selection&, const Selection&) = default;

  // None for no entries, the entry itself for one, else a multi-selection.
  static std::optional<Selection> from_parts(std::vector<Selection> parts);
  // The placed keys the selection covers, in placed order.
  static std::vector<std::string> keys(const Selection& selection, const std::vector<Placed>& placed);
  static std::string family(const Selection& selection);
  // The bar series named, sorted and distinct.
  static std::vector<std::uint32_t> bar_series(const Selection& selection);
};

// The axis side named by an axis line, tick mark or axis label key.
std::optional<std::string> axis_side(std::string_view key);
// The break number of an axis-break key, all digits.
std::optional<std::string> break_of(std::string_view key);

}  // namespace plv_pptx_ui::overlay_geom
