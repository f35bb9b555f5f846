// The native picker's requests: the fields after "ip", one a line. Opening
// takes any scale, every event answers the whole window or a refusal, and
// no sequence of events leaves the window in a state it cannot draw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plv_pptx_mac_helper/picker.h"
#include "window_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)plv_pptx_mac_helper::picker::request({"open", "1.5", "0"});
  window_lines::each(data, size, [](const std::vector<std::string>& fields) {
    (void)plv_pptx_mac_helper::picker::request(fields);
  });
  return 0;
}
