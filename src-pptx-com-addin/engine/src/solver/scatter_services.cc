#include "scatter_services.h"

#include "plv_pptx_engine/inputs.h"

// The scatter frame services live in the scatter module; until it is part of
// the library a scatter frame has no x scale and its end labels ask nothing.
#if __has_include("plv_pptx_engine/scatter_frame.h")
#include "plv_pptx_engine/scatter_frame.h"
#define PLV_HAS_SCATTER_FRAME 1
#endif

namespace plv_pptx_engine::solver {

void scatter_edge_requests(const bar::Inputs& inputs, const Frame& previous,
                           const bar::Stack& left, const bar::Stack& right,
                           requests::RequestTable& table) {
#ifdef PLV_HAS_SCATTER_FRAME
  const bar::Values x = scatter::frame_x(inputs, previous);
  scatter::edge_requests(inputs, x, previous, left, right, table);
#else
  (void)inputs, (void)previous, (void)left, (void)right, (void)table;
#endif
}

std::optional<bar::Values> scatter_x_scale(const bar::Inputs& inputs, const Frame& previous,
                                           const bar::Stack& left, const bar::Stack& right) {
#ifdef PLV_HAS_SCATTER_FRAME
  const bar::Values x = scatter::frame_x(inputs, previous);
  return scatter::retick_x(inputs, previous, left, right, x);
#else
  (void)inputs, (void)previous, (void)left, (void)right;
  return std::nullopt;
#endif
}

}  // namespace plv_pptx_engine::solver
