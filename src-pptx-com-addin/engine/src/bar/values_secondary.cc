/*
 * Builds the secondary value axis of a combination chart: range, tick interval, number format and
 * sample labels. secondary_range supplies the data range to the raw bounds, the scale and the
 * samples alike. On a horizontal chart retick_secondary stores an interval in the chart, and
 * secondary_values then uses it instead of searching again, so it has to run before the scale is
 * read if its length and extent are to count.
 */
#include "plv_pptx_engine/bar/values_secondary.h"

#include <cmath>
#include <limits>

#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::bar {

namespace doc = plv_pptx_engine::document;

namespace {

// The range the secondary axis must cover; 0 to 0 without a combination model.
std::pair<double, double> secondary_range(const model::Chart& chart) {
  if (!chart.combo) return {0.0, 0.0};
  double lo = 0;
  double hi = chart.line_like ? -std::numeric_limits<double>::infinity() : 0.0;
  for (double v : combo_values(chart, true)) {
    lo = std::fmin(lo, v);
    hi = std::fmax(hi, v);
  }
  if (!std::isfinite(hi)) hi = 0;
  return {lo, hi};
}

std::optional<double> positive(const plv_json::Value& v) {
  auto n = doc::number(v);
  if (n && *n > 0) return n;
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<double, double>> secondary_raw_bounds(const model::Chart& chart) {
  if (!chart.secondary_axis()) return std::nullopt;
  return secondary_range(chart);
}

std::optional<Values> secondary_values_in(const model::Chart& chart, std::optional<AxisFit> fit) {
  const plv_json::Value* axis = chart.secondary_axis();
  if (!axis) return std::nullopt;
  const plv_json::Value& labels = doc::at(*axis, "labels");
  const auto [dmin, dmax] = secondary_range(chart);

  // A lone custom bound is kept here even where the primary axis would drop
  // it; only two that contradict each other are both ignored.
  const auto read_min = doc::number(doc::at(labels, "customMin"));
  const auto read_max = doc::number(doc::at(labels, "customMax"));
  // A bound that would cut into the data is ignored, and the data's own end stands in for it
  // below.
  bool has_min = read_min && std::isfinite(*read_min) && *read_min <= dmin;
  bool has_max = read_max && std::isfinite(*read_max) && *read_max >= dmax;
  const double cmin = has_min ? *read_min : dmin;
  const double cmax = has_max ? *read_max : dmax;
  if (has_min && has_max && !(cmax > cmin)) {
    has_min = false;
    has_max = false;
  }

  double i;
  // The stored interval counts only when no fit is passed. retick_secondary passes one and so gets
  // a fresh choice, not the value stored before.
  if (!fit && chart.secondary_interval && chart.horizontal) {
    i = *chart.secondary_interval;
  } else {
    const double length =
        fit ? fit->length : (chart.horizontal ? chart.canvas_width : chart.canvas_height);
    // This is the extent for font size 12: 12 * 1.3333 * 1.2.
    double extent = 19.19952;
    if (fit) {
      extent = fit->extent;
    } else if (auto font = doc::number(doc::at(labels, "fontSize"))) {
      extent = *font * 1.3333 * 1.2;
    }
    const auto preferred = positive(doc::at(labels, "preferredTickInterval"));
    const auto current = positive(doc::at(labels, "customTickInterval"));
    const TickRules rules = TickRules::of(chart.document);
    // With a custom bound in force the search favours intervals that divide it, so that snapping
    // below leaves the bound where it was set.
    if (has_min || has_max) {
      i = retick_bounds(has_min, has_max, preferred, current, rules.continuous_x,
                        rules.fixed_percent, has_min ? cmin : dmin, has_max ? cmax : dmax, length,
                        extent);
    } else {
      i = retick(preferred, current, rules.continuous_x, rules.fixed_percent, dmin, dmax, length,
                 extent);
    }
  }

  Values out;
  out.interval = i;
  // A custom bound is snapped outward from its own value, while a data end is first extended to 0.
  // Breaks and category sums are not filled in for this axis.
  out.min = has_min ? snap_down(cmin, i) : -(std::ceil(-std::fmin(dmin, 0.0) / i) * i);
  out.max = has_max ? snap_up(cmax, i) : i * std::ceil(std::fmax(dmax, 0.0) / i);
  return out;
}

std::optional<Values> secondary_values(const model::Chart& chart) {
  return secondary_values_in(chart, std::nullopt);
}

void retick_secondary(model::Chart& chart, double length, double extent) {
  if (!chart.horizontal || !chart.secondary_axis()) return;
  chart.secondary_interval.reset();
  if (auto v = secondary_values_in(chart, AxisFit{length, extent})) {
    chart.secondary_interval = v->interval;
  }
}

plv_json::Value secondary_format(const plv_json::Value& axis) {
  const plv_json::Value& labels = doc::at(axis, "labels");
  const plv_json::Value& number_format = doc::at(labels, "numberFormat");
  const plv_json::Value& format = doc::at(labels, "format");
  // An object under numberFormat wins. A format object on its own is wrapped as a custom format,
  // so format_number gets one shape for both.
  if (!number_format.is_object() && format.is_object()) {
    plv_json::Value custom = plv_json::Value::object();
    custom["mode"] = "custom";
    custom["customFormat"] = format;
    return custom;
  }
  return number_format;
}

std::vector<std::string> secondary_sample_labels(const model::Chart& chart) {
  const plv_json::Value* axis = chart.secondary_axis();
  if (!axis) return {};
  // The samples are the ends and the middle of the unrounded range, not of the snapped axis: 0 to
  // 50 gives labels for 0, 25 and 50.
  const auto [a, b] = secondary_range(chart);
  const plv_json::Value format = secondary_format(*axis);
  return {format_number(format, a), format_number(format, (a + b) * 0.5), format_number(format, b)};
}

}  // namespace plv_pptx_engine::bar
