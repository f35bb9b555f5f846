// Break marks of a value axis with breaks. A mark is built in a frame (u, v)
// with u across the value axis and v along it, so one geometry serves
// vertical and horizontal charts; it is turned into chart coordinates only
// when written into an element.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "path_points.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/chart/break_marks.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/js_math/js_math.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "units.h"

namespace plv_pptx_engine::chart {
namespace {

using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;

// A mark's edge takes a point every few pixels; a document canvas can be any
// size, so the number of points of one edge is bounded.
constexpr std::size_t kMaxEdgeSteps = 100000;

// The union of the segments of one bar group: its band across the value
// axis and its extent along it, in pixels.
struct Group {
  double cross_start = 0;
  double cross_end = 0;
  double value_min = 0;
  double value_max = 0;
};

// The defaults apply when no configured entry covers the break, or when the covering entry leaves
// a setting out.
struct BreakStyle {
  std::string style = "slashPair";
  bool full_width = false;
};

BreakStyle style_of(const Value& axis, double start, double end) {
  BreakStyle out;
  const Value* breaks = document::member(axis, "breaks");
  if (breaks == nullptr || !breaks->is_array()) return out;
  for (const Value& entry : *breaks) {
    const auto from = document::number(document::member(entry, "domainStart"));
    const auto to = document::number(document::member(entry, "domainEnd"));
    // An entry has to contain the whole break: for a break from 20 to 80, an entry from 10 to 90
    // matches and one from 30 to 90 does not. Writing the comparisons negated also rejects NaN.
    if (!from || !to || !(*from <= start) || !(*to >= end)) continue;
    if (auto style = document::text(document::member(entry, "style"))) out.style = *style;
    out.full_width = document::text(document::member(entry, "coverageMode")) == "fullWidth";
    // The first covering entry wins, even if it names no style, so the order of the entries
    // matters when they overlap.
    return out;
  }
  return out;
}

// Bar groups keyed by (category, series part), in ascending key order.
std::map<std::pair<std::size_t, std::size_t>, Group> groups_of(const model::Chart& chart,
                                                               const bar::SegmentMap& segments) {
  // Just clustered charts that are not horizontal keep one group per series. Elsewhere the second
  // key is 0, so all segments of a category merge: series 0 and 1 of category 2 give (2, 0) and
  // (2, 1) in the first case and a single (2, 0) in the second.
  const bool by_series = !chart.horizontal && chart.stacking == model::Stacking::Clustered;
  std::map<std::pair<std::size_t, std::size_t>, Group> out;
  for (const auto& entry : segments) {
    const plv_pptx_scene::Rect& b = entry.second;
    const std::pair<std::size_t, std::size_t> key{entry.first.first,
                                                  by_series ? entry.first.second : 0};
    Group g;
    if (chart.horizontal) {
      g = {b.y, b.y + b.h, b.x, b.x + b.w};
    } else {
      g = {b.x, b.x + b.w, b.y, b.y + b.h};
    }
    // emplace leaves an existing group untouched and returns it, so the first segment sets the
    // extent and later ones widen it.
    auto [it, fresh] = out.emplace(key, g);
    if (!fresh) {
      Group& u = it->second;
      u.cross_start = std::min(u.cross_start, g.cross_start);
      u.cross_end = std::max(u.cross_end, g.cross_end);
      u.value_min = std::min(u.value_min, g.value_min);
      u.value_max = std::max(u.value_max, g.value_max);
    }
  }
  return out;
}

// The cubic Bézier from (e, p) to (e + f, p) with both control points at
// height p + l, sampled at t = 1/8 .. 1.
void hump_into(std::vector<CurvePoint>& out, double e, double f, double p, double l) {
  const CurvePoint p0{e, p};
  const CurvePoint p1{e + 0.55 * f, p + l};
  const CurvePoint p2{e + 0.45 * f, p + l};
  const CurvePoint p3{e + f, p};
  // Sampling starts at 1/8 because the start point is expected to be in `out` already, either from
  // the caller or as the end of the previous hump. At t = 1/2 the curve is 0.75 * l away from p,
  // so an l of -3 peaks at 2.25 pixels.
  for (int i = 1; i <= 8; ++i) {
    const double t = static_cast<double>(i) / 8;
    const double mt = 1 - t;
    out.push_back({mt * mt * mt * p0.x + 3 * mt * mt * t * p1.x + 3 * mt * t * t * p2.x +
                       t * t * t * p3.x,
                   mt * mt * mt * p0.y + 3 * mt * mt * t * p1.y + 3 * mt * t * t * p2.y +
                       t * t * t * p3.y});
  }
}

// An edge stroke: the slanted line itself for "slashPair", a chain of humps
// seven pixels long for every other style.
std::vector<CurvePoint> stroke_points(std::string_view style, double a, double b, double p) {
  if (style == "slashPair") return break_line(style, a, b, p);
  std::vector<CurvePoint> out{{a, p}};
  double e = a;
  double sign = -1;
  // The step limit ends the loop on a huge span. An empty or NaN span never enters it and leaves
  // just the start point.
  for (std::size_t step = 0; e < b && step < kMaxEdgeSteps; ++step) {
    // The last hump takes whatever width remains, and its height shrinks in proportion. A span of
    // 17 gives humps 7, 7 and 3 wide with control heights of -3, 3 and about -1.29, so the stroke
    // ends at b without a steep spike.
    const double f = std::min(7.0, b - e);
    hump_into(out, e, f, p, sign * 3 * f / 7);
    e = e + f;
    sign = -sign;
  }
  return out;
}

// Points of the mark frame mapped to chart coordinates.
std::vector<CurvePoint> to_chart(const std::vector<CurvePoint>& uv, bool horizontal) {
  // In a vertical chart u is already x and v is y. In a horizontal chart the value axis runs along
  // x, so the two swap.
  if (!horizontal) return uv;
  std::vector<CurvePoint> out;
  out.reserve(uv.size());
  for (const CurvePoint& q : uv) out.push_back({q.y, q.x});
  return out;
}

// Leaves fill and stroke unset: break_mark fills the closed mask and strokes the open edges.
Element mark_element(std::string id, const std::vector<CurvePoint>& xy, bool closed) {
  Element e;
  e.id = std::move(id);
  e.kind = ElementKind::Other;
  e.visible = true;
  std::vector<PathSeg> path;
  path.reserve(xy.size() + 1);
  for (std::size_t k = 0; k < xy.size(); ++k) {
    path.push_back(k == 0 ? PathSeg::move(xy[k].x, xy[k].y) : PathSeg::line(xy[k].x, xy[k].y));
  }
  if (closed) path.push_back(PathSeg::close());
  paths_detail::scale_to_pt(path);
  e.path = std::move(path);
  // The bounds come from `xy`, which is still in pixels after the path has been scaled.
  e.bounds = paths_detail::bounds_pt(xy);
  return e;
}

}  // namespace

// Gives the outline used for the mask, in frame coordinates and running from a to b. Any style
// other than "slashPair" and "wave" becomes a zigzag.
std::vector<CurvePoint> break_line(std::string_view style, double a, double b, double p) {
  if (style == "slashPair") return {{a, p + 3}, {b, p - 3}};
  const double span = b - a;
  if (style == "wave") {
    // About one step for every two pixels, and at least 20: a span of 100 gives 50 steps, a span
    // of 10 still 20.
    double n = std::max(20.0, std::ceil(span / 2));
    // The count has to be capped before the cast below, because converting a double that doesn't
    // fit into size_t is undefined.
    if (!(n <= static_cast<double>(kMaxEdgeSteps))) n = std::isnan(n) ? 20 : kMaxEdgeSteps;
    std::vector<CurvePoint> out;
    const std::size_t count = static_cast<std::size_t>(n);
    out.reserve(count + 1);
    for (std::size_t i = 0; i <= count; ++i) {
      const double t = span * static_cast<double>(i) / n;
      // The sine crosses p every 7 pixels and swings 3 pixels to either side, so a full wave is 14
      // pixels long.
      out.push_back({a + t, p - 3 * js_math::sin(kPi * t / 7)});
    }
    return out;
  }
  std::vector<CurvePoint> out{{a, p}};
  double d = 0;
  // Teeth are 7 pixels apart and the last is shortened to end at the span: 17 pixels give points
  // at 7, 14 and 17, offset by -3, +3 and -3. A span of zero or less leaves just the start point.
  for (std::size_t i = 1; d < span && i <= kMaxEdgeSteps; ++i) {
    d = std::min(d + 7, span);
    out.push_back({a + d, i % 2 == 1 ? p - 3 : p + 3});
  }
  return out;
}

// Appends three elements: a white mask covering the gap from p1 to p2, then one black stroke along
// each edge.
void break_mark(std::vector<plv_pptx_scene::Element>& out, std::string_view id, bool horizontal,
                std::string_view style, double a, double b, double p1, double p2) {
  const std::string base(id);
  std::vector<CurvePoint> polygon = break_line(style, a, b, p1);
  const std::vector<CurvePoint> far_edge = break_line(style, a, b, p2);
  // The far edge is added backwards so the polygon goes round the gap. In the same direction as
  // the first edge, its sides would cross.
  polygon.insert(polygon.end(), far_edge.rbegin(), far_edge.rend());
  Element mask = mark_element(base + "-mask", to_chart(polygon, horizontal), true);
  mask.fill = paint::paint("#FFFFFF");
  // The mask has to enter the list ahead of the strokes, which partly overlap it along both edges.
  out.push_back(std::move(mask));

  // The suffixes follow p1 and p2, not the screen: in a horizontal chart "-top" is the edge at p1
  // on the x axis.
  const std::pair<const char*, double> edges[] = {{"-top", p1}, {"-bottom", p2}};
  for (const auto& edge : edges) {
    Element e = mark_element(base + edge.first,
                             to_chart(stroke_points(style, a, b, edge.second), horizontal), false);
    e.stroke = paint::paint("#000000");
    e.stroke_width_pt = 1.5 * kPt;
    out.push_back(std::move(e));
  }
}

// Marks across the bars or the whole plot go to `plot` and the small ones on the axis line to
// `axis`, so the caller can place the two sets separately.
BreakMarks break_marks(const model::Chart& chart, const bar::Values& values,
                       const plv_pptx_scene::Rect& plot, bool axis_marks) {
  BreakMarks out;
  if (values.breaks.empty()) return out;
  const bool horizontal = chart.horizontal;
  const auto groups = groups_of(chart, bar::segments(chart, values, plot));
  const Value& axis = chart.primary_axis();
  for (std::size_t k = 0; k < values.breaks.size(); ++k) {
    const double start = values.breaks[k].start;
    const double end = values.breaks[k].end;
    const BreakStyle style = style_of(axis, start, end);
    double p1 = 0;
    double p2 = 0;
    if (horizontal) {
      p1 = plot.x + values.offset(start, plot.w);
      p2 = plot.x + values.offset(end, plot.w);
    } else {
      // Offsets grow upwards but y grows downwards, so the break's end gives p1. With the plot's
      // lower edge at 200 and offsets of 80 and 90 for start and end, p1 is 110 and p2 is 120,
      // which keeps p1 the smaller one as in the horizontal case.
      p1 = (plot.y + plot.h) - values.offset(end, plot.h);
      p2 = (plot.y + plot.h) - values.offset(start, plot.h);
    }
    const std::string id = "axisBreak-" + std::to_string(k);
    // A full-width mark replaces both the group marks and the axis mark of its break, whatever
    // `axis_marks` says.
    if (style.full_width) {
      if (horizontal) {
        break_mark(out.plot, id, true, style.style, plot.y, plot.y + plot.h, p1, p2);
      } else {
        break_mark(out.plot, id, false, style.style, plot.x, plot.x + plot.w, p1, p2);
      }
      continue;
    }
    for (const auto& entry : groups) {
      const Group& g = entry.second;
      // Just groups that reach into the gap are marked. The comparisons are strict, so a bar that
      // ends exactly at the edge of the break gets no mark.
      if (!(g.value_min < p2 && g.value_max > p1)) continue;
      // The id adds the group key to the break's id, as in "axisBreak-0-2-1" for category 2 and
      // series 1. The mark extends 3 pixels past the group on both sides, so the mask covers the
      // bar's full width.
      break_mark(out.plot,
                 id + "-" + std::to_string(entry.first.first) + "-" +
                     std::to_string(entry.first.second),
                 horizontal, style.style, g.cross_start - 3, g.cross_end + 3, p1, p2);
    }
    if (axis_marks) {
      // The axis mark is 12 pixels long and centred on the plot edge that carries the value axis:
      // the lower edge in a horizontal chart, the left edge otherwise.
      const double at = horizontal ? plot.y + plot.h : plot.x;
      break_mark(out.axis, id + "-axis", horizontal, style.style, at - 6, at + 6, p1, p2);
    }
  }
  return out;
}

}  // namespace plv_pptx_engine::chart
