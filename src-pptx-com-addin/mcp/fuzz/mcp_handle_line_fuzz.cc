// One received line through the whole session and tool layer, with a bridge
// that records and answers every operation without a helper.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "plv_pptx_mac_mcp/server.h"

namespace {
class Recording : public plv_pptx_mac_mcp::bridge::Addin {
 public:
  plv_pptx_mac_mcp::bridge::Result<plv_json::Value> call(std::string_view op,
                                                         const plv_json::Value&) override {
    ++calls;
    plv_json::Value v = plv_json::Value::object();
    v["ok"] = op.size() % 2 == 0;
    return v;
  }
  std::size_t calls = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plv_pptx_mac_mcp::server::Server server(std::make_unique<Recording>());
  server.handle_line(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
