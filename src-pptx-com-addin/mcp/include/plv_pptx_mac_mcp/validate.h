// Checks tool arguments against the small subset of JSON Schema the tool
// schemas use, and returns the cleaned arguments: null members dropped, whole
// floats made integers. Refusals name the argument by its path (rows[2].fill).
#pragma once

#include <string>
#include <string_view>

#include "plv_pptx_mac_mcp/bridge.h"

namespace plv_pptx_mac_mcp::validate {

bridge::Result<plv_json::Value> object(std::string_view tool, const plv_json::Value& schema,
                                       const plv_json::Value& value, const std::string& label,
                                       int depth);

bridge::Result<plv_json::Value> one(std::string_view tool, const plv_json::Value& schema,
                                    const plv_json::Value& value, const std::string& label,
                                    int depth);

// A bound as the messages write it: plain decimal, whole numbers without a point.
std::string bound_text(double v);

}  // namespace plv_pptx_mac_mcp::validate
