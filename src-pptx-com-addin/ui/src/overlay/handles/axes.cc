/*
 * Builds ValueAxis records from a chart document and its finished layout, for the primary range,
 * the secondary range and the x axis of a scatter chart. Three entry functions pick a side and a
 * Scale and pass both to build, which measures the placed axis line, reads that side's label
 * settings and collects the tick intervals that fit. Geometry is kept in chart pixels from the
 * chart's corner, while placed bounds use 0.75 units per pixel. view_layout makes a layout
 * callback that answers with the existing scene when the document is unchanged.
 */
#include <algorithm>
#include <array>

#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/model/scatter.h"
#include "plv_pptx_handles/axis.h"
#include "plv_pptx_ui/overlay/handles/handles.h"
#include "plv_pptx_ui/overlay/handles/paths.h"

namespace plv_pptx_ui::overlay_handles {

using plv_json::Value;

namespace {

const Value* axis_object(const Value& doc, std::string_view side) { return plv_json::find_path(doc, {"axes", side}); }

// A missing axis, a missing id and an id that is not a string all count as no match.
bool axis_id_is(const Value& doc, std::string_view side, std::string_view id) {
  const Value* axis = axis_object(doc, side);
  const Value* v = axis ? plv_json::find(*axis, "id") : nullptr;
  return v && v->is_string() && v->get_ref<const std::string&>() == id;
}

// An empty result tells a missing or non-numeric setting apart from a real 0.
std::optional<double> number(const Value* v) {
  if (v && v->is_number()) return plv_json::as_double(*v);
  return std::nullopt;
}

std::string chart_type(const Value& doc) {
  const Value* t = plv_json::find(doc, "chartType");
  return t && t->is_string() ? t->get_ref<const std::string&>() : std::string("stackedBar");
}

// The view points into the document, so the document must outlive it. Unlike chart_type there is
// no default: a missing key gives an empty view.
std::string_view text_of(const Value& doc, std::string_view key) {
  const Value* t = plv_json::find(doc, key);
  return t && t->is_string() ? std::string_view(t->get_ref<const std::string&>()) : std::string_view();
}

// The scale an axis setup reads its range and tick interval from.
struct Scale {
  // min and max become the ends of the axis geometry; raw_min and raw_max feed the choice of
  // intervals and the label samples.
  double min = 0, max = 0, interval = 0;
  double raw_min = 0, raw_max = 0;
};

// Gives nothing when no placed element is called "axisLine-" plus the side, since the whole
// geometry is measured from that line.
std::optional<ValueAxis> build(const SetupInputs& in, const std::string& side, const Scale& scale,
                               bool vertical_uses_paddings, std::string_view range) {
  const std::string line_id = "axisLine-" + side;
  auto line = std::find_if(in.placed.begin(), in.placed.end(), [&](const auto& p) { return p.id == line_id; });
  if (line == in.placed.end()) return std::nullopt;
  ValueAxis a;
  a.side = side;
  a.raw_min = scale.raw_min;
  a.raw_max = scale.raw_max;
  auto& g = a.geometry;
  g.min = scale.min;
  g.max = scale.max;
  const auto& b = line->bounds;
  // Shift to the chart's corner first, then divide: with chart_left 100, a line placed at x 130
  // has L = 30 / 0.75 = 40 pixels.
  const double L = (b.x - in.chart_left) / 0.75, T = (b.y - in.chart_top) / 0.75;
  const double B = (b.y + b.h - in.chart_top) / 0.75, W = (b.x + b.w - in.chart_left) / 0.75 - L;
  g.line_x = L;
  g.line_y = T;
  g.side_code = side == "top" ? 2 : side == "right" ? 1 : side == "bottom" ? 3 : 0;
  if (g.vertical()) {
    // A vertical axis starts at the bottom and ends at the top, so larger values get smaller y.
    // Both ends are already chart pixels and need no offset.
    g.start_px = B;
    g.end_px = T;
    g.offset_px = 0;
  } else {
    // A horizontal axis is measured along itself from 0 to its width. Its left end is kept apart
    // in offset_px, which value_at takes off and pixel_of does not add.
    g.start_px = 0;
    g.end_px = W;
    g.offset_px = L;
  }
  const Value* labels = plv_json::find_path(in.document, {"axes", side, "labels"});
  static const Value kNull;
  const Value& P = labels ? *labels : kNull;
  const auto font = number(plv_json::find(P, "fontSize"));
  // The fallback equals a font size of 12, as 12 * 1.3333 = 15.9996.
  const double F = font ? *font * 1.3333 : 15.9996;
  const auto& chart = in.laid.chart;
  const auto& solved = in.laid.solved;
  if (g.vertical()) {
    a.plot_length = chart.canvas_height;
    // The flag matters for vertical axes only; the secondary axis passes false and keeps the full
    // canvas height. Horizontal axes take their paddings off in either case.
    if (vertical_uses_paddings)
      a.plot_length -= solved.top.get("topChartPadding").start + solved.bottom.get("bottomChartPadding").start;
    a.label_room = F * 1.2;
  } else {
    const std::string_view named = text_of(P, "fontFamily");
    // text_of gives the same empty view for a missing key and an empty name, so the value is
    // looked up again and Arial is used only where no string is set.
    const Value* family_value = plv_json::find(P, "fontFamily");
    const std::string family = family_value && family_value->is_string() ? std::string(named) : "Arial";
    const Value* fmt = plv_json::find(P, "numberFormat");
    const Value format = fmt ? *fmt : Value();
    double M = 0;
    // The widest of the labels at the low end, the middle and the high end sets the room: widths
    // 20, 35 and 30 give 35 * 1.2 = 42. A measurement that fails is skipped, and if none succeeds
    // the font size stands in.
    for (double v : {a.raw_min, (a.raw_min + a.raw_max) / 2, a.raw_max}) {
      const auto w = platform::text_w(in.platform, in.laid, plv_pptx_engine::bar::format_number(format, v), family, F);
      if (const double* d = std::get_if<double>(&w)) M = std::max(M, *d);
    }
    a.label_room = (M > 0 ? M : F) * 1.2;
    a.plot_length = chart.canvas_width - solved.left.get("leftChartPadding").start -
                    solved.right.get("rightChartPadding").start;
  }
  const auto rules = plv_pptx_engine::bar::TickRules::of(in.document);
  a.continuous = rules.continuous_x;
  a.fixed_percent = rules.fixed_percent;
  a.interval_options = plv_pptx_engine::bar::interval_options(a.continuous, a.fixed_percent, a.raw_min, a.raw_max,
                                                              a.plot_length, a.label_room);
  // Whether raising the maximum by two ticks changes the drawing at all.
  Value probe = in.document;
  // The change is made on a copy, so the real document stays as it is. With a maximum of 100 and
  // ticks of 20 the trial maximum is 140. If either layout yields no scene, the bounds count as
  // having no effect.
  if (put_bound(probe, "axes." + side + ".labels.customMax", Value(scale.max + 2 * scale.interval))
          .ok()) {
    const auto before = in.layout(in.document);
    const auto after = in.layout(probe);
    const auto* s0 = std::get_if<plv_pptx_scene::Scene>(&before);
    const auto* s1 = std::get_if<plv_pptx_scene::Scene>(&after);
    a.bounds_effective = s0 && s1 && s0->elements != s1->elements;
  }
  a.preferred_interval = number(plv_json::find(P, "preferredTickInterval"));
  a.custom_interval = number(plv_json::find(P, "customTickInterval"));
  a.custom_min = number(plv_json::find(P, "customMin"));
  a.custom_max = number(plv_json::find(P, "customMax"));
  a.zero_in_range = plv_pptx_handles::axis::zero_must_be_in_range(chart_type(in.document), range);
  return a;
}

}  // namespace

// A range of zero width would divide by zero, so it maps to the middle of the line. With 0 to 100
// drawn from pixel 300 up to 100, the value 25 lands on 250.
double AxisGeometry::pixel_of(double value) const {
  if (max == min) return (start_px + end_px) / 2;
  return start_px + (end_px - start_px) * (value - min) / (max - min);
}

// Values beyond the ends are extrapolated, not clamped. For a horizontal line at offset 50, 200
// long, over 0 to 100, q = 100 gives 25; a line of no length gives min.
double AxisGeometry::value_at(double q) const {
  const double along = vertical() ? q : q - offset_px;
  if (end_px == start_px) return min;
  return min + (max - min) * (along - start_px) / (end_px - start_px);
}

// Tries other bounds against the plot length and label room fixed by build, so label widths are
// not measured again for the new range.
std::optional<std::vector<double>> ValueAxis::options_for(double lo, double hi) const {
  auto list = plv_pptx_engine::bar::interval_options(continuous, fixed_percent, lo, hi, plot_length, label_room);
  if (list.empty()) return std::nullopt;
  return list;
}

// The flags can overlap: "mekko" sets both mekko and percent, while "barMekko" sets mekko alone.
Bars Bars::of(const Value& document) {
  const std::string_view type = text_of(document, "chartType");
  Bars b;
  b.horizontal = text_of(document, "orientation") == "horizontal";
  b.waterfall = type == "waterfall";
  b.mekko = type == "mekko" || type == "barMekko";
  b.percent = type == "mekko" || type == "stackedBar100" || type == "stackedArea100";
  return b;
}

// The side that suits the orientation wins if it carries the primary range; otherwise the first
// match in the loop's order does. With no match the preferred side is still returned, and build
// gives nothing if it has no placed line.
std::string value_side(const Value& document) {
  const std::string preferred = text_of(document, "orientation") == "horizontal" ? "bottom" : "left";
  if (axis_id_is(document, preferred, "primaryRange")) return preferred;
  for (std::string_view side : {"left", "bottom", "top", "right"}) {
    if (axis_id_is(document, side, "primaryRange")) return std::string(side);
  }
  return preferred;
}

std::optional<ValueAxis> value_axis(const SetupInputs& in) {
  const auto raw = plv_pptx_engine::bar::raw_bounds(in.laid.chart);
  const Scale scale{in.laid.values.min, in.laid.values.max, in.laid.values.interval, raw.first, raw.second};
  return build(in, value_side(in.document), scale, true, "primaryRange");
}

std::optional<ValueAxis> secondary_axis(const SetupInputs& in) {
  const auto raw = plv_pptx_engine::bar::secondary_raw_bounds(in.laid.chart);
  const auto values = plv_pptx_engine::bar::secondary_values(in.laid.chart);
  if (!raw || !values) return std::nullopt;
  std::optional<std::string> side;
  // The right side is tried first, so it wins if several sides carry the secondary range.
  for (std::string_view s : {"right", "left", "top", "bottom"}) {
    if (axis_id_is(in.document, s, "secondaryRange")) {
      side = std::string(s);
      break;
    }
  }
  if (!side) return std::nullopt;
  const Scale scale{values->min, values->max, values->interval, raw->first, raw->second};
  auto a = build(in, *side, scale, false, "secondaryRange");
  if (!a) return a;
  // Without a stored interval the one in use is filled in, so custom_interval is set here even
  // where the document has none.
  if (!a->custom_interval && values->interval > 0) a->custom_interval = values->interval;
  // Replaces the answer build gave: a combo chart's secondary axis never has to include zero.
  a->zero_in_range = chart_type(in.document) == "combo"
                         ? false
                         : plv_pptx_handles::axis::zero_must_be_in_range(chart_type(in.document), "secondaryRange");
  return a;
}

// Needs both scatter data and a solved x scale. The raw low end is pulled down to zero at most: 5
// becomes 0, -3 stays.
std::optional<ValueAxis> scatter_x_axis(const SetupInputs& in) {
  if (!in.laid.chart.scatter || !in.laid.solved.scatter_x) return std::nullopt;
  const auto [low, high] = plv_pptx_engine::model::fitted(in.laid.chart, true);
  const auto& x = *in.laid.solved.scatter_x;
  const Scale scale{x.min, x.max, x.interval, std::min(low, 0.0), high};
  return build(in, "bottom", scale, true, "primaryRange");
}

// The document and scene are captured by copy, so the callback can outlive the arguments. The
// platform is held as a plain pointer and must outlive the callback.
LayoutFn view_layout(const Value& document, const plv_pptx_scene::Scene& scene, platform::Platform* platform) {
  return [document, scene, platform](const Value& d) -> platform::Laidout {
    if (plv_json::equal(d, document)) return scene;
    return platform::layout(platform, d);
  };
}

}  // namespace plv_pptx_ui::overlay_handles
