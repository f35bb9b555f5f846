// Lenient UTF-8 stepping: a malformed byte decodes as U+FFFD of length one,
// so every text can be walked without failing.
#pragma once

#include <cstdint>
#include <string_view>

namespace plv_pptx_ui_model::settings {

std::string_view trim_set(std::string_view s, bool with_bom);

namespace utf8 {

struct Decoded {
  std::uint32_t code_point;
  std::size_t length;
};

inline Decoded decode(std::string_view s, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  if (b < 0x80) return {b, 1};
  std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
  if (len == 0 || b >= 0xF8 || i + len > s.size()) return {0xFFFD, 1};
  std::uint32_t cp = b & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char c = byte(i + k);
    if ((c & 0xC0) != 0x80) return {0xFFFD, 1};
    cp = (cp << 6) | (c & 0x3F);
  }
  return {cp, len};
}

// Start of the character that ends at `end` (a continuation run of at most
// three bytes after a lead byte).
inline std::size_t previous(std::string_view s, std::size_t end) {
  std::size_t i = end - 1;
  std::size_t steps = 0;
  while (i > 0 && steps < 3 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
    --i;
    ++steps;
  }
  return i;
}

}  // namespace utf8
}  // namespace plv_pptx_ui_model::settings
