/*
 * Builds what is needed to draw value axes: tick values with their positions, a label format and
 * the side they belong on. A scale becomes ticks through tick_count and tick_values. Primary ticks
 * are then placed by value_px, which follows the chart's orientation, while secondary ticks use
 * the secondary scale's own offset. value_sides handles left and right, and top_value_side handles
 * the secondary axis of a horizontal chart.
 */
#include "plv_pptx_engine/details/value_sides.h"

#include <cmath>
#include <string>

#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/details/number_spec.h"
#include "plv_pptx_engine/document/read.h"

namespace plv_pptx_engine::details {
namespace {

namespace doc = plv_pptx_engine::document;
using plv_json::Value;
using plv_pptx_scene::Side;

Side side_of(std::string_view name) { return name == "right" ? Side::Right : Side::Left; }

// An axis without a numberFormat still gets a format, made from an empty Value and the tick
// interval.
ValueSide primary_side(const seed::Laid& laid, std::string_view name) {
  ValueSide side;
  side.ticks = value_ticks(laid);
  const Value* format =
      doc::path(&laid.chart.document.get(), {"axes", name, "labels", "numberFormat"});
  side.format = format != nullptr ? bar::tick_format(*format, laid.values.interval)
                                  : bar::tick_format(Value(), laid.values.interval);
  side.side = side_of(name);
  return side;
}

// The secondary scale when it has ticks to draw.
std::optional<bar::Values> secondary_scale(const model::Chart& chart) {
  std::optional<bar::Values> scale = bar::secondary_values_in(chart, std::nullopt);
  // The comparisons are negated so that a NaN interval or bound also counts as no scale.
  if (!scale || !(scale->interval > 0) || !(scale->min < scale->max)) return std::nullopt;
  return scale;
}

std::vector<double> tick_values(const bar::Values& scale) {
  const std::size_t n = tick_count(scale.min, scale.max, scale.interval);
  std::vector<double> out;
  out.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    // Each tick is computed from min, not from the tick before it, so rounding errors do not add
    // up along the axis.
    out.push_back(scale.min + static_cast<double>(k) * scale.interval);
  }
  return out;
}

std::optional<ValueSide> secondary_side(const seed::Laid& laid, std::string_view name) {
  const Value* axis = laid.chart.secondary_axis();
  if (axis == nullptr) return std::nullopt;
  const std::optional<bar::Values> scale = secondary_scale(laid.chart);
  if (!scale) return std::nullopt;
  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  ValueSide side;
  for (double v : tick_values(*scale)) {
    // Offsets run up from the plot's bottom while y grows downward: with y 10, height 100 and
    // offset 25, the tick lands at 85.
    side.ticks.emplace_back(v, plot.y + plot.h - scale->offset(v, plot.h));
  }
  side.format = bar::tick_format(bar::secondary_format(*axis), scale->interval);
  side.side = side_of(name);
  return side;
}

}  // namespace

plv_json::Value part_format(const plv_json::Value& document, std::string_view part) {
  const Value* spec = doc::path(
      &document, {"annotations", "dataLabels",
                  part == "percentage" ? "numberFormatPercentage" : "numberFormatAbsolute"});
  // A spec object is returned as it stands unless its mode is "linked"; a missing mode counts as
  // not linked.
  if (spec != nullptr && spec->is_object()) {
    const auto mode = doc::string(doc::member(spec, "mode"));
    if (!mode || *mode != "linked") return *spec;
  }
  const auto source = doc::string(doc::member(spec, "source"));
  return linked_format(document, source && is_link_source(*source) ? *source : "dataLabels");
}

std::size_t tick_count(double min, double max, double interval) {
  if (!(interval > 0) || !(max > min)) return 0;
  // The 1e-9 absorbs division error: 0.3 / 0.1 gives just under 3, and flooring that would lose
  // the tick at 0.3. The final + 1 counts the tick at min.
  const double n = std::floor((max - min) / interval + 1e-9) + 1;
  // Above the limit there are no ticks at all, not a shortened list. The test also stops NaN and
  // infinity before the cast to an integer.
  if (!(n <= kMaxTicks)) return 0;
  return static_cast<std::size_t>(n);
}

double value_px(const seed::Laid& laid, double value) {
  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  if (laid.chart.horizontal) return plot.x + laid.values.offset(value, plot.w);
  return plot.y + plot.h - laid.values.offset(value, plot.h);
}

std::vector<Tick> value_ticks(const seed::Laid& laid) {
  std::vector<Tick> ticks;
  for (double v : tick_values(laid.values)) {
    bool dropped = false;
    for (const bar::AxisBreak& b : laid.values.breaks) {
      // With ticks every 20 from 0 to 100 and a break from 20 to 80, just 0 and 100 remain, since
      // ticks on the break's edges go too.
      if ((b.start < v && v < b.end) || std::fabs(v - b.start) < 1e-9 ||
          std::fabs(v - b.end) < 1e-9) {
        dropped = true;
        break;
      }
    }
    if (!dropped) ticks.emplace_back(v, value_px(laid, v));
  }
  return ticks;
}

std::vector<ValueSide> value_sides(const seed::Laid& laid) {
  std::vector<ValueSide> sides;
  const Value& document = laid.chart.document;
  const auto left = doc::string(doc::path(&document, {"axes", "left", "id"}));
  // The left side defaults to the primary scale, even for "secondaryRange" when there is no
  // secondary axis. The right side is drawn only when its id names a range.
  if (left && *left == "secondaryRange" && laid.chart.secondary_axis() != nullptr) {
    if (auto s = secondary_side(laid, "left")) sides.push_back(std::move(*s));
  } else if (!left || *left != "domain") {
    sides.push_back(primary_side(laid, "left"));
  }
  const auto right = doc::string(doc::path(&document, {"axes", "right", "id"}));
  if (right && *right == "secondaryRange") {
    if (auto s = secondary_side(laid, "right")) sides.push_back(std::move(*s));
  } else if (right && *right == "primaryRange") {
    sides.push_back(primary_side(laid, "right"));
  }
  return sides;
}

std::optional<ValueSide> top_value_side(const seed::Laid& laid) {
  const model::Chart& chart = laid.chart;
  const Value* axis = chart.secondary_axis();
  if (axis == nullptr || !chart.horizontal) return std::nullopt;
  // This compares addresses, not contents: the secondary axis must be the very node stored under
  // axes.top.
  if (axis != doc::path(&chart.document.get(), {"axes", "top"})) return std::nullopt;
  // A missing "visible" hides the axis, but a missing "enabled" does not.
  if (!doc::is_true(doc::member(axis, "visible")) || doc::is_false(doc::member(axis, "enabled"))) {
    return std::nullopt;
  }
  const std::optional<bar::Values> scale = secondary_scale(chart);
  if (!scale) return std::nullopt;
  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  ValueSide side;
  for (double v : tick_values(*scale))
    side.ticks.emplace_back(v, plot.x + scale->offset(v, plot.w));
  side.format = bar::tick_format(bar::secondary_format(*axis), scale->interval);
  side.side = Side::Top;
  return side;
}

}  // namespace plv_pptx_engine::details
