// The fuzz input of a window's requests: up to 64 lines, each the fields of
// one request split at tabs, from at most 8 KiB of input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace window_lines {

inline void each(const std::uint8_t* data, std::size_t size,
                 const std::function<void(const std::vector<std::string>&)>& request) {
  const std::string_view text(reinterpret_cast<const char*>(data), size > 8192 ? 8192 : size);
  std::size_t start = 0;
  int lines = 0;
  while (start <= text.size() && lines++ < 64) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string_view::npos) nl = text.size();
    std::vector<std::string> fields;
    std::size_t f = start;
    while (true) {
      const std::size_t tab = text.find('\t', f);
      if (tab == std::string_view::npos || tab > nl) {
        fields.emplace_back(text.substr(f, nl - f));
        break;
      }
      fields.emplace_back(text.substr(f, tab - f));
      f = tab + 1;
    }
    request(fields);
    start = nl + 1;
  }
}

}  // namespace window_lines
