// Line and area series drawn as scene paths, and the curve interpolation
// both share. Curves are computed in pixels and flattened into straight
// line-to commands (12 per span); the painters scale everything they put
// into an element by 0.75 to points.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/measured.h"

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::bar {
struct Values;
}  // namespace plv_pptx_engine::bar
namespace plv_pptx_engine::chart {

// A point (x, y) in pixels.
struct CurvePoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const CurvePoint&, const CurvePoint&) = default;
};

// How the first point of a curve enters the path.
enum class FirstCommand { Move, Line };

// Appends the curve through `points` to `path`. Known types are "cardinal"
// (monotone when one coordinate is strictly monotone), "catmullRom" and
// "basis"; an absent or other type draws a polyline. The parameter counts
// only when `has_parameter`.
void curve_into(std::vector<plv_pptx_scene::PathSeg>& path, const std::vector<CurvePoint>& points,
                std::optional<std::string_view> type, bool has_parameter, FirstCommand first,
                double parameter);

// Appends the monotone cubic through `points` (the current point of `path`
// being the first of them); false, with nothing appended, when neither x nor
// y is strictly monotone.
bool monotone_into(std::vector<plv_pptx_scene::PathSeg>& path,
                   const std::vector<CurvePoint>& points);

// The areas of a stacked area chart: every fill "area-{s}", then every
// outline run "areaLine-{s}-{run}", then the point markers. Empty for other
// charts.
std::vector<plv_pptx_scene::Element> area_paths(const model::Chart& chart,
                                                const bar::Values& values,
                                                const plv_pptx_scene::Rect& plot);

// (top colour, bottom colour) of a gradient area fill; none for a solid fill
// or an unparseable colour.
std::optional<std::pair<std::string, std::string>> area_gradient(const plv_json::Value& area,
                                                                 std::string_view series_colour);

// The line series of line and combination charts: per series the line
// "line-{s}" (when it has more than one command), then its point markers.
std::vector<plv_pptx_scene::Element> combo_lines(const model::Chart& chart,
                                                 const bar::Values& values,
                                                 const plv_pptx_scene::Rect& plot);
// The same appended to `out`, where a long series' markers stay.
void combo_lines(const model::Chart& chart, const bar::Values& values,
                 const plv_pptx_scene::Rect& plot, std::vector<plv_pptx_scene::Element>& out);

// A straight stroked element of kind other from (x1, y1) to (x2, y2), pixels;
// `width` in pixels.
plv_pptx_scene::Element line(std::string id, std::string_view colour, double x1, double y1,
                             double x2, double y2, double width);

}  // namespace plv_pptx_engine::chart
