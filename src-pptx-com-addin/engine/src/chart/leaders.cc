/*
 * Builds the leader lines that join a chart label to its point or bar, as visible three-point
 * paths. line_leaders finds labels already in the scene by category and series, while bar_leaders
 * walks labels, placements and elements in parallel. Both read the document's "leadline" settings,
 * drop labels that stand close enough to what they describe, choose a target and hand over to
 * chart::leader for the path. Geometry is worked out in pixels and scaled by kPt only when written
 * to an Element, so values read back from an element's bounds must be divided by kPt first.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "plv_pptx_engine/chart/colour.h"
#include "plv_pptx_engine/bar/chart_model.h"
#include "plv_pptx_engine/details/label_geometry.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/solver/records.h"
#include "plv_pptx_engine/chart/leaders.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/scatter/border.h"
#include "plv_pptx_engine/chart/scene_markers.h"
#include "plv_pptx_engine/chart/scene_paint.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/values_axis.h"

namespace plv_pptx_engine {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;

namespace {

// Points per pixel, at 96 pixels and 72 points to the inch: 12 px become 9 pt.
constexpr double kPt = 0.75;

// Passes a null object through, so lookups can be chained on an absent parent without a check at
// each step.
const plv_json::Value* member(const plv_json::Value* object, std::string_view key) {
  return object ? plv_json::find(*object, key) : nullptr;
}

bool is_text(const plv_json::Value* v, std::string_view text) {
  return v && v->is_string() && v->get_ref<const std::string&>() == text;
}

// A number written as text, such as "12", gives nothing, so the caller's default applies.
std::optional<double> number(const plv_json::Value* v) {
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

std::optional<std::string> text_of(const plv_json::Value* v) {
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// +1 for positive values and for 0 or non-finite ones, so that an elbow
// always has a direction.
double sign(double v) {
  if (!std::isfinite(v) || v == 0) return 1;
  return v < 0 ? -1 : 1;
}

// The switches every leader family shares: off when "enabled" is false or
// "mode" is "never".
bool leaders_off(const plv_json::Value* settings) {
  // Only a boolean false counts here. An absent key or a value of another type leaves leaders on,
  // and so do absent settings as a whole.
  const plv_json::Value* enabled = member(settings, "enabled");
  if (enabled && enabled->is_boolean() && !enabled->get<bool>()) return true;
  return is_text(member(settings, "mode"), "never");
}

}  // namespace

namespace chart {

// The label's centre and size, the target, min_length and elbow are all in pixels. The line leaves
// the middle of the label edge that faces the target, runs `elbow` along one axis, then goes
// straight to the target. min_length is compared with the straight distance from that edge to the
// target, not with the length along the bend.
std::optional<Element> leader(const plv_json::Value& settings, std::string id, double cx, double cy,
                              double w, double h, std::string_view route, double tx, double ty,
                              double min_length, double elbow) {
  const double dx = tx - cx;
  const double dy = ty - cy;
  // The larger centre-to-target distance picks the edge, and a tie goes sideways. A 40 by 10 label
  // centred at (0, 0) with its target at (60, 20) starts at (20, 0); with an elbow of 12 it bends
  // at (32, 0) and ends at (60, 20).
  const bool sideways = std::fabs(dx) >= std::fabs(dy);
  double sx = cx;
  double sy = cy;
  if (sideways) {
    sx = dx >= 0 ? cx + w / 2 : cx - w / 2;
  } else {
    sy = dy >= 0 ? cy + h / 2 : cy - h / 2;
  }
  // The route decides only the direction of the first leg; the start edge stays as chosen above.
  // Any text other than the two named routes follows that edge.
  const bool horizontal_first =
      route == "horizontal-first" || (route != "vertical-first" && sideways);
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

  Element e;
  e.id = std::move(id);
  e.kind = ElementKind::Line;
  e.visible = true;
  e.path = std::vector<PathSeg>{PathSeg::move(sx * kPt, sy * kPt), PathSeg::line(bx * kPt, by * kPt),
                                PathSeg::line(tx * kPt, ty * kPt)};
  // The bend can lie outside the span from start to target, so it has to take part in the bounds.
  const double x0 = std::min({sx, bx, tx});
  const double x1 = std::max({sx, bx, tx});
  const double y0 = std::min({sy, by, ty});
  const double y1 = std::max({sy, by, ty});
  e.bounds = {x0 * kPt, y0 * kPt, (x1 - x0) * kPt, (y1 - y0) * kPt};

  // Callers pass a JSON null when the document has no leader settings; each style lookup below
  // then falls to its default.
  const plv_json::Value* object = settings.is_object() ? &settings : nullptr;
  const std::string colour = text_of(member(object, "color")).value_or("#666666");
  const double opacity = number(member(object, "opacity")).value_or(0.9);
  // When over_white gives nothing, the leader keeps its path and width but gets no stroke colour.
  if (auto blended = over_white(colour, opacity)) e.stroke = paint(*blended);
  if (auto width = number(member(object, "width"))) {
    e.stroke_width_pt = *width * kPt;
  } else {
    e.stroke_width_pt = 0.6375;  // 0.85 px
  }
  return e;
}

// `so_far` must already hold the placed data labels, because their positions are read from its
// bounds. The result follows the order of the line points, not that of the labels.
std::vector<Element> line_leaders(const bar::Chart& chart, const bar::Values& values,
                                  const bar::Box& plot, const std::vector<Element>& so_far,
                                  const bar::Inputs& inputs) {
  std::vector<Element> out;
  const plv_json::Value* settings =
      plv_json::find_path(chart.document, {"annotations", "dataLabels", "leadline"});
  if (leaders_off(settings)) return out;
  const bool always = is_text(member(settings, "mode"), "always");
  const double min_length = number(member(settings, "minLength")).value_or(18);
  const double elbow = number(member(settings, "elbowOffset")).value_or(12);
  const std::string route = text_of(member(settings, "route")).value_or("auto");
  const bool to_anchor = is_text(member(settings, "attachTo"), "anchor");
  static const plv_json::Value kNull;
  const plv_json::Value& leader_settings = settings ? *settings : kNull;

  if (so_far.empty()) return out;
  const bar::SeriesPoints lines = bar::line_points(chart, values, plot);
  if (lines.empty()) return out;

  // The first visible data label of each (category, series).
  std::map<std::pair<std::uint32_t, std::uint32_t>, const Element*> labels;
  for (const Element& e : so_far) {
    if (e.kind != ElementKind::DataLabel || !e.visible || !e.category || !e.series) continue;
    // emplace leaves an existing entry alone, which is what makes the first label win. The map
    // points into `so_far` and copies nothing.
    labels.emplace(std::pair(*e.category, *e.series), &e);
  }
  if (labels.empty()) return out;

  for (const auto& line : lines) {
    const std::size_t s = line.first;
    for (const bar::LinePoint& p : line.second) {
      // Element keys have 32 bits; a larger index would wrap in the casts below and match another
      // point's label.
      if (p.category > UINT32_MAX || s > UINT32_MAX) continue;
      auto found = labels.find(std::pair(static_cast<std::uint32_t>(p.category),
                                         static_cast<std::uint32_t>(s)));
      if (found == labels.end()) continue;
      const Element& label = *found->second;
      const double x = label.bounds.x / kPt;
      const double y = label.bounds.y / kPt;
      const double w = label.bounds.w / kPt;
      const double h = label.bounds.h / kPt;
      const double cx = x + w / 2;
      double cy = y + h / 2;
      // For a label with text, cy is an offset from the top of its box, not the middle: a recorded
      // offset if the inputs have one for this content, else an estimate from the font size. At
      // the default 11 pt, f is 14.67 px, a is 13 and b is -9.19, so cy is y + 9.19.
      if (label.text) {
        double b = 0;
        if (auto recorded = details::measured_box_y(
                inputs.measured, {"LineChartRenderer", "ComboChartRenderer"}, label.text->content)) {
          b = *recorded;
        } else {
          const double f = label.text->size_pt ? *label.text->size_pt * 4 / 3 : 11.0 * 4 / 3;
          const double a = std::round(0.905 * f);
          b = -(a - 0.2595 * f);
        }
        cy = y - b;
      }
      const double ddx = cx - p.x;
      const double ddy = cy - p.y;
      // A label that sits on its point gets no leader even in "always" mode, unlike in the radius
      // test below.
      if (std::sqrt(ddx * ddx + ddy * ddy) <= 0.5) continue;

      const auto marker = marker_style(chart.document, "line", s, p.category, "#000000", false);
      // Half the side of the square kept free around the point: at least 2 px with a marker, 5 px
      // without.
      const double r = marker ? std::max(marker->radius, 2.0) : 5.0;
      // This tests a square, not a circle: with r = 5, an offset of (4, -5) is skipped and (0, 6)
      // goes on.
      if (std::fabs(cx - p.x) <= r && std::fabs(cy - p.y) <= r && !always) continue;

      label_placement::Point target{p.x, p.y};
      if (!to_anchor) {
        target = scatter::border_point({p.x - r, p.y - r, p.x + r, p.y + r}, {cx, cy});
      }
      auto made = leader(leader_settings,
                         "leadline-" + std::to_string(p.category) + "-" + std::to_string(s), cx, cy,
                         w, h, route, target.x, target.y, min_length, elbow);
      // The minimum length still applies in "always" mode.
      if (!made) continue;
      made->series = static_cast<std::uint32_t>(s);
      made->category = static_cast<std::uint32_t>(p.category);
      out.push_back(std::move(*made));
    }
  }
  return out;
}

}  // namespace chart

namespace details {

// Totals attach to the label's anchor by default, except in waterfall, mekko and barMekko charts
// and those with combo lines, where the leader ends on the bar's border.
LeaderDefaults LeaderDefaults::totals(const bar::Chart& chart) {
  const plv_json::Value* type = plv_json::find(chart.document, "chartType");
  const bool attach = !(chart.stacking == bar::Stacking::Waterfall || has_combo_lines(chart) ||
                        is_text(type, "mekko") || is_text(type, "barMekko"));
  return {18, attach, "auto"};
}

LeaderDefaults LeaderDefaults::data_labels(const bar::Chart& chart) {
  // Area charts accept leaders from 8 px up and start them horizontally.
  if (chart.area) return {8, false, "horizontal-first"};
  return {18, false, "auto"};
}

bool has_combo_lines(const bar::Chart& chart) {
  if (!chart.combo) return false;
  return std::find(chart.combo->is_line.begin(), chart.combo->is_line.end(), true) !=
         chart.combo->is_line.end();
}

// Entry k of `labels`, `placed` and `elements` must describe the same label; the element supplies
// only the id, series and category.
std::vector<Element> bar_leaders(const seed::Laid& laid, bool totals, const LeaderDefaults& defaults,
                                 std::span<const label_placement::Label> labels,
                                 std::span<const label_placement::State> placed,
                                 std::span<const Element> elements) {
  std::vector<Element> out;
  const plv_json::Value* settings = plv_json::find_path(
      laid.chart.document, {"annotations", totals ? "totals" : "dataLabels", "leadline"});
  if (leaders_off(settings)) return out;
  const bool always = is_text(member(settings, "mode"), "always");
  bool attach = defaults.attach;
  // Any text other than "anchor" turns attaching off; an absent or non-text value keeps the
  // chart's default.
  if (auto to = text_of(member(settings, "attachTo"))) attach = *to == "anchor";
  double min_length = defaults.min_length;
  if (auto v = number(member(settings, "minLength")); v && std::isfinite(*v)) min_length = *v;
  const std::string route = text_of(member(settings, "route")).value_or(defaults.route);
  static const plv_json::Value kNull;
  const plv_json::Value& leader_settings = settings ? *settings : kNull;

  // Stopping at the shortest list avoids reading past the end of the others.
  const std::size_t n = std::min({labels.size(), placed.size(), elements.size()});
  for (std::size_t k = 0; k < n; ++k) {
    const label_placement::Label& label = labels[k];
    const label_placement::Point p = placed[k].pos;
    const double ax = p.x - label.anchor.x;
    const double ay = p.y - label.anchor.y;
    // A label within 0.5 px of its anchor needs no leader. "always" lifts this test and the inside
    // test, but a label without a mark is still skipped.
    if (std::sqrt(ax * ax + ay * ay) <= 0.5 && !always) continue;
    if (!label.mark) continue;
    const label_placement::Rect& m = *label.mark;
    const bool inside = m.x0 <= p.x && p.x <= m.x1 && m.y0 <= p.y && p.y <= m.y1;
    if (inside && !always) continue;
    const label_placement::Point target = attach ? label.anchor : scatter::border_point(m, p);
    auto made = chart::leader(leader_settings, "leadline-" + elements[k].id, p.x, p.y, label.w,
                              label.h, route, target.x, target.y, min_length, 12);
    if (!made) continue;
    made->series = elements[k].series;
    made->category = elements[k].category;
    out.push_back(std::move(*made));
  }
  return out;
}

}  // namespace details

}  // namespace plv_pptx_engine
