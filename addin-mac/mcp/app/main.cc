// plv-pptx-mac-mcp: the MCP server that AI clients start to drive PowerPoint
// through the Plotvane add-in.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "plv_pptx_mac_mcp/mac.h"
#include "plv_pptx_mac_mcp/platform.h"
#include "plv_pptx_mac_mcp/server.h"
#include "plv_pptx_mac_mcp/shown.h"
#include "plv_pptx_mac_helper/coretext.h"

namespace mcp = plv_pptx_mac_mcp;

int main(int argc, char** argv) {
  std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--version") {
    std::printf("plv-pptx-mac-mcp %s\n", std::string(mcp::server::kVersion).c_str());
    return 0;
  }
  if (first == "--print-config") {
    auto exe = mcp::platform::executable_path();
    if (!exe.path) {
      std::fprintf(stderr, "plv-pptx-mac-mcp: %s\n", exe.error.c_str());
      return 1;
    }
    std::printf("%s\n", mcp::server::client_config(*exe.path).c_str());
    return 0;
  }
  // Texts measured as the helper measures the slide's: the same faces, found
  // through the face index it keeps under the same home.
  mcp::shown::measure_with([] { return std::make_unique<plv_pptx_mac_helper::coretext::CoreText>(); });
  mcp::server::Server server(std::make_unique<mcp::mac::Helper>(mcp::mac::Helper::make()));
  if (auto err = server.serve(0, 1); !err.ok()) {
    std::fprintf(stderr, "plv-pptx-mac-mcp: %s\n", err.error().c_str());
    return 1;
  }
  return 0;
}
