#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plv_json/json.h"

// Whatever parses must write a text that parses again to an equal value and
// writes the same text once more: the dump is a fixed point after one pass
// (integers and fractions may trade places, 1.0 becoming 1, but never values).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = plv_json::parse(text);
  auto* v = std::get_if<plv_json::Value>(&r);
  if (v == nullptr) return 0;
  const std::string once = plv_json::dump(*v);
  auto again = plv_json::parse(once);
  auto* w = std::get_if<plv_json::Value>(&again);
  if (w == nullptr || !(*w == *v) || plv_json::dump(*w) != once) std::abort();
  return 0;
}
