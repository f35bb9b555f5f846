// Frames, grids and tolerances of any value, NaN and infinities included:
// snapping answers at most one guide per axis, resizes never go below the
// smallest frame, and dashes stay bounded.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plv_pptx_ui/overlay/resize.h"
#include "plv_pptx_ui/overlay/snap.h"

namespace {

// Reads run front to back and give 0 once the bytes are used up, so a short input still fills
// every parameter, with zeros at the end.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  double number() {
    if (size == 0) return 0;
    // Mostly small whole numbers so that snaps happen, sometimes raw bits.
    const std::uint8_t tag = take();
    // The tag byte is already gone, so the size test counts what follows it. Tag 10 and byte 3
    // give 3 * 8 + 2 = 26, and the byte is signed, so results run from -1024 to 1023. A raw double
    // needs a tag of 200 or more and eight bytes left.
    if (tag < 200 || size < 8) return static_cast<double>(static_cast<std::int8_t>(take())) * 8 + (tag % 8);
    double d;
    std::memcpy(&d, data, 8);
    data += 8;
    size -= 8;
    return d;
  }
  std::uint8_t take() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace sn = plv_pptx_ui::overlay_snap;
  namespace rs = plv_pptx_ui::overlay_resize;
  Reader in{data, size};
  sn::SnapParams p;
  const std::uint8_t flags = in.take();
  if (flags & 1) p.grid = in.number();
  p.snap_on = (flags & 2) != 0;
  p.tolerance = in.number();
  p.slide_w = in.number();
  p.slide_h = in.number();
  const auto corner = static_cast<rs::Corner>(in.take() % 8);
  const sn::Rect start{in.number(), in.number(), in.number(), in.number()};
  const double dx = in.number();
  const double dy = in.number();
  // Each rectangle uses at least one byte while any are left, so the loop ends even without the
  // cap of 24.
  std::vector<sn::Rect> rects;
  while (in.size > 0 && rects.size() < 24) rects.push_back({in.number(), in.number(), in.number(), in.number()});

  const auto moved = sn::snap_move(start, p, rects, (flags & 4) != 0, (flags & 8) != 0);
  if (moved.guides.size() > 2) std::abort();

  const bool centred = (flags & 16) != 0;
  const bool aspect = (flags & 32) != 0;
  const sn::Rect proposed = rs::proposed(start, corner, dx, dy, centred, aspect);
  const auto [frame, guides] = sn::snap_resize(start, corner, aspect, centred, proposed, p, rects);
  if (guides.size() > 2) std::abort();
  // The smallest size is checked only with snapping on or a finite grid above zero. A NaN width or
  // height passes, as both comparisons are then false.
  if (p.snap_on || (p.grid && *p.grid > 0 && std::isfinite(*p.grid))) {
    if (frame.w < rs::kMinSize || frame.h < rs::kMinSize) std::abort();
  }
  const sn::Mapping scaled = [&](double x, double y) { return std::pair{dx + x * 2, dy + y * 2}; };
  for (const auto& g : guides) {
    // Integer division makes the limit 149796 + 1 = 149797 dashes for one guide. The mapping adds
    // the raw dx and dy, so guide ends may be infinite or NaN here.
    if (sn::dashes(g, scaled, 2).size() > (1u << 20) / 7 + 1) std::abort();
  }
  for (const auto& g : moved.guides) {
    if (sn::dashes(g, scaled, 2).size() > (1u << 20) / 7 + 1) std::abort();
  }
  return 0;
}
