// Room at the left and right plot edges for the first and last labels of a
// continuous value axis running along the plot's width (horizontal bar
// charts; scatter charts hand the job to their own x scale).
#pragma once

#include "plv_pptx_engine/requests/requests.h"

namespace plv_pptx_engine::requests {

void continuous_edge_labels(const Context& context, RequestTable& table);

}  // namespace plv_pptx_engine::requests
