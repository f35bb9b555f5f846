// Both decoders on any line: an error or a message, and what decodes encodes to a line
// that decodes to the same line again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_pptx_sheet_link/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plv_pptx_sheet_link::protocol;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (auto m = ToHelper::decode(line)) {
    const std::string once = ToHelper::encode(*m);
    auto again = ToHelper::decode(once);
    if (!again || ToHelper::encode(*again) != once) std::abort();
  }
  if (auto m = ToAddin::decode(line)) {
    const std::string once = ToAddin::encode(*m);
    auto again = ToAddin::decode(once);
    if (!again || ToAddin::encode(*again) != once) std::abort();
  }
  return 0;
}
