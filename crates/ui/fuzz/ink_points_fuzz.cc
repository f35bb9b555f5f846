// Any ink stroke text: every point read is finite, there is at most one per ";"-separated
// piece, and reading the points written back gives the same points.
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cellwright_ui/chartview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto points = cellwright_ui::chartview::ink_points(text);
  std::size_t pieces = 1;
  for (const char c : text) pieces += c == ';';
  if (points.size() > pieces) __builtin_trap();
  std::string again;
  for (const auto& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) __builtin_trap();
    if (!again.empty()) again += ';';
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g,%.9g", static_cast<double>(p.x), static_cast<double>(p.y));
    again += buf;
  }
  const auto back = cellwright_ui::chartview::ink_points(again);
  if (back.size() != points.size()) __builtin_trap();
  for (std::size_t i = 0; i < back.size(); ++i)
    if (back[i].x != points[i].x || back[i].y != points[i].y) __builtin_trap();
  return 0;
}
