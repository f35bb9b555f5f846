// The helper reply readers: the length line and the reply body.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plv_pptx_mac_mcp/mac.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t n = 0;
  plv_pptx_mac_mcp::mac::parse_length(text.substr(0, text.find('\n')), &n);
  auto r = plv_pptx_mac_mcp::mac::parse_reply(text);
  if (r.ok()) (void)plv_pptx_mac_mcp::bridge::result_of(r.value());
  return 0;
}
