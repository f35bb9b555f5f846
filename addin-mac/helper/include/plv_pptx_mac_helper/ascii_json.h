// The pure-ASCII JSON form of a chart document: the text the session commits
// and hashes, and hands to the add-in.
#pragma once

#include <string>

#include "plv_json/json.h"

namespace plv_pptx_mac_helper::chart {

// Compact JSON, members in key order, every character outside ASCII written
// as \u and four lower-case hex digits per UTF-16 unit.
std::string ascii_json(const plv_json::Value& value);

}  // namespace plv_pptx_mac_helper::chart
