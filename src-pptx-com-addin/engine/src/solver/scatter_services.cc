/*
 * Passes the solver's scatter questions on to the scatter module. Both functions first derive the
 * x values from the previous frame, so the label requests and the re-ticked scale start from the
 * same values, whatever stacks the pass has built since.
 */
#include "scatter_services.h"

#include "plv_pptx_engine/bar/inputs.h"

// The scatter frame services live in the scatter module.
#include "plv_pptx_engine/scatter/frame.h"

namespace plv_pptx_engine::solver {

void scatter_edge_requests(const bar::Inputs& inputs, const Frame& previous, const bar::Stack& left,
                           const bar::Stack& right, requests::RequestTable& table) {
  const bar::Values x = scatter::frame_x(inputs, previous);
  scatter::edge_requests(inputs, x, previous, left, right, table);
}

std::optional<bar::Values> scatter_x_scale(const bar::Inputs& inputs, const Frame& previous,
                                           const bar::Stack& left, const bar::Stack& right) {
  const bar::Values x = scatter::frame_x(inputs, previous);
  return scatter::retick_x(inputs, previous, left, right, x);
}

}  // namespace plv_pptx_engine::solver
