// Room at the left and right plot edges for the first and last category
// labels of a vertical chart, which are centred on their categories and can
// reach past the plot's ends.
#pragma once

#include "plv_pptx_engine/axes/category_fit.h"
#include "plv_pptx_engine/requests/requests.h"

namespace plv_pptx_engine::bar {
struct Stack;
}

namespace plv_pptx_engine::requests {

// Registers "first-x-label" on "left" and "final-x-label" on "right" for the
// plot width the two stacks leave, with the labels fitted as `fit` says.
void register_vertical_category_edge(const bar::Inputs& inputs, const bar::Stack& left,
                                     const bar::Stack& right, const axes::Fit& fit,
                                     RequestTable& table);

// The family's run step: the frame's stacks and category fit.
void vertical_category_edge_requests(const Context& context, RequestTable& table);

}  // namespace plv_pptx_engine::requests
