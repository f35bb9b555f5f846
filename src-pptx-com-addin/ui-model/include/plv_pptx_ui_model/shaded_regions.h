// Commands that add, change and remove shaded regions, kept under
// "annotations.shadedRegions" by region id.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/commands.h"

namespace plv_pptx_ui_model::shaded_regions {

// The scene element id of the region: "shaded-region-{id}".
std::string key(std::string_view region_id);
commands::Command add(const plv_json::Value& doc, std::string_view region_id,
                      plv_json::Value region);
std::optional<commands::Command> update(const plv_json::Value& doc, std::string_view region_id,
                                        plv_json::Value region);
std::optional<commands::Command> remove(const plv_json::Value& doc, std::string_view region_id);

}  // namespace plv_pptx_ui_model::shaded_regions
