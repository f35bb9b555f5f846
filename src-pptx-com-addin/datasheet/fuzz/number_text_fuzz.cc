// Any text under either culture: a number read is finite, and a text that is a number
// under one culture splits into affixes too (the scientific form aside).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_pptx_datasheet/number.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plv_pptx_datasheet::number;
  const std::string_view text(reinterpret_cast<const char*>(data),
                              std::min<std::size_t>(size, 4096));
  for (Culture c : {Culture::DecimalPoint, Culture::DecimalComma}) {
    const auto v = parse_number_text(text, c);
    if (v && !std::isfinite(*v)) std::abort();
    if (const auto s = split_affixes(text)) {
      for (char ch : s->core)
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == ',')) std::abort();
      if (s->core.empty()) std::abort();
    }
  }
  return 0;
}
