// The scatter x axis per solver frame. The first frame chooses the interval
// from the document; later frames keep it (and custom bounds) so the solver
// converges, and re-tick once the frame's side stacks are known.
#include "plv_pptx_engine/scatter/frame.h"

#include <math.h>
#include <cmath>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/scatter.h"
#include "plv_pptx_engine/requests/requests.h"

namespace plv_pptx_engine::scatter {

namespace doc = plv_pptx_engine::document;

namespace {

const plv_json::Value& bottom_labels(const model::Chart& chart) {
  return doc::at(chart.document, {"axes", "bottom", "labels"});
}

std::string font_family(const plv_json::Value& labels) {
  const auto family = doc::text(doc::at(labels, "fontFamily"));
  return family ? std::string(*family) : std::string("Arial");
}

// The interval the frame keeps: the previous frame's, else the document's
// custom interval when it is a number above 0.
std::pair<bool, double> custom_interval(const bar::Inputs& inputs, const solver::Frame& previous) {
  // The first element tells whether an interval is pinned. Once a frame carries a scatter_x its
  // interval wins over the document's, so a changed customTickInterval has no effect on later
  // frames of the same solve.
  if (previous.scatter_x) return {true, previous.scatter_x->interval};
  const auto c = doc::number(doc::at(bottom_labels(inputs.chart), "customTickInterval"));
  if (c && *c > 0) return {true, *c};
  return {false, 0.0};
}

}  // namespace

// Rounds the data range outwards to whole multiples of the interval. With an interval of 20 and
// data from -15 to 95 the axis runs from -20 to 100. Without a custom minimum the lower end is at
// most 0, so data from 30 to 95 still starts at 0; a custom bound replaces the fitted one and is
// snapped instead.
bar::Values x_values(const model::Chart& chart, double interval) {
  // Zero, negative and NaN intervals become 1, which keeps the divisions below defined and the
  // returned interval positive.
  const double i = interval > 0 ? interval : 1;
  const auto [lo, hi] = model::fitted(chart, true);
  const bar::CustomBounds custom = bar::validated_custom(bottom_labels(chart), lo, hi);
  bar::Values v;
  v.interval = i;
  // Negating, taking the ceiling and negating again is a floor to a multiple of the interval.
  v.min = custom.min ? bar::snap_down(*custom.min, i) : -(std::ceil(-std::fmin(lo, 0.0) / i) * i);
  v.max = custom.max ? bar::snap_up(*custom.max, i) : i * std::ceil(hi / i);
  return v;
}

// Measures the labels at the low end, middle and high end of the range, takes the widest as the
// space a tick needs, and leaves the choice of interval to the bar tick code. The stacks matter
// for their chart padding slots alone, so the same range can get another interval once the side
// stacks change.
double x_interval_between(const bar::Inputs& inputs, const bar::Stack& left,
                          const bar::Stack& right, bool has_custom, double lo, double hi,
                          double custom) {
  const model::Chart& chart = inputs.chart;
  const plv_json::Value& labels = bottom_labels(chart);
  const auto fs = doc::number(doc::at(labels, "fontSize"));
  // A missing, zero or NaN font size counts as 12, which gives 15.9996 px.
  const double px = (fs && *fs != 0 && !std::isnan(*fs) ? *fs : 12.0) * 1.3333;
  const std::string family = font_family(labels);
  const plv_json::Value& format = doc::at(labels, "numberFormat");
  auto width = [&](double v) { return inputs.text_w(bar::format_number(format, v), family, px); };
  double widest =
      std::fmax(std::fmax(std::fmax(width(lo), 0.0), width((lo + hi) * 0.5)), width(hi));
  // Labels that measure as nothing would make the spacing 0, so the font size stands in for their
  // width.
  if (!(widest > 0)) widest = px;
  const double length = chart.canvas_width - left.get("leftChartPadding").start -
                        right.get("rightChartPadding").start;
  const auto pref = doc::number(doc::at(labels, "preferredTickInterval"));
  const std::optional<double> preferred = pref && *pref > 0 ? pref : std::nullopt;
  const std::optional<double> current = has_custom ? std::optional<double>(custom) : std::nullopt;
  const double spacing = widest * 1.2;
  const bar::TickRules rules = bar::TickRules::of(chart.document);
  const auto [flo, fhi] = model::fitted(chart, true);
  const bar::CustomBounds valid = bar::validated_custom(labels, flo, fhi);
  // With a custom bound in force the tick code is also told which ends are fixed; otherwise it
  // gets the plain range.
  if (valid.min || valid.max) {
    return bar::retick_bounds(valid.min.has_value(), valid.max.has_value(), preferred, current,
                              rules.continuous_x, rules.fixed_percent, lo, hi, length, spacing);
  }
  return bar::retick(preferred, current, rules.continuous_x, rules.fixed_percent, lo, hi, length,
                     spacing);
}

// Works in two steps: pick an interval for the raw bounds using the previous frame's side stacks,
// then let x_values snap the bounds to it. The result is provisional, because retick_x can replace
// the interval when this frame's own stacks exist.
bar::Values frame_x(const bar::Inputs& inputs, const solver::Frame& previous) {
  const model::Chart& chart = inputs.chart;
  const auto [has_custom, custom] = custom_interval(inputs, previous);
  const auto [flo, fhi] = model::fitted(chart, true);
  const bar::CustomBounds valid = bar::validated_custom(bottom_labels(chart), flo, fhi);
  const double lo = valid.min ? *valid.min : std::fmin(flo, 0.0);
  const double hi = valid.max ? *valid.max : fhi;
  const double interval =
      x_interval_between(inputs, previous.left, previous.right, has_custom, lo, hi, custom);
  bar::Values values = x_values(chart, interval);
  if (previous.scatter_x) {
    const bar::Values& p = *previous.scatter_x;
    // A custom end continues from the previous frame's value, snapped again to the new interval,
    // rather than restarting from the document. An end without a valid custom bound keeps what
    // x_values has just fitted.
    if (valid.min) {
      values.min = p.min;
      if (values.interval > 0) values.min = bar::snap_down(p.min, values.interval);
    }
    if (valid.max) {
      values.max = p.max;
      if (values.interval > 0) values.max = bar::snap_up(p.max, values.interval);
    }
  }
  return values;
}

// Changes the interval alone. The bounds stay as frame_x left them, and the pinned interval comes
// from the previous frame, not from the values passed in.
bar::Values retick_x(const bar::Inputs& inputs, const solver::Frame& previous,
                     const bar::Stack& left, const bar::Stack& right, const bar::Values& values) {
  const auto [has_custom, custom] = custom_interval(inputs, previous);
  bar::Values out = values;
  out.interval =
      x_interval_between(inputs, left, right, has_custom, values.min, values.max, custom);
  return out;
}

// Widens the range to round numbers for drawing, aiming at about ten steps. From 0 to 97 the step
// is 9.7, which rounds to 10, so the range becomes 0 to 100; the next pass finds 10 again and
// stops. The interval is left alone, and an empty, reversed or infinite range comes back
// unchanged.
bar::Values x_scale(const bar::Values& values) {
  bar::Values out = values;
  double lo = values.min;
  double hi = values.max;
  if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi)) return out;
  double previous = NAN;
  bool have_previous = false;
  for (int pass = 0; pass < 10; ++pass) {
    const double step = (hi - lo) / 10;
    const double power = std::floor(std::log10(step));
    const double error = step / ::exp10(power);
    double factor = 1;
    // The limits are the geometric means of neighbouring factors: the roots of 5 times 10, 2 times
    // 5 and 1 times 2. The step thus goes to the factor nearest to it in ratio.
    if (error >= 7.0710678118654755) {
      factor = 10;
    } else if (error >= 3.1622776601683795) {
      factor = 5;
    } else if (error >= 1.4142135623730951) {
      factor = 2;
    }
    // Steps below 1 are held as a negative reciprocal, so that rounding works with whole numbers.
    // For 0 to 0.31 the step 0.031 gives -50, meaning 0.02, and the upper end becomes -16 / -50 =
    // 0.32.
    const double inc = power >= 0 ? ::exp10(power) * factor : -::exp10(-power) / factor;
    // Widening the range can raise the step, so the loop repeats until the step settles.
    if (have_previous && inc == previous) break;
    previous = inc;
    have_previous = true;
    if (inc > 0) {
      lo = std::floor(lo / inc) * inc;
      hi = std::ceil(hi / inc) * inc;
    } else if (inc < 0) {
      lo = std::ceil(lo * inc) / inc;
      hi = std::floor(hi * inc) / inc;
    } else {
      break;
    }
  }
  out.min = lo;
  out.max = hi;
  return out;
}

// Pairs each tick value with its pixel x. Ticks are counted over the raw bounds but placed on the
// widened x_scale, so the first and last tick need not sit on the plot's edges.
std::vector<std::pair<double, double>> x_ticks(const bar::Values& values,
                                               const plv_pptx_scene::Rect& plot) {
  std::vector<std::pair<double, double>> out;
  if (!(values.min < values.max) || !(values.interval > 0)) return out;
  // The small addend saves the last tick from rounding error: 0.3 / 0.1 comes out just below 3 and
  // would otherwise lose the tick at 0.3.
  const double count = std::floor((values.max - values.min) / values.interval + 1e-9) + 1;
  if (!(count > 0)) return out;
  // A document interval can be tiny: never walk more ticks than pixels make
  // sense for (a hundred thousand is far beyond any readable axis).
  const double n = std::fmin(count, 100000.0);
  const bar::Values scale = x_scale(values);
  for (double k = 0; k < n; ++k) {
    // Rounding to ten decimals turns 0.1 * 3 back into 0.3 before it is formatted or placed.
    const double v = std::round((values.min + values.interval * k) * 1e10) / 1e10;
    out.emplace_back(v, plot.x + scale.offset(v, plot.w));
  }
  return out;
}

// Asks the side stacks for room where the outermost tick labels would stick out past the plot. A
// label is centred on its tick, so half its width counts, less the distance from tick to plot edge
// and less the chart padding already there.
void edge_requests(const bar::Inputs& inputs, const bar::Values& values,
                   const solver::Frame& previous, const bar::Stack& left, const bar::Stack& right,
                   requests::RequestTable& table) {
  const model::Chart& chart = inputs.chart;
  const plv_json::Value& bottom = doc::at(chart.document, {"axes", "bottom"});
  if (doc::is_false(doc::at(bottom, "visible"))) return;
  const plv_json::Value& labels = doc::at(bottom, "labels");
  if (labels.is_null() || doc::is_false(doc::at(labels, "visible"))) return;

  double lo = values.min;
  double hi = values.max;
  const double i = values.interval;
  double off_l = 0;
  double off_r = 0;
  std::optional<bar::Values> niced;
  double plot_length = 0;
  // The first frame has no earlier scale, so both edge distances stay 0 and half of each label's
  // width is taken as overhang.
  if (previous.scatter_x) {
    niced = x_scale(*previous.scatter_x);
    plot_length = std::fmax(chart.canvas_width - previous.left.total - previous.right.total, 0.0);
    lo = std::fmin(values.min, std::fmin(niced->min, niced->max));
    hi = std::fmax(values.max, std::fmax(niced->min, niced->max));
  }
  if (i > 0) {
    const double first = i * std::ceil(lo / i);
    const double last = i * std::floor(hi / i);
    // When the interval is wider than the range no multiple may fall inside it; the plain bounds
    // are then measured instead.
    if (last >= first) {
      lo = first;
      hi = last;
    }
  }
  const auto fs = doc::number(doc::at(labels, "fontSize"));
  const double px = fs ? std::fmax(*fs, 1.0) * 1.333 : 1.333;
  const std::string family = font_family(labels);
  plv_json::Value changed;
  const plv_json::Value& format = bar::tick_format(doc::at(labels, "numberFormat"), i, changed);
  if (niced && niced->max != niced->min) {
    const double span = niced->max - niced->min;
    off_l = std::fmax(plot_length * ((lo - niced->min) / span), 0.0);
    off_r = std::fmax(plot_length - plot_length * ((hi - niced->min) / span), 0.0);
  }
  const double wl = inputs.text_w(bar::format_number(format, lo), family, px);
  const double wr = inputs.text_w(bar::format_number(format, hi), family, px);
  const double left_pad = left.get("leftChartPadding").start;
  const double right_pad = right.get("rightChartPadding").start;
  // With a 30 px label, its tick 4 px inside the plot and 5 px of padding, this asks for 2 + 11 -
  // 5 = 8 px. Adding 0.5 before the floor rounds to the nearest pixel.
  const double l =
      std::floor(std::fmax(2 + std::fmax(wl * 0.5 - off_l, 0.0) - left_pad, 0.0) + 0.5);
  requests::register_request(table, "left", "continuous-edge-label-left", l);
  const double r =
      std::floor(std::fmax(2 + std::fmax(wr * 0.5 - off_r, 0.0) - right_pad, 0.0) + 0.5);
  requests::register_request(table, "right", "continuous-edge-label-right", r);
}

}  // namespace plv_pptx_engine::scatter
