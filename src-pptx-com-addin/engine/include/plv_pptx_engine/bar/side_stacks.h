// The four side stacks around the plot: named items from the canvas edge
// inward (margins, titles, docked legend or size key, direct labels, arrow and
// level-line room, axis title and labels, and last the chart padding that the
// space requests of the edge ask for). A stack's total is the plot edge's
// inset from that canvas edge.
#pragma once

#include <string_view>
#include <vector>

#include <plv_json/json.h>

#include "plv_pptx_engine/axes/category_fit.h"
#include "plv_pptx_engine/bar/request.h"
#include "plv_pptx_engine/bar/stack.h"

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::bar {

// Gap between an axis line and its labels; `tick_marks` may be nullptr.
double axis_label_gap(const plv_json::Value& labels, const plv_json::Value* tick_marks);

// Distance kept between the plot and the bottom axis labels.
double bottom_axis_distance(const plv_json::Value& axis);

// The largest request amount of an edge (0 when none is above 0).
double chart_padding(const std::vector<requests::Request>& requests);

Stack left_stack(const bar::Inputs& inputs, const std::vector<requests::Request>& requests,
                 const axes::Fit& fit);
Stack right_stack(const bar::Inputs& inputs, const std::vector<requests::Request>& requests);
Stack top_stack(const bar::Inputs& inputs, const std::vector<requests::Request>& requests);
Stack bottom_stack(const bar::Inputs& inputs, const std::vector<requests::Request>& requests,
                   double plot_width, const axes::Fit& fit);

// Docked items of "left", "right" or "bottom": a shared guide row as one item,
// else the legend and size key items.
void push_side_guides(const bar::Inputs& inputs, std::vector<StackItem>& items,
                      std::string_view side);
void push_side_legend(const bar::Inputs& inputs, std::vector<StackItem>& items,
                      std::string_view side);
void push_side_key(const bar::Inputs& inputs, std::vector<StackItem>& items, std::string_view side);

}  // namespace plv_pptx_engine::bar
