// Requests of vertical bar charts at the plot's top and bottom: total labels
// above and below the columns, category labels moved above the axis line and
// the top label of a visible value axis.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "plv_pptx_engine/requests/requests.h"

namespace plv_pptx_engine::bar {
struct WfColumn;
}

namespace plv_pptx_engine::requests {

void stacked_top(const Context& context, RequestTable& table);
void stacked_bottom(const Context& context, RequestTable& table);
void stacked100_top(const Context& context, RequestTable& table);
void clustered_top(const Context& context, RequestTable& table);
void clustered_bottom(const Context& context, RequestTable& table);
void waterfall_top(const Context& context, RequestTable& table);
void waterfall_bottom(const Context& context, RequestTable& table);
void above_axis_labels(const Context& context, RequestTable& table);
void value_axis_top_label(const Context& context, RequestTable& table);

// (top, bottom) along the value direction of the total label of waterfall
// column `index`; nothing when its total is not shown.
std::optional<std::pair<double, double>> waterfall_label_box(const Context& context,
                                                             const bar::WfColumn& column,
                                                             std::size_t index);

}  // namespace plv_pptx_engine::requests
