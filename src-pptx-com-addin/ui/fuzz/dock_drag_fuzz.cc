// Random pointer paths through the dock drag, over the chart and over the
// slide: no crash, slots stay among the twelve or free, and a drag over the
// chart keeps its element's origin on the canvas.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "plv_pptx_handles/dock.h"
#include "pointer_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using pointer_input::take;
  using namespace plv_pptx_handles::dock;
  if (size < 2) return 0;
  const std::uint8_t slot = data[0] % 13;
  const bool over_slide = data[1] & 1;
  data += 2, size -= 2;
  const Frame frame{800, 450, 60, 40, 50, 30};
  const auto z = zones(frame.width, frame.height, 10, 120, 40);
  DockDrag drag("legend", {0.25, 0.5, slot, slot < 6}, frame, 100, 100, take(data, size), take(data, size));
  const OverSlide place = [](double x, double y) { return std::pair{x, y}; };
  while (size >= 16) {
    const double x = take(data, size), y = take(data, size);
    const Outcome o = over_slide ? drag.on_move_over_slide(frame, z, place, x, y) : drag.on_move(frame, z, x, y);
    if (o > kNoRoom || drag.current.slot > kFree) std::abort();
    if (!over_slide && drag.moved && std::isfinite(x) && std::isfinite(y)) {
      const auto [ox, oy] = drag.free_origin(frame);
      if (std::isfinite(ox) && !(ox >= -1e-6 && ox <= frame.width + 1e-6)) std::abort();
      if (std::isfinite(oy) && !(oy >= -1e-6 && oy <= frame.height + 1e-6)) std::abort();
    }
  }
  (void)drag.on_up();
  return 0;
}
