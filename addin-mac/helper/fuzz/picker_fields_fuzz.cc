// The native picker's requests: the fields after "ip", one a line. Opening
// takes any scale, every event answers the whole window or a refusal, and
// no sequence of events leaves the window in a state it cannot draw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plv_pptx_mac_helper/picker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size > 4096 ? 4096 : size);
  (void)plv_pptx_mac_helper::picker::request({"open", "1.5", "0"});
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
    (void)plv_pptx_mac_helper::picker::request(fields);
    start = nl + 1;
  }
  return 0;
}
