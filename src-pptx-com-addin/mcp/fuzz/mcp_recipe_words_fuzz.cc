// Recipe matching on arbitrary questions: words, phrases and every score.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "plv_pptx_mac_mcp/recipes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace hub = plv_pptx_mac_mcp::hub_recipes;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  hub::words(text);
  hub::contains_phrase(hub::tokens(text), text);
  hub::best_match(text);
  return 0;
}
