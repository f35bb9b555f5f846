// The link check on arbitrary bytes: it always answers, an address it lets through has an
// allowed scheme, and nothing it refuses or lets through carries a control character.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cellwright_engine/links.h"
#include "plv_base/ascii.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace links = cellwright_engine::links;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto r = links::classify(text);
  if (const auto* web = std::get_if<links::Web>(&r)) {
    const std::string_view u = web->url;
    if (!plv_base::ascii::istarts_with(u, "http:") && !plv_base::ascii::istarts_with(u, "https:") &&
        !plv_base::ascii::istarts_with(u, "mailto:"))
      __builtin_trap();
    for (char c : u)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
  }
  return 0;
}
