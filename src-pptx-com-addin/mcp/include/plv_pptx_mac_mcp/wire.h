// The server's own JSON text: object members in ascending key order, integers
// as digits, floats in their shortest form that reads back, always with a
// fraction or an exponent ("-6000.0", "0.01", "1e21").
#pragma once

#include <string>
#include <string_view>

#include "plv_json/json.h"

namespace plv_pptx_mac_mcp::wire {

// Compact text, no spaces or newlines.
std::string write(const plv_json::Value& v);
void write_to(const plv_json::Value& v, std::string& out);

// A float as the writer writes it.
std::string float_text(double d);

// Text between double quotes with quotes, backslashes and control characters
// escaped, as messages quote names and paths.
std::string quoted(std::string_view text);

// Full Unicode lower case of UTF-8 text.
std::string lower(std::string_view text);

}  // namespace plv_pptx_mac_mcp::wire
