// Arguments of operations handed to the add-in's VBA, which has no JSON
// reader: flat "key TAB value" lines with dotted keys.
#pragma once

#include <string>
#include <string_view>

#include <plv_json/json.h>

namespace plv_pptx_mac_helper {
namespace vba_frame {

// Appends the lines of one argument: nulls give nothing, arrays and objects
// add ".index" and ".member" to the key (members in key order), strings are
// written in the VBA text form.
void lines(std::string& out, const std::string& key, const plv_json::Value& value);

}  // namespace vba_frame

// A new random version-4 UUID in lower-case hexadecimal (8-4-4-4-12).
std::string random_id();

}  // namespace plv_pptx_mac_helper
