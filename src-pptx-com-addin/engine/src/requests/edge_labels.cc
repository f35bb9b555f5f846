// The first and last labels of a continuous value axis along the plot's
// width are centred on their ticks and can reach past the plot's ends.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/requests/edge_labels.h"
#include "plv_pptx_engine/scatter/frame.h"
#include "shared.h"

namespace plv_pptx_engine::requests {
namespace {

// Labels without a size are drawn at 12 pt, so they are measured at that
// size too; measuring them at 1 pt would leave them almost no room.
constexpr double kDefaultLabelPx = 12 * 1.333;

// The axis must carry one of the two range ids. Visibility is assumed unless the axis or its
// labels are explicitly set to false.
bool taking_part(const plv_json::Value* axis) {
  const plv_json::Value* id = document::member(axis, "id");
  if (!document::text_is(id, "primaryRange") && !document::text_is(id, "secondaryRange"))
    return false;
  if (document::is_false(document::member(axis, "visible"))) return false;
  return !document::is_false(document::member(document::member(axis, "labels"), "visible"));
}

}  // namespace

// Scatter charts hand over to their own edge requests. Of the others only horizontal charts
// continue, since their value axis runs along the plot's width.
void continuous_edge_labels(const Context& context, RequestTable& table) {
  const model::Chart& chart = context.inputs.chart;
  if (chart.scatter) {
    const bar::Values x = scatter::frame_x(context.inputs, context.frame);
    scatter::edge_requests(context.inputs, x, context.frame, context.frame.left,
                           context.frame.right, table);
    return;
  }
  if (!chart.horizontal) return;
  const double a = context.frame.value_range[0];
  const double b = context.frame.value_range[1];
  // The value range may run in either direction, so the physical ends are sorted out before
  // overhangs are measured.
  const double left_edge = std::fmin(a, b);
  const double right_edge = std::fmax(a, b);
  const std::optional<bar::Values> secondary = bar::secondary_values_in(chart, std::nullopt);
  const plv_json::Value* secondary_axis = chart.secondary_axis();

  double need_left = 0;
  double need_right = 0;
  for (std::string_view side : {"bottom", "top"}) {
    const plv_json::Value* axis = document::path(&chart.document.get(), {"axes", side});
    if (!taking_part(axis)) continue;
    const plv_json::Value* labels = document::member(axis, "labels");

    const bar::Values* scale = &context.values;
    bool on_secondary = false;
    plv_json::Value format;
    // The chart's secondary axis is recognised by pointer identity, and only when secondary values
    // exist. It then uses its own scale and a tick format derived from that scale's interval.
    if (axis == secondary_axis && secondary) {
      scale = &*secondary;
      on_secondary = true;
      format = bar::tick_format(bar::secondary_format(*axis), secondary->interval);
    } else if (document::text_is(document::member(axis, "id"), "secondaryRange")) {
      // A secondary range that was not matched above has no scale of its own here, and measuring
      // it against the primary scale would put its labels in the wrong place.
      continue;
    } else if (const plv_json::Value* given = document::member(labels, "numberFormat")) {
      format = *given;
    }

    const double min = scale->min;
    const double max = scale->max;
    std::optional<double> step;
    // The interval of the scale takes precedence; the preferred interval is consulted only when
    // the scale has no positive one. Without either, the labels are taken to stand at min and max.
    if (scale->interval > 0) {
      step = scale->interval;
    } else if (auto preferred = document::number(document::member(labels, "preferredTickInterval"));
               preferred && *preferred > 0) {
      step = *preferred;
    }
    double first = min;
    double last = max;
    if (step) {
      // Ticks fall on multiples of the step, so the outer labels may lie inside the range: with a
      // step of 5, a range of -7 to 23 has its first tick at -5 and its last at 20.
      first = *step * std::ceil(min / *step);
      last = *step * std::floor(max / *step);
      // No multiple lies within the range, as with 1 to 4 and a step of 5, which would give first
      // 5 and last 0. The ends of the range stand in.
      if (last < first) {
        first = min;
        last = max;
      }
    }

    const auto fs = document::number(document::member(labels, "fontSize"));
    const double size = fs ? std::max(*fs, 1.0) * 1.333 : kDefaultLabelPx;
    std::string family = "Arial";
    if (auto f = document::text(document::member(labels, "fontFamily"))) family = std::string(*f);
    const double w_first = context.inputs.text_w(bar::format_number(format, first), family, size);
    const double w_last = context.inputs.text_w(bar::format_number(format, last), family, size);

    // Products before quotients, as the reference evaluates them.
    auto pos = [&](double v) {
      const double span = b - a;
      // With axis breaks the position is no longer linear, so the scale supplies an offset for the
      // absolute length and the division restores the direction. A zero or NaN span skips this
      // branch, which divides by the span's length.
      if (!on_secondary && span != 0 && !std::isnan(span) && !scale->breaks.empty()) {
        return a + span * scale->offset(v, std::fabs(span)) / std::fabs(span);
      }
      return a + span * (v - min) / (max - min);
    };
    // Half the label less the distance from its tick to the plot's edge, never below 0, plus 2. A
    // label 40 wide whose tick is 5 inside the edge needs 20 - 5 + 2 = 17.
    need_left = std::max(need_left,
                         std::max(w_first * 0.5 - std::max(pos(first) - left_edge, 0.0), 0.0) + 2);
    need_right = std::max(need_right,
                          std::max(w_last * 0.5 - std::max(right_edge - pos(last), 0.0), 0.0) + 2);
  }
  // With finite positions each measured axis asks for at least 2 per side, so two zeros mean that
  // no axis was measured.
  if (need_left == 0 && need_right == 0) return;

  // The space outside the padding already holds part of the label: a need of 17 with a start of 10
  // leaves 7 to request.
  const double room_left = detail::item(context.frame.left, "leftChartPadding").start;
  const double room_right = detail::item(context.frame.right, "rightChartPadding").start;
  register_request(table, "left", "continuous-edge-label-left",
                   round_half_up(std::max(need_left - room_left, 0.0)));
  register_request(table, "right", "continuous-edge-label-right",
                   round_half_up(std::max(need_right - room_right, 0.0)));
}

}  // namespace plv_pptx_engine::requests
