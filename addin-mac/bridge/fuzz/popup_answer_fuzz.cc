// Popup answers come from the helper's socket: any text replaces the open
// popup without a crash. What stays open is only "o" lines, with targets
// and a frame only while ops exist and no more targets than the answer has
// lines; the ops draw on a canvas, and pointer and keys over the popup (no
// helper listens, so every request fails) close it. The host table is the
// overlay answer entry's.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "no_start_home.h"
#include "plvmac/canvas.h"
#include "plvmac/draw.h"
#include "plvmac/overlay.h"
#include "plvmac/popups.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A home of its own in which the library may start no helper.
  static const bool popup_home = [] {
    no_start_home("/tmp/plvfq-");
    return true;
  }();
  (void)popup_home;
  const std::string text(reinterpret_cast<const char*>(data), size);
  plvmac::pop_answer(text);
  const plvmac::PopupView& v = plvmac::popup_view();
  long lines = 1;
  for (char c : text) lines += c == '\n';
  for (const auto& op : v.ops)
    if (op.rfind("o\t", 0) != 0) std::abort();
  if (v.ops.empty() && (!v.targets.empty() || v.rect.w != 0 || v.rect.h != 0)) std::abort();
  if (static_cast<long>(v.ops.size() + v.targets.size()) > lines) std::abort();
  for (const auto& t : v.targets)
    if (!std::isfinite(t.rect.x) || !std::isfinite(t.rect.y) || !std::isfinite(t.rect.w) ||
        !std::isfinite(t.rect.h))
      std::abort();
  static std::vector<std::uint32_t> pixels(48 * 32);
  static auto canvas = plvmac::bitmap_canvas(pixels.data(), 48, 32);
  if (!canvas) std::abort();
  const long drawn = plvmac::draw_ops(*canvas, v.ops);
  if (drawn < 0 || static_cast<std::size_t>(drawn) > v.ops.size()) std::abort();
  canvas->clear();
  // A pointer move inside the frame and a key: each request goes unanswered,
  // which closes the popup.
  if (plvmac::popup_open()) {
    plvmac_event e{};
    e.type = PLVMAC_MOUSE_MOVED;
    e.window = 1;
    e.x = v.rect.x + v.rect.w / 2;
    e.y = v.rect.y + v.rect.h / 2;
    (void)plvmac::pop_pointer(e);
    plvmac::pop_key(size % 2 ? "down" : "tab");
    if (plvmac::popup_open()) std::abort();
  }
  return 0;
}
