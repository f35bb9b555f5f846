#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_mcp_connect/json5.h"

// Whatever the reader takes must be plain JSON once written: the dump parses
// back, as plain JSON and as JSON5, to the same value.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = plv_mcp_connect::json5::parse(text);
  auto* v = std::get_if<plv_json::Value>(&r);
  if (v == nullptr) return 0;
  const std::string once = plv_json::dump(*v);
  auto plain = plv_json::parse(once);
  auto again = plv_mcp_connect::json5::parse(once);
  auto* a = std::get_if<plv_json::Value>(&plain);
  auto* b = std::get_if<plv_json::Value>(&again);
  if (a == nullptr || b == nullptr || !(*a == *v) || !(*b == *v)) std::abort();
  return 0;
}
