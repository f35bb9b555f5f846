// Command argument kinds: the schema and the summary wording of any kind text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "plv_pptx_mac_mcp/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string kind(reinterpret_cast<const char*>(data), size);
  plv_pptx_mac_mcp::commands::kind_schema(kind);
  plv_json::Value kinds = plv_json::Value::object();
  kinds["a"] = kind;
  plv_pptx_mac_mcp::commands::summary(kinds);
  return 0;
}
