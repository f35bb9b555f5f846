// Readings of the chart document that decide what the menus show.
#pragma once

#include <optional>
#include <string>

#include "plv_json/json.h"

namespace plv_pptx_ui_model::menus::state {

// The member that holds the point-marker settings: "line" for line and
// combination charts, "area" for stacked areas, nothing otherwise.
std::optional<std::string> point_marker_config_key(const plv_json::Value& doc);

}  // namespace plv_pptx_ui_model::menus::state
