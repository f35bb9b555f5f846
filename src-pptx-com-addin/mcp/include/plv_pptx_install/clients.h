// The MCP client configuration snippet for one server entry.
#pragma once

#include <string>
#include <string_view>

namespace plv_pptx_install::clients {

// {"mcpServers": {<name>: {"args": [], "command": <path>}}}, two-space indented.
std::string snippet(std::string_view command_path, std::string_view server_name);

}  // namespace plv_pptx_install::clients
