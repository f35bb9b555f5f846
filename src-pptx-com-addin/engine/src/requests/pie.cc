// Room around a pie for its outside series labels, stacked as points by the
// pie label layout for the current plot.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/js_math/js_math.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/pie/labels.h"
#include "plv_pptx_engine/requests/pie.h"
#include "shared.h"
#include "units.h"

namespace plv_pptx_engine::requests {
namespace {

// Scales a pair of amounts down to `available` when together they exceed it.
void fit(double& a, double& b, double available) {
  // Two amounts of 60 and 40 with 50 available get k = 0.5 and become 30 and 20, so their ratio
  // survives. The second test keeps a zero or negative sum out of the division.
  if (a + b > available && a + b > 0) {
    const double k = available / (a + b);
    a = a * k;
    b = b * k;
  }
}

}  // namespace

// Stacks the labels around the pie as the current frame places it, measures how far the boxes
// reach past the chart paddings, and asks each edge for its present padding plus half of that
// reach.
void pie_series_labels(const Context& context, RequestTable& table) {
  const model::Chart& chart = context.inputs.chart;
  const plv_json::Value& document = chart.document;
  if (!document::is_true(document::path(&document, {"seriesLabels", "visible"}))) return;
  const std::vector<double> values = pie_slice_values(document);
  if (values.empty()) return;

  const solver::Frame& frame = context.frame;
  const double width = chart.canvas_width;
  const double height = chart.canvas_height;
  const double plot_h = height - frame.top.total - frame.bottom.total;
  const double plot_w = width - frame.right.total - frame.left.total;
  // The negated comparisons also turn away a NaN size, which a plain `<= 0` would let through.
  if (!(plot_h > 0) || !(plot_w > 0)) return;
  const double cx = frame.left.total + plot_w * 0.5;
  const double cy = frame.top.total + plot_h * 0.5;
  const double radius = std::min(plot_w, plot_h) * 0.5;

  // NaN fails `v > 0`, so unreadable and negative slices add nothing to the total. A total of zero
  // gives a step of zero instead of a division by zero.
  double total = 0;
  for (double v : values) {
    if (v > 0) total += v;
  }
  const double step = total > 0 ? 2 * kPi / total : 0;

  const plv_json::Value* explode = document::path(&document, {"pie", "explode"});
  std::vector<pie::CalloutSeed> seeds;
  seeds.reserve(values.size());
  double angle = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    pie::CalloutSeed seed;
    seed.index = i;
    seed.start = angle;
    // Values 1 and 3 give a step of pi/2, so the slices end at pi/2 and 2 pi. A slice without a
    // positive value gets zero width at the current angle but still gets a seed, which keeps the
    // seed indices in line with `values`.
    seed.end = v > 0 ? angle + step * v : angle;
    angle = seed.end;
    std::optional<double> e;
    if (explode && explode->is_array() && i < explode->size()) e = document::number(&(*explode)[i]);
    if (e && *e != 0) {
      // Angles start at twelve o'clock and y grows downwards, hence the quarter turn taken off. An
      // explode of 1 on a slice centred at pi/2 shifts it by dx = 20 and dy = 0, straight to the
      // right.
      const double mid = (seed.start + seed.end) * 0.5;
      seed.dx = js_math::cos(mid - kPi / 2) * *e * 20;
      seed.dy = js_math::sin(mid - kPi / 2) * *e * 20;
    }
    seed.angle = pie::label_angle(document, i, seed.start, seed.end);
    seeds.push_back(seed);
  }

  const bar::Span top_pad = frame.top.get("topChartPadding");
  const bar::Span bottom_pad = frame.bottom.get("bottomChartPadding");
  const bar::Span left_pad = frame.left.get("leftChartPadding");
  const bar::Span right_pad = frame.right.get("rightChartPadding");
  // The start lies far below any usual overshoot so that the first label sets the real figure. The
  // result may stay negative, and then the edge asks for less than its present padding.
  double over_top = -9999;
  double over_bottom = -9999;
  double over_left = -9999;
  double over_right = -9999;
  for (const pie::StackedLabel& label : pie::stack(seeds, std::nullopt, cx, cy, radius)) {
    const pie::Box& b = label.label;
    // A padding's start is counted from its own canvas edge, so the bottom and right tests mirror
    // it through the height and width. A positive result means the box passes that line.
    over_top = std::max(over_top, top_pad.start - b.y);
    over_bottom = std::max(over_bottom, (b.y + b.height) - (height - bottom_pad.start));
    over_left = std::max(over_left, left_pad.start - b.x);
    over_right = std::max(over_right, (b.x + b.width) - (width - right_pad.start));
  }
  // With a padding of 20, an overshoot of 30 asks for 35, and a spare 10 (overshoot -10) asks for
  // 15.
  double top = top_pad.size + over_top * 0.5;
  double bottom = bottom_pad.size + over_bottom * 0.5;
  double left = left_pad.size + over_left * 0.5;
  double right = right_pad.size + over_right * 0.5;

  // Keep 50 px for the plot besides the stacks' items outside the paddings.
  fit(left, right,
      width - (frame.left.total - left_pad.size) - (frame.right.total - right_pad.size) - 50);
  fit(top, bottom,
      height - (frame.top.total - top_pad.size) - (frame.bottom.total - bottom_pad.size) - 50);

  // A clamped zero is not stored, because register_request drops amounts that are not positive and
  // finite. An edge whose labels need nothing therefore gets no entry from here.
  register_request(table, "top", "pie-chart-series-labels-top",
                   std::max(round_half_up(top), 0.0));
  register_request(table, "bottom", "pie-chart-series-labels-bottom",
                   std::max(round_half_up(bottom), 0.0));
  register_request(table, "left", "pie-chart-series-labels-left",
                   std::max(round_half_up(left), 0.0));
  register_request(table, "right", "pie-chart-series-labels-right",
                   std::max(round_half_up(right), 0.0));
}

}  // namespace plv_pptx_engine::requests
