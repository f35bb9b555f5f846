// The "S" line of one planned shape, the form in which shapes travel to the
// add-in's VBA and into plan mode's shapes.tsv.
#pragma once

#include <string>

#include "plv_pptx_ui/plan.h"

namespace plv_pptx_mac_helper::chart {

std::string shape_line(const plv_pptx_ui::plan::ShapeSpec& spec);

}  // namespace plv_pptx_mac_helper::chart
