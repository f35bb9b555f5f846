/*
 * Draws leader lines that join a label box to its target in two segments with an elbow between
 * them. leader_path works out the three points in pixels or decides that no line is needed, and
 * fill_leader turns them into an element in points. Two entry points share these steps, one
 * returning a single element and one appending to a list. line_leaders uses the second for line
 * charts: it pairs the data labels already made with their points, so those labels must exist
 * before it runs.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/details/chart_leaders.h"
#include "plv_pptx_engine/details/label_geometry.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/border.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/paint/markers.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "units.h"

namespace plv_pptx_engine::chart {
namespace {

using document::member;
using document::number;
using document::text_is;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;

// +1 for positive values and for 0 or non-finite ones, so that an elbow
// always has a direction.
double sign(double v) {
  if (!std::isfinite(v) || v == 0) return 1;
  return v < 0 ? -1 : 1;
}

}  // namespace

// Leaders are off when "enabled" is the boolean false or the mode is "never"; either one is
// enough. Settings that say neither leave them on.
bool leaders_off(const plv_json::Value* settings) {
  const plv_json::Value* enabled = member(settings, "enabled");
  if (enabled && enabled->is_boolean() && !enabled->get<bool>()) return true;
  return text_is(member(settings, "mode"), "never");
}

namespace {

// The three points of a leader, in pixels: from the box edge, the elbow, the
// target.
struct LeaderPath {
  double sx, sy, bx, by, tx, ty;
};

// Starts at the middle of the box side that faces the target and bends once. For a 40 by 20 box
// centred on (100, 50), a target at (200, 80) and an elbow of 12, the points are (120, 50), (132,
// 50) and (200, 80). Returns nothing when the straight distance is below `min_length`.
std::optional<LeaderPath> leader_path(double cx, double cy, double w, double h,
                                      std::string_view route, double tx, double ty,
                                      double min_length, double elbow) {
  const double dx = tx - cx;
  const double dy = ty - cy;
  // The larger offset picks the side to leave from, and a tie counts as sideways.
  const bool sideways = std::fabs(dx) >= std::fabs(dy);
  double sx = cx;
  double sy = cy;
  if (sideways) {
    sx = dx >= 0 ? cx + w / 2 : cx - w / 2;
  } else {
    sy = dy >= 0 ? cy + h / 2 : cy - h / 2;
  }
  // The two named routes fix the direction of the first segment. Any other text, such as "auto",
  // lets it follow the side the line leaves from.
  const bool horizontal_first =
      route == "horizontal-first" || (route != "vertical-first" && sideways);
  // Measured from the edge of the box rather than its centre, so a large box close to its target
  // gets no leader.
  const double ex = tx - sx;
  const double ey = ty - sy;
  const double d = std::sqrt(ex * ex + ey * ey);
  // A non-finite length comes only from non-finite geometry: nothing to draw.
  if (!std::isfinite(d) || d < min_length) return std::nullopt;
  double bx = sx;
  double by = sy;
  if (horizontal_first) {
    bx = sx + elbow * sign(ex);
  } else {
    by = sy + elbow * sign(ey);
  }
  return LeaderPath{sx, sy, bx, by, tx, ty};
}

// Fills `e`, a fresh element, with the leader along `l`.
void fill_leader(Element& e, const LeaderPath& l, const LeaderLook& look) {
  e.kind = ElementKind::Line;
  e.visible = true;
  e.path = std::vector<PathSeg>{PathSeg::move(l.sx * kPt, l.sy * kPt),
                                PathSeg::line(l.bx * kPt, l.by * kPt),
                                PathSeg::line(l.tx * kPt, l.ty * kPt)};
  // The elbow takes part in the extent because it can lie outside the rectangle spanned by the two
  // ends.
  const double x0 = std::min({l.sx, l.bx, l.tx});
  const double x1 = std::max({l.sx, l.bx, l.tx});
  const double y0 = std::min({l.sy, l.by, l.ty});
  const double y1 = std::max({l.sy, l.by, l.ty});
  e.bounds = {x0 * kPt, y0 * kPt, (x1 - x0) * kPt, (y1 - y0) * kPt};
  e.stroke = look.stroke;
  e.stroke_width_pt = look.width_pt;
}

}  // namespace

// Reads the look once so that it can serve many leaders. Settings that are not an object give the
// defaults throughout.
LeaderLook LeaderLook::of(const plv_json::Value& settings) {
  LeaderLook look;
  const plv_json::Value* object = settings.is_object() ? &settings : nullptr;
  const std::string colour(document::text(member(object, "color")).value_or("#666666"));
  const double opacity = number(member(object, "opacity")).value_or(0.9);
  // The opacity is worked into the colour by blending it over white. When no blend results, the
  // stroke that LeaderLook starts with stays.
  if (auto blended = paint::over_white(colour, opacity)) look.stroke = paint::paint(*blended);
  if (auto width = number(member(object, "width"))) look.width_pt = *width * kPt;
  return look;
}

// For a single leader: it reads the look from the settings on each call, where append_leader takes
// one already prepared.
std::optional<Element> leader(const plv_json::Value& settings, std::string id, double cx, double cy,
                              double w, double h, std::string_view route, double tx, double ty,
                              double min_length, double elbow) {
  const std::optional<LeaderPath> path =
      leader_path(cx, cy, w, h, route, tx, ty, min_length, elbow);
  if (!path) return std::nullopt;
  Element e;
  e.id = std::move(id);
  fill_leader(e, *path, LeaderLook::of(settings));
  return e;
}

bool append_leader(std::vector<Element>& out, const LeaderLook& look, std::string_view prefix,
                   std::string_view id, double cx, double cy, double w, double h,
                   std::string_view route, double tx, double ty, double min_length, double elbow) {
  // The path is settled before the list is touched, so a false result means that nothing was
  // appended.
  const std::optional<LeaderPath> path =
      leader_path(cx, cy, w, h, route, tx, ty, min_length, elbow);
  if (!path) return false;
  Element& e = out.emplace_back();
  e.id.reserve(prefix.size() + id.size());
  e.id.append(prefix).append(id);
  fill_leader(e, *path, look);
  return true;
}

// Returns the leaders in a new list, in the order of the lines and their points. A point gets one
// when it has a visible data label that lies far enough from it.
std::vector<Element> line_leaders(const model::Chart& chart, const bar::Values& values,
                                  const plv_pptx_scene::Rect& plot,
                                  const std::vector<Element>& so_far, const bar::Inputs& inputs) {
  std::vector<Element> out;
  const plv_json::Value* settings =
      document::path(&chart.document.get(), {"annotations", "dataLabels", "leadline"});
  if (leaders_off(settings)) return out;
  const bool always = text_is(member(settings, "mode"), "always");
  // Lengths in the settings are pixels, like the rest of the geometry here until the element is
  // filled.
  const double min_length = number(member(settings, "minLength")).value_or(18);
  const double elbow = number(member(settings, "elbowOffset")).value_or(12);
  const std::string route(document::text(member(settings, "route")).value_or("auto"));
  const bool to_anchor = text_is(member(settings, "attachTo"), "anchor");
  const LeaderLook look = LeaderLook::of(settings ? *settings : document::null_value());

  if (so_far.empty()) return out;
  const bar::SeriesPoints lines = bar::line_points(chart, values, plot);
  if (lines.empty()) return out;

  // The first visible data label of each (category, series).
  std::map<std::pair<std::uint32_t, std::uint32_t>, const Element*> labels;
  // The map holds pointers into `so_far`. They stay valid because new elements go to `out`, a
  // separate list. emplace leaves an existing entry alone, which is what keeps the first label.
  for (const Element& e : so_far) {
    if (e.kind != ElementKind::DataLabel || !e.visible || !e.category || !e.series) continue;
    labels.emplace(std::pair(*e.category, *e.series), &e);
  }
  if (labels.empty()) return out;

  for (const auto& line : lines) {
    const std::size_t s = line.first;
    for (const bar::LinePoint& p : line.second) {
      // Guards the narrowing casts below: a larger index would wrap round and match the label of
      // another point.
      if (p.category > UINT32_MAX || s > UINT32_MAX) continue;
      auto found = labels.find(
          std::pair(static_cast<std::uint32_t>(p.category), static_cast<std::uint32_t>(s)));
      if (found == labels.end()) continue;
      const Element& label = *found->second;
      // Element bounds are stored in points; dividing by kPt brings them back to the pixels used
      // by the plot points.
      const double x = label.bounds.x / kPt;
      const double y = label.bounds.y / kPt;
      const double w = label.bounds.w / kPt;
      const double h = label.bounds.h / kPt;
      const double cx = x + w / 2;
      // The middle of the box serves for a label without text. Otherwise the height is taken from
      // the box top and the offset `b`, which is negative in the estimate below.
      double cy = y + h / 2;
      if (label.text) {
        double b = 0;
        if (auto recorded = details::measured_box_y(inputs.measured,
                                                    {"LineChartRenderer", "ComboChartRenderer"},
                                                    label.text->content)) {
          b = *recorded;
        } else {
          // Without a recorded offset it is estimated from the font size, 11 pt if none is given.
          // At 12 pt, f is 16 and a is 14, so b is -(14 - 4.152) = -9.848 and cy lies 9.848 px
          // below the top of the box.
          const double f = label.text->size_pt ? *label.text->size_pt * 4 / 3 : 11.0 * 4 / 3;
          const double a = std::round(0.905 * f);
          b = -(a - 0.2595 * f);
        }
        cy = y - b;
      }
      const double ddx = cx - p.x;
      const double ddy = cy - p.y;
      // A label centred on its point, within half a pixel, has no direction for a line, so it is
      // passed over even in "always" mode.
      if (std::sqrt(ddx * ddx + ddy * ddy) <= 0.5) continue;

      const auto marker =
          paint::marker_style(chart.document, "line", s, p.category, "#000000", false);
      // The marker's reach is at least 2 px, or 5 px when the point has no marker style.
      const double r = marker ? std::max(marker->radius, 2.0) : 5.0;
      // A label whose centre lies within the marker's square needs no leader unless the mode is
      // "always".
      if (std::fabs(cx - p.x) <= r && std::fabs(cy - p.y) <= r && !always) continue;

      label_placement::Point target{p.x, p.y};
      if (!to_anchor) {
        // By default the line ends on the border of the square around the point, on the side
        // towards the label, so it does not run across the marker. Attaching to "anchor" leads it
        // to the point itself.
        target = scatter::border_point({p.x - r, p.y - r, p.x + r, p.y + r}, {cx, cy});
      }
      // The minimum length applies in "always" mode too. Skipping on false is essential, since
      // out.back() below would then be an earlier leader, or nothing at all.
      if (!append_leader(out, look, "leadline-",
                         std::to_string(p.category) + "-" + std::to_string(s), cx, cy, w, h, route,
                         target.x, target.y, min_length, elbow)) {
        continue;
      }
      out.back().series = static_cast<std::uint32_t>(s);
      out.back().category = static_cast<std::uint32_t>(p.category);
    }
  }
  return out;
}

}  // namespace plv_pptx_engine::chart
