#pragma once
// UTF-8 to UTF-16 code units; malformed bytes become U+FFFD, one per bad byte.

#include <cstdint>
#include <string_view>
#include <vector>

#include "plv_base/utf8.h"

namespace cellwright_model::detail {

inline std::vector<std::uint16_t> utf16_units(std::string_view s) {
  std::vector<std::uint16_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t cp = plv_base::utf8::decode(s, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<std::uint16_t>(cp));
    }
  }
  return out;
}

}  // namespace cellwright_model::detail
