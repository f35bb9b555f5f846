// The spacing around a bubble size key docked above the plot.
// It stands on the bar floor, beside the legend that leaves the key its room.
#pragma once

#include <utility>

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::scatter {

// (top gap, bottom gap) in px, from the legend's font size (the size key
// shares the legend's spacing when it is docked on top).
std::pair<double, double> key_gaps(const model::Chart& chart);

}  // namespace plv_pptx_engine::scatter
