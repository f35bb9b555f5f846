/*
 * Turns a laid-out scatter chart into scene elements, appended to `out` in a fixed order: bottom
 * gridlines and tick labels, then one marker per visible point, then whatever the point labels
 * add. Positions are worked out in pixels and multiplied by 0.75 to give points as the tick labels
 * and markers are written. Each marker reports its filled disc, which goes to PointLabels along
 * with the point, and the labels are placed once all points have been added.
 */
#include "plv_pptx_engine/scatter/details.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "element_ids.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/side_stacks.h"
#include "plv_pptx_engine/details/gridlines.h"
#include "plv_pptx_engine/details/label_geometry.h"
#include "plv_pptx_engine/details/labels_above.h"
#include "plv_pptx_engine/details/measure.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/paint/markers.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_engine/paint/shapes.h"
#include "plv_pptx_engine/scatter/frame.h"
#include "plv_pptx_engine/scatter/legend.h"
#include "plv_pptx_engine/scatter/point_labels.h"

namespace plv_pptx_engine::scatter {

namespace doc = plv_pptx_engine::document;
using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;
using plv_pptx_scene::Side;

namespace {

// The value at `index` of an array member, or null.
const Value& entry(const Value& list, std::size_t index) {
  // An index past the end, or a member that is not an array, yields the null value, so the
  // caller's chain of fallbacks carries on to its next source.
  if (list.is_array() && index < list.size()) return list[index];
  return doc::null_value();
}

bool series_hidden(const Value& document, const std::string& series) {
  // A series is hidden by an explicit false; a missing entry leaves it shown.
  return doc::is_false(doc::at(doc::at(document, {"scatter", "categoryVisibility"}), series));
}

std::string text_or(const Value& v, std::string fallback) {
  if (const auto t = doc::text(v)) return std::string(*t);
  return fallback;
}

bool axis_drawn(const Value& axis) {
  // The two flags have opposite defaults: `visible` must be true, while `enabled` merely must not
  // be false.
  return doc::is_true(doc::at(axis, "visible")) && !doc::is_false(doc::at(axis, "enabled"));
}

void tick_labels(const seed::Laid& laid, const bar::Inputs& inputs,
                 const std::vector<std::pair<double, double>>& ticks, double interval,
                 std::vector<Element>& out) {
  const model::Chart& chart = laid.chart;
  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  const Value& axis = doc::at(chart.document, {"axes", "bottom"});
  const Value& labels = doc::at(axis, "labels");
  if (doc::is_false(doc::at(labels, "visible"))) return;

  const std::optional<double> size = doc::number(doc::at(labels, "fontSize"));
  // Font sizes are points and at least 1, so 12 gives 16 pixels, which is also the size used when
  // none is set.
  const double px = size ? std::fmax(*size, 1) * 4 / 3 : 16;
  const std::string family = text_or(doc::at(labels, "fontFamily"), "Arial");

  double y = plot.y + plot.h + bar::bottom_axis_distance(axis);
  // Labels above the axis line drop the distance worked out just before and hang from the plot's
  // top or bottom edge instead.
  if (details::labels_above(chart)) {
    const double y0 =
        doc::text_is(doc::at(labels, "position"), "chart-top") ? plot.y : plot.y + plot.h;
    y = details::above_top(labels, 1, family, y0, 0, px).top;
  }
  // `changed` is handed to tick_format as storage and `format` is a reference, so both are kept in
  // the same scope for the whole loop.
  Value changed;
  const Value& format = bar::tick_format(doc::at(labels, "numberFormat"), interval, changed);
  const Value& by_value = doc::at(doc::at(labels, "overrides"), "byValue");
  // The line height is rounded to whole pixels before it becomes points: 16 pixels give 17.6,
  // rounded to 18, which is 13.5 points.
  const double h = std::floor(px * 1.1 + 0.5) * 0.75;

  for (std::size_t k = 0; k < ticks.size(); ++k) {
    const auto [v, x] = ticks[k];
    const std::string key = details::number_key(v);
    // Overrides are keyed by the tick's value, not its position. A hidden tick leaves a gap in the
    // element ids, because `k` keeps counting.
    if (doc::is_false(doc::at(doc::at(by_value, key), "visible"))) continue;
    std::string text = bar::format_number(format, v);
    const double w = inputs.text_w(text, family, px);
    Element e;
    e.id = id_of("axisLabel-bottom-", k);
    e.kind = ElementKind::TickLabel;
    e.side = Side::Bottom;
    // The key copies the text and has to come before the move into tick_label_text below.
    e.key = text;
    e.bounds = {(x - w * 0.5) * 0.75, y * 0.75, w * 0.75, h};
    e.text = paint::tick_label_text(std::move(text), labels, true, k, key, "center");
    out.push_back(std::move(e));
  }
}

// One marker element; `disc` receives the filled disc the label colours are
// matched against (none for a hollow bubble).
Element marker(const model::Chart& chart, const model::ScatterPoint& p, double r, double cx,
               double cy, std::optional<Disc>& disc) {
  const Value& doc = chart.document;
  const model::Scatter& sc = *chart.scatter;
  const Value& scatter = doc::at(doc, "scatter");
  // In a bubble chart, a point whose size is missing, infinite, zero or negative is drawn as an
  // outline instead of a filled disc.
  const bool hollow = sc.sized && !(std::isfinite(p.size) && p.size > 0);

  const Value& ov_raw = doc::at(doc::at(scatter, "overrides"), doc::index_key(p.index));
  // An override that is not an object is treated as null, so each lookup below falls through to
  // the series setting.
  const Value& ov = ov_raw.is_object() ? ov_raw : doc::null_value();

  const std::string colour = text_or(doc::at(ov, "color"), series_colour(doc, p.series_index));
  // The first text found wins: the point's override, then its series, then the whole chart, and a
  // circle when none is set.
  std::string shape = "circle";
  if (const auto t = doc::text(doc::at(ov, "shape"))) {
    shape = *t;
  } else if (const auto t2 = doc::text(entry(doc::at(scatter, "shapes"), p.series_index))) {
    shape = *t2;
  } else if (const auto t3 = doc::text(doc::at(scatter, "shape"))) {
    shape = *t3;
  }
  const double f = paint::shape_size_factor(shape);

  std::optional<std::string> stroke_colour;
  if (const auto t = doc::text(doc::at(ov, "stroke"))) {
    stroke_colour = std::string(*t);
  } else if (const auto t2 = doc::text(entry(doc::at(scatter, "seriesStrokes"), p.series_index))) {
    stroke_colour = std::string(*t2);
  }
  double s = 0;
  if (const auto n = doc::number(doc::at(ov, "strokeWidth"))) {
    s = *n;
  } else if (const auto n2 =
                 doc::number(entry(doc::at(scatter, "seriesStrokeWidths"), p.series_index))) {
    s = *n2;
  }

  std::optional<plv_pptx_scene::Paint> stroke;
  // Bubbles without a stroke colour get a white outline, one pixel wide if no width is set. Other
  // markers have an outline only when a colour is given, and a width alone does not create one.
  if (sc.sized) {
    if (stroke_colour) {
      stroke = paint::paint(*stroke_colour);
    } else {
      stroke = paint::paint("#FFFFFF");
      if (s == 0) s = 1;
    }
  } else if (stroke_colour) {
    stroke = paint::paint(*stroke_colour);
  }

  Element e;
  e.id = id_of("point-", p.index, "-", p.series_index);
  e.kind = ElementKind::Point;
  e.side = std::nullopt;
  e.key = doc::index_key(p.index);
  // A hollow marker uses its own colour for the outline, whatever stroke was chosen, and is at
  // least 1.5 pixels wide so that it stays visible.
  if (hollow) {
    e.stroke = paint::paint(colour);
    s = std::fmax(s, 1.5);
  } else {
    e.fill = paint::paint(colour);
    // A stroke without a positive width is dropped, so a colour alone leaves a filled marker
    // without an outline.
    if (!(s > 0)) stroke.reset();
    e.stroke = stroke;
  }
  const double half = r * f;
  // The box grows with the shape's size factor, while the path below is built from the plain
  // radius. With cx = 100, r = 10 and a factor of 1, x is 67.5 points and the width 15.
  e.bounds = {(cx - half) * 0.75, (cy - half) * 0.75, 2 * half * 0.75, 2 * half * 0.75};
  if (e.stroke) e.stroke_width_pt = s * 0.75;

  if (std::optional<std::vector<PathSeg>> path = shape_path(shape, cx, cy, r)) {
    // A cross is made of lines, so its fill goes and the marker colour becomes the stroke, 0.3 of
    // the radius wide. This replaces any stroke chosen above.
    if (shape == "cross") {
      e.fill.reset();
      e.stroke = paint::paint(colour);
      e.stroke_width_pt = r * 0.3 * 0.75;
    }
    for (PathSeg& seg : *path) {
      seg.cx *= 0.75;
      seg.cy *= 0.75;
      seg.x *= 0.75;
      seg.y *= 0.75;
    }
    e.path = std::move(*path);
  } else {
    // A shape without a path is left as a box with corners rounded by the radius, which is a
    // circle when the size factor is 1.
    e.corner_pt = r * 0.75;
  }
  if (!hollow) disc = Disc{cx, cy, r, colour};
  return e;
}

}  // namespace

const Value& label_override(const Value& document, std::size_t point) {
  const Value& overrides = doc::at(document, {"scatter", "dataLabels", "overrides"});
  // Overrides come either as an array by point index or as an object keyed by that index, and both
  // forms are accepted.
  if (overrides.is_array()) return entry(overrides, point);
  return doc::at(overrides, doc::index_key(point));
}

void details(const seed::Laid& laid, const bar::Inputs& inputs, std::vector<Element>& out) {
  const model::Chart& chart = laid.chart;
  if (!chart.scatter || !laid.solved.scatter_x) return;
  const model::Scatter& sc = *chart.scatter;
  const bar::Values& xs = *laid.solved.scatter_x;
  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  const Value& doc = chart.document;

  const bar::Values nice = x_scale(xs);
  const std::vector<std::pair<double, double>> ticks = x_ticks(xs, plot);
  const Value& axis = doc::at(doc, {"axes", "bottom"});

  if (axis_drawn(axis)) {
    std::vector<Element> lines =
        details::gridlines(doc::at(axis, "gridlines"), ticks, Side::Bottom, plot.y, plot.h);
    out.insert(out.end(), std::make_move_iterator(lines.begin()),
               std::make_move_iterator(lines.end()));
    // The labels are formatted with the interval of the unadjusted scale, though the points are
    // placed with the scale from x_scale().
    tick_labels(laid, inputs, ticks, xs.interval, out);
  }

  PointLabels labels(laid, inputs);
  for (const model::ScatterPoint& p : sc.points) {
    // Skipping a hidden series drops its markers and labels together. Ids use the point's own
    // index, so those of the remaining points do not shift.
    if (series_hidden(doc, p.series)) continue;
    const double r = sc.radius_of(p);
    const double cx = plot.x + nice.offset(p.x, plot.w);
    // Screen y grows downwards, so the offset is taken up from the bottom of the plot, whereas x
    // is added from the left.
    const double cy = plot.y + plot.h - laid.values.offset(p.y, plot.h);
    std::optional<Disc> disc;
    out.push_back(marker(chart, p, r, cx, cy, disc));
    labels.add_point(p, r, cx, cy, disc);
  }
  // Runs after the loop so that placement starts with all visible points and their discs already
  // known.
  labels.place(out);
}

}  // namespace plv_pptx_engine::scatter
