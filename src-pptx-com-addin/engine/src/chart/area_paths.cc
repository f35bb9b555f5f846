// The series of stacked area charts: one closed fill per series, its upper
// edge stroked in runs that skip stretches where the area has no thickness,
// and the point markers on that edge.
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "element_ids.h"
#include "path_points.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/chart/area_paths.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/series.h"
#include "plv_pptx_engine/paint/markers.h"
#include "plv_pptx_engine/paint/scene_paint.h"

namespace plv_pptx_engine::chart {
namespace {

using paths_detail::bounds_pt;
using paths_detail::scale_to_pt;
using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;

// One point of an area series: the category, the top and bottom of the
// area there, in pixels with x horizontal.
struct AreaPoint {
  std::size_t category = 0;
  CurvePoint top;
  CurvePoint bottom;
  bool thick = false;  // the area is thicker than 1e-9 pixels here
};

// A row or category beyond the data reads as 0, which series_points treats as not negative, so its
// ends are not swapped.
double series_value(const model::Chart& chart, std::size_t series, std::size_t category) {
  if (series >= chart.values.size()) return 0;
  const std::vector<double>& row = chart.values[series];
  return category < row.size() ? row[category] : 0;
}

// The points of every series, one per category that has a segment, in
// category order; one pass over the segments, however many series there are.
std::vector<std::vector<AreaPoint>> series_points(const model::Chart& chart,
                                                  const bar::SegmentMap& segments) {
  // Sized by the value rows and indexed by series number, so a series without segments keeps an
  // empty list and the lists stay in step with the series index in area_paths.
  std::vector<std::vector<AreaPoint>> out(chart.values.size());
  for (const auto& entry : segments) {
    const std::size_t series = entry.first.second;
    // A segment key is (category, series). One whose series has no value row is dropped here,
    // since indexing `out` with it would run past the end.
    if (series >= out.size()) continue;
    const plv_pptx_scene::Rect& b = entry.second;
    // The sign comes from the data because the rectangle gives just a position and a size. It
    // decides which end of the rectangle is the value end.
    const bool negative = series_value(chart, series, entry.first.first) < 0;
    AreaPoint p;
    p.category = entry.first.first;
    if (chart.horizontal) {
      const double centre = b.y + b.h / 2;
      double value_end = b.x + b.w;
      double base_end = b.x;
      // For a negative value the value end is the left edge, so `top` is always the end away from
      // the base, whichever side of the base it falls on.
      if (negative) std::swap(value_end, base_end);
      p.top = {value_end, centre};
      p.bottom = {base_end, centre};
      p.thick = std::fabs(value_end - base_end) > 1e-9;
    } else {
      const double centre = b.x + b.w / 2;
      double value_end = b.y;
      double base_end = b.y + b.h;
      // With y growing downwards, a segment at y 40 with height 60 gives top 40 and bottom 100 for
      // the value 5, but top 100 and bottom 40 for -5.
      if (negative) std::swap(value_end, base_end);
      p.top = {centre, value_end};
      p.bottom = {centre, base_end};
      p.thick = std::fabs(value_end - base_end) > 1e-9;
    }
    // Nothing is sorted here: the category order of each list is the iteration order of the
    // segment map. The path code relies on it to run from the first category to the last.
    out[series].push_back(p);
  }
  return out;
}

std::optional<double> number_at(const Value* object, std::string_view key) {
  return document::number(document::member(object, key));
}

}  // namespace

// Returns the top and bottom colours already blended over white, or nothing when the fill is to
// stay solid. A missing fillType counts as solid, while any text other than "solid" asks for a
// gradient.
std::optional<std::pair<std::string, std::string>> area_gradient(const plv_json::Value& area,
                                                                 std::string_view series_colour) {
  const auto fill_type = document::text(document::member(area, "fillType"));
  if (!fill_type || *fill_type == "solid") return std::nullopt;
  const auto target_text = document::text(document::member(area, "gradientTarget"));
  std::string target = "#ffffff";
  // An absent gradientTarget compares unequal to both texts, so it keeps the white target, as does
  // an unknown one.
  if (target_text == "black") {
    target = "#000000";
  } else if (target_text == "transparent") {
    // "transparent" fades towards the series colour itself at the bottom opacity, so just the
    // strength changes, not the hue.
    target = std::string(series_colour);
  }
  const double top_opacity = number_at(&area, "fillOpacityTop").value_or(0.35);
  const double bottom_opacity = number_at(&area, "fillOpacityBottom").value_or(0.05);
  auto top = paint::over_white(series_colour, top_opacity);
  auto bottom = paint::over_white(target, bottom_opacity);
  // Both ends are needed. If either colour can't be blended, the caller keeps the solid fill it
  // has already set.
  if (!top || !bottom) return std::nullopt;
  return std::pair{std::move(*top), std::move(*bottom)};
}

// Fills, outlines and markers are gathered in separate lists and joined at the end, so no series'
// fill comes after another series' outline or marker in the result. A chart without an area yields
// an empty list.
std::vector<plv_pptx_scene::Element> area_paths(const model::Chart& chart,
                                                const bar::Values& values,
                                                const plv_pptx_scene::Rect& plot) {
  std::vector<Element> fills, outlines, points;
  if (!chart.area) return fills;
  const Value& document = chart.document;
  const Value* area = document::member(document, "area");
  const Value* overrides = document::member(area, "overrides");
  const auto curve_type = document::text(document::member(area, "curveType"));
  const auto curve_parameter = number_at(area, "curveParameter");
  const bool has_parameter = curve_parameter.has_value();
  const double parameter = curve_parameter.value_or(0);
  const std::vector<std::vector<AreaPoint>> all_points =
      series_points(chart, bar::segments(chart, values, plot));

  for (std::size_t s = 0; s < chart.values.size(); ++s) {
    // Hidden series are skipped without renumbering: `s` stays the index into the data, the
    // overrides and the element ids.
    if (details::series_hidden(document, s)) continue;
    const Value* over = document::member(overrides, document::index_key(s));
    const std::vector<AreaPoint>& pts = all_points[s];
    // A single point spans no area. The series then gets no fill, no outline and no marker either,
    // because the markers are made further down in the same pass.
    if (pts.size() < 2) continue;
    const std::string colour = paint::series_colour(document, s);
    // The series' override wins, then the chart-wide area setting, then 1. The line width below
    // falls back the same way, ending at 2.
    const double opacity =
        number_at(over, "fillOpacity").value_or(number_at(area, "fillOpacity").value_or(1));

    std::vector<CurvePoint> top, bottom, all;
    top.reserve(pts.size());
    bottom.reserve(pts.size());
    for (const AreaPoint& p : pts) top.push_back(p.top);
    // The lower edge is taken from the last category back to the first, so the outline goes out
    // along the top and returns along the bottom without crossing itself.
    for (auto it = pts.rbegin(); it != pts.rend(); ++it) bottom.push_back(it->bottom);
    all = top;
    all.insert(all.end(), bottom.begin(), bottom.end());

    Element fill;
    fill.id = id_of("area-", s);
    fill.kind = ElementKind::Other;
    fill.series = static_cast<std::uint32_t>(s);
    std::vector<PathSeg> path;
    curve_into(path, top, curve_type, has_parameter, FirstCommand::Move, parameter);
    // Starting with a line rather than a move joins the end of the top edge to the bottom edge at
    // the last category. A move would begin a second subpath and split the shape. The close then
    // draws the side at the first category.
    curve_into(path, bottom, curve_type, has_parameter, FirstCommand::Line, parameter);
    path.push_back(PathSeg::close());
    scale_to_pt(path);
    fill.path = std::move(path);
    // `all` still holds pixels, since scaling changed just the path; bounds_pt works from the
    // pixel points.
    fill.bounds = bounds_pt(all);
    if (auto blended = paint::over_white(colour, opacity)) fill.fill = paint::paint(*blended);
    // A gradient replaces the solid colour, and its top colour also becomes the plain fill. This
    // runs after the solid fill is set, so a failed gradient leaves that in place.
    if (area != nullptr) {
      if (auto gradient = area_gradient(*area, colour)) {
        fill.fill = paint::paint(gradient->first);
        fill.gradient = plv_pptx_scene::Gradient{gradient->first, gradient->second};
      }
    }
    fill.visible = true;
    fills.push_back(std::move(fill));

    const double width = number_at(over, "width").value_or(number_at(area, "width").value_or(2));
    // A width of zero or less drops the outline but leaves the fill and the markers.
    if (width > 0) {
      std::size_t run_number = 0;
      std::vector<CurvePoint> run;
      // Turns the collected run into one stroked element and empties it for the next. A run
      // shorter than two points is discarded without using up a number, so the ids of a series
      // count 0, 1, 2 with no gaps.
      const auto close_run = [&]() {
        if (run.size() >= 2) {
          Element e;
          e.id = id_of("areaLine-", s, "-", run_number++);
          e.kind = ElementKind::Line;
          e.series = static_cast<std::uint32_t>(s);
          std::vector<PathSeg> line_path;
          curve_into(line_path, run, curve_type, has_parameter, FirstCommand::Move, parameter);
          scale_to_pt(line_path);
          e.path = std::move(line_path);
          e.bounds = bounds_pt(run);
          e.stroke = paint::paint(colour);
          e.stroke_width_pt = width * kPt;
          e.visible = true;
          outlines.push_back(std::move(e));
        }
        run.clear();
      };
      for (std::size_t m = 0; m + 1 < pts.size(); ++m) {
        // A stretch is stroked when either of its ends is thick, so the line reaches the point
        // where the area tapers to nothing. With points thin, thick, thin, thin, thick, the runs
        // are points 0 to 2 and points 3 to 4; the stretch from 2 to 3 is left out.
        if (pts[m].thick || pts[m + 1].thick) {
          // The left point is added just at the start of a run; later stretches share it with the
          // one before, and adding it again would double the point.
          if (run.empty()) run.push_back(pts[m].top);
          run.push_back(pts[m + 1].top);
        } else {
          close_run();
        }
      }
      // No thin stretch follows a run that reaches the last category, so it has to be closed here.
      close_run();
    }

    const bool shows_points = paint::series_shows_points(document, "area", s);
    for (const AreaPoint& p : pts) {
      // Markers take every point of the series, thin ones included, and point_element may return
      // nothing for a point.
      if (auto e = paint::point_element(document, "area", s, p.category, colour, p.top.x, p.top.y,
                                        shows_points)) {
        points.push_back(std::move(*e));
      }
    }
  }

  fills.insert(fills.end(), std::make_move_iterator(outlines.begin()),
               std::make_move_iterator(outlines.end()));
  fills.insert(fills.end(), std::make_move_iterator(points.begin()),
               std::make_move_iterator(points.end()));
  return fills;
}

}  // namespace plv_pptx_engine::chart
