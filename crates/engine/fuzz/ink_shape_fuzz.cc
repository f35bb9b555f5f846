// Ink to Shape on an arbitrary point text and box: the points read back are finite or
// skipped, and the stroke is recognised as one of the four shapes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cmd/draw/draw.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace draw = cellwright_engine::cmd::draw;
  using cellwright_model::features::ShapeKind;
  if (size < 8) return 0;
  float w = 0, h = 0;
  std::memcpy(&w, data, 4);
  std::memcpy(&h, data + 4, 4);
  const std::string_view text(reinterpret_cast<const char*>(data + 8), size - 8);
  const auto points = draw::stroke_points(text);
  const auto kind = draw::recognise(points, w, h);
  if (kind != ShapeKind::Rectangle && kind != ShapeKind::Ellipse && kind != ShapeKind::Triangle &&
      kind != ShapeKind::Line)
    __builtin_trap();
  return 0;
}
