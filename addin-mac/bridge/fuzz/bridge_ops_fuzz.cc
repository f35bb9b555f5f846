// Overlay answers come from the socket: any text splits into ops and a rest,
// and drawing them on the Linux canvas never crashes, hangs or grows without
// bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "plvmac/draw.h"

// Fontconfig and Cairo's font machinery keep what they built for the
// families they were asked for (patterns, font faces behind the toy faces)
// in process-wide caches without a pointer LeakSanitizer can follow.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libcairo\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string rest;
  auto ops = plvmac::ops_of(text, &rest);
  if (rest.size() > text.size() + ops.size() + 1) std::abort();
  // One canvas for the run: its kept pieces and measures stay bounded
  // whatever comes, and a clear leaves no pixel of what was drawn.
  static std::vector<std::uint32_t> px(64 * 48);
  static auto canvas = plvmac::bitmap_canvas(px.data(), 64, 48);
  if (!canvas) std::abort();
  for (int round = 0; round < 2; ++round) {
    const long n = plvmac::draw_ops(*canvas, ops);
    if (n < 0 || static_cast<std::size_t>(n) > ops.size()) std::abort();
  }
  canvas->clear();
  for (auto p : px)
    if (p != 0) std::abort();
  if (plvmac::image_cache_size() > plvmac::kImageCacheSize) std::abort();
  (void)plvmac::take_kind_ms();
  return 0;
}
