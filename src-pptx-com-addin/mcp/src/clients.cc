#include "plv_pptx_install/clients.h"

#include "plv_json/json.h"
#include "plv_pptx_mac_mcp/wire.h"

namespace plv_pptx_install::clients {

std::string snippet(std::string_view command_path, std::string_view server_name) {
  plv_json::Value entry = plv_json::Value::object();
  entry["args"] = plv_json::Value::array();
  entry["command"] = std::string(command_path);
  plv_json::Value servers = plv_json::Value::object();
  servers[std::string(server_name)] = std::move(entry);
  plv_json::Value root = plv_json::Value::object();
  root["mcpServers"] = std::move(servers);
  return plv_pptx_mac_mcp::wire::write_pretty(root) + "\n";
}

}  // namespace plv_pptx_install::clients
