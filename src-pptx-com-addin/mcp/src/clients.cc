#include "plv_pptx_install/clients.h"

#include "plv_mcp_connect/server_spec.h"

namespace plv_pptx_install::clients {

// The same entry the helper's "Copy config" gives, under the server's own name.
std::string snippet(std::string_view command_path, std::string_view server_name) {
  plv_mcp_connect::ServerSpec spec;
  spec.entry_key = std::string(server_name);
  return plv_mcp_connect::ServerSpec::json_snippet(spec, command_path, false);
}

}  // namespace plv_pptx_install::clients
