// Requests of horizontal bar charts: total labels beside the bar ends on the
// left and right edges, category labels above and below the plot; and the
// vertical extent of a waterfall column's total label.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "plv_pptx_engine/requests/requests.h"

namespace plv_pptx_engine::bar {
struct WfColumn;
}

namespace plv_pptx_engine::requests {

void horizontal_stacked_totals(const Context& context, RequestTable& table);
void horizontal_clustered_totals(const Context& context, RequestTable& table);
void horizontal_waterfall_totals(const Context& context, RequestTable& table);
void horizontal_category_labels(const Context& context, RequestTable& table);

// (top, bottom) in canvas pixels of the total label of waterfall column
// `index` in a vertical chart whose bar ends at `position`; nothing when the
// column's total is not shown.
std::optional<std::pair<double, double>> waterfall_label_span(const bar::Inputs& inputs,
                                                              const bar::WfColumn& column,
                                                              std::size_t index, double position);

}  // namespace plv_pptx_engine::requests
