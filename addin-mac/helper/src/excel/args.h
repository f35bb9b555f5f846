#pragma once
// The arguments every Excel link operation reads alike.

#include <optional>
#include <string>
#include <string_view>

#include "plv_json/value.h"

namespace plv_pptx_mac_helper::excel {

// A string argument; absent or not a string reads as "".
std::string text_arg(const plv_json::Value& args, std::string_view key);
// The presentation's folder from "deck_dir"; unknown when empty or on the web.
std::optional<std::string> deck_folder(const plv_json::Value& args);

}  // namespace plv_pptx_mac_helper::excel
