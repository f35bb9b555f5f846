// The argument check of every real tool schema against arbitrary arguments:
// the first byte picks the tool, the rest is the JSON arguments.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plv_pptx_mac_mcp/tools.h"
#include "plv_pptx_mac_mcp/validate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const auto& specs = plv_pptx_mac_mcp::tools::specs();
  const auto& spec = specs[data[0] % specs.size()];
  auto parsed =
      plv_json::parse(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (auto* v = std::get_if<plv_json::Value>(&parsed)) {
    (void)plv_pptx_mac_mcp::validate::object(spec.name, spec.input_schema, *v, "", 0);
  }
  return 0;
}
