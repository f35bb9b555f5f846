// Whether a vertical chart's category labels stand above the axis line
// ("axes" -> "bottom" -> "labels" -> "position" is "chart-top" or "top").
// Horizontal charts never do.
#pragma once

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::details {

bool labels_above(const model::Chart& chart);

}  // namespace plv_pptx_engine::details
