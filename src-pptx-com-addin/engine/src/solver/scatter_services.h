// What a frame pass asks of the scatter chart module: the edge requests of
// the x axis's end labels and the x scale re-ticked for the frame.
#pragma once

#include <optional>

#include "plv_pptx_engine/bar/records.h"

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::solver {

// Registers the x scale's end label requests of the frame `previous` against
// the stacks `left` and `right` into `table`.
void scatter_edge_requests(const bar::Inputs& inputs, const Frame& previous, const bar::Stack& left,
                           const bar::Stack& right, requests::RequestTable& table);

// The x scale for the new frame's stacks.
std::optional<bar::Values> scatter_x_scale(const bar::Inputs& inputs, const Frame& previous,
                                           const bar::Stack& left, const bar::Stack& right);

}  // namespace plv_pptx_engine::solver
