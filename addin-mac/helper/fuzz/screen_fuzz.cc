// The simulated PowerPoint's published screen, as the follow thread reads it on Linux:
// any text gives a bounded list of finite displays and windows.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "plv_pptx_mac_helper/follow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto screen = plv_pptx_mac_helper::follow::read_published(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (screen.displays.size() > 16 || screen.windows.size() > 4096) std::abort();
  for (const auto& d : screen.displays)
    if (!std::isfinite(d[0]) || !std::isfinite(d[1]) || !(d[2] > 0) || !(d[3] > 0)) std::abort();
  for (const auto& w : screen.windows)
    if (!std::isfinite(w.x + w.y + w.w + w.h + w.alpha)) std::abort();
  if (screen.front && *screen.front <= 0) std::abort();
  return 0;
}
