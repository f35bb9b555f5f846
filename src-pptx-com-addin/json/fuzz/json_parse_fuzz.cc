#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plv_json/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = plv_json::parse(text);
  if (auto* v = std::get_if<plv_json::Value>(&r)) {
    auto again = plv_json::parse(plv_json::dump(*v));
    (void)again;
  }
  return 0;
}
