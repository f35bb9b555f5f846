// The line series of line and combination charts, and the plain straight
// line element that the axis painters share.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "path_points.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/chart/area_paths.h"
#include "plv_pptx_engine/details/gridlines.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/markers.h"
#include "plv_pptx_engine/paint/scene_paint.h"

namespace plv_pptx_engine::chart {

using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;

// Starts from an empty list and hands it to the overload below, so both forms give the same
// elements in the same order.
std::vector<plv_pptx_scene::Element> combo_lines(const model::Chart& chart,
                                                 const bar::Values& values,
                                                 const plv_pptx_scene::Rect& plot) {
  std::vector<Element> out;
  combo_lines(chart, values, plot, out);
  return out;
}

// Appends to `out` and leaves what is already there. Each series adds its line first and its
// points after it. The series number picks the override, the colour and the line style, so it must
// stay the chart's own index.
void combo_lines(const model::Chart& chart, const bar::Values& values,
                 const plv_pptx_scene::Rect& plot, std::vector<Element>& out) {
  const Value& document = chart.document;
  const Value* line_object = document::member(document, "line");
  const Value* overrides = document::member(line_object, "overrides");
  for (const auto& entry : bar::line_points(chart, values, plot)) {
    const std::size_t s = entry.first;
    const std::vector<bar::LinePoint>& line_points = entry.second;
    const Value* over = document::member(overrides, document::index_key(s));
    const std::string colour = paint::series_colour(document, s);
    const details::LineStyle style = details::combo_line_style(chart, s);

    // The series' override wins, then the setting for all lines, then cardinal. The parameter
    // below is looked up separately, so a series can override one and inherit the other.
    std::string_view curve_type = "cardinal";
    if (auto t = document::text(document::member(over, "curveType"))) {
      curve_type = *t;
    } else if (auto u = document::text(document::member(line_object, "curveType"))) {
      curve_type = *u;
    }
    // The curve type decides what this number does. Cardinal scales its tangents by (1 - 0.85) / 6
    // = 0.025, catmullRom takes 0.85 as its exponent, and basis ignores it.
    double parameter = 0.85;
    if (auto p = document::number(document::member(over, "curveParameter"))) {
      parameter = *p;
    } else if (auto q = document::number(document::member(line_object, "curveParameter"))) {
      parameter = *q;
    }

    std::vector<CurvePoint> pts;
    pts.reserve(line_points.size());
    for (const bar::LinePoint& p : line_points) pts.push_back({p.x, p.y});
    std::vector<PathSeg> path;
    // The parameter always counts as given here, since 0.85 stands in when the document has none.
    curve_into(path, pts, curve_type, true, FirstCommand::Move, parameter);
    // A series with one point gives a path of one move command, which has nothing to stroke. It
    // gets no line element but still reaches the points below.
    if (path.size() > 1) {
      Element e;
      e.id = "line-" + std::to_string(s);
      e.kind = ElementKind::Line;
      e.series = static_cast<std::uint32_t>(s);
      // The bounds come from the series' points, not from the flattened curve. `path` is scaled
      // separately, and that has to happen before it is moved into the element.
      e.bounds = paths_detail::bounds_pt(pts);
      paths_detail::scale_to_pt(path);
      e.path = std::move(path);
      e.stroke = paint::paint(colour);
      e.stroke_width_pt = style.width * kPt;
      // Dash lengths are carried in stroke widths; a line without width has
      // no such unit, and stays solid.
      if (style.dash && style.width > 0) {
        std::vector<double> dash;
        dash.reserve(style.dash->size());
        // Both numbers are still unscaled here, so kPt does not enter the ratio: a dash of 4 on a
        // line of width 2 is stored as 2.
        for (double d : *style.dash) dash.push_back(d / style.width);
        e.dash = std::move(dash);
      }
      e.visible = true;
      out.push_back(std::move(e));
    }
    paint::SeriesPoints points(document, "line", s, colour,
                               paint::series_shows_points(document, "line", s));
    for (const bar::LinePoint& p : line_points) points.append(p.category, p.x, p.y, out);
  }
}

// The bounds hold the start point and the signed distance to the end, so a line drawn leftwards
// from x 10 to x 4 has a width of -6 * kPt. No path is set.
plv_pptx_scene::Element line(std::string id, std::string_view colour, double x1, double y1,
                             double x2, double y2, double width) {
  Element e;
  e.id = std::move(id);
  e.kind = ElementKind::Other;
  e.bounds = {x1 * kPt, y1 * kPt, (x2 - x1) * kPt, (y2 - y1) * kPt};
  e.stroke = paint::paint(colour);
  e.stroke_width_pt = width * kPt;
  e.visible = true;
  return e;
}

}  // namespace plv_pptx_engine::chart
