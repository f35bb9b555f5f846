// The sides of the plot that carry value-axis labels: their tick values, the
// pixel position of each tick along the axis and the number format of the
// labels; and the label-part formats of data labels. Engine px, y down.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

namespace plv_pptx_engine::seed {
struct Laid;
}  // namespace plv_pptx_engine::seed

namespace plv_pptx_engine::details {

// (value, position along the axis).
using Tick = std::pair<double, double>;

struct ValueSide {
  std::vector<Tick> ticks;
  plv_json::Value format;  // resolved spec of the side's labels
  plv_pptx_scene::Side side = plv_pptx_scene::Side::Left;
};

// The spec of a data-label part: `part` "percentage" reads
// "numberFormatPercentage", anything else "numberFormatAbsolute"; a missing
// or linked spec follows its link (the data-label format by default).
plv_json::Value part_format(const plv_json::Value& document, std::string_view part);

// Most ticks a scale may have. Real axes have a few dozen; a document that
// asks for an interval far below its span gets no ticks instead of millions
// of labels and gridlines.
inline constexpr double kMaxTicks = 10000;

// Number of ticks of a scale from `min` to `max` every `interval`: 0 for an
// empty scale, an interval not above 0 or more than kMaxTicks ticks.
std::size_t tick_count(double min, double max, double interval);

// Ticks of the primary scale, those inside or on the edge of an axis break
// left out.
std::vector<Tick> value_ticks(const seed::Laid& laid);

// Position of `value` on the primary value axis: x for a horizontal chart,
// y (growing downward) otherwise.
double value_px(const seed::Laid& laid, double value);

// The left side first, then the right, each only when it carries values.
std::vector<ValueSide> value_sides(const seed::Laid& laid);

// The secondary axis a horizontal chart shows above its plot, when shown.
std::optional<ValueSide> top_value_side(const seed::Laid& laid);

}  // namespace plv_pptx_engine::details
