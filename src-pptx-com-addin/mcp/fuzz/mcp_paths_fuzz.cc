// The path policy on arbitrary path texts and kinds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "plv_pptx_mac_mcp/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Empty input has no kind byte, and size - 1 would wrap around.
  if (size < 1) return 0;
  static const std::vector<std::string> roots{"/tmp", "/", "/home/fuzz/", "/TMP/x"};
  // Byte 0 modulo 8 becomes the kind, so 15 gives 7, one past the last named kind.
  std::string path(reinterpret_cast<const char*>(data) + 1, size - 1);
  (void)plv_pptx_mac_mcp::paths::check_in(path, static_cast<std::uint8_t>(data[0] % 8), roots);
  return 0;
}
