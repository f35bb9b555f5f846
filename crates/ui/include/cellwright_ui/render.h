#pragma once
// The drawing primitives a chart or a sparkline is rendered into, in the renderer's own
// coordinate space, and the renderer's question about text sizes. Backend-neutral: the screen
// paints them through `chartview`, and a printed page could paint the same list.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cellwright_ui::render {

// RGBA, red in the lowest byte and the alpha in the top one, not premultiplied.
using Rgba = std::uint32_t;

struct Point {
  float x = 0, y = 0;
};
struct Outline {
  Rgba color = 0;
  float width = 1;
};

struct RectPrim {
  float x = 0, y = 0, width = 0, height = 0, radius = 0;
  std::optional<Rgba> fill;
  std::optional<Outline> outline;
};
struct PolylinePrim {
  std::vector<Point> points;
  Rgba color = 0;
  float width = 1;
  bool dashed = false;
};
struct PolygonPrim {
  std::vector<Point> points;
  Rgba fill = 0;
  std::optional<Outline> outline;
};
// Angles in radians, clockwise from 12 o'clock.
struct ArcPrim {
  Point centre;
  float outer = 0, inner = 0, start = 0, end = 0;
  Rgba fill = 0;
  std::optional<Outline> outline;
};
struct MarkerPrim {
  Point centre;
  float radius = 0;
  std::optional<Rgba> fill;
  std::optional<Outline> outline;
};
struct TextPrim {
  enum class H : std::uint8_t { Left, Centre, Right };
  enum class V : std::uint8_t { Top, Middle, Bottom };
  std::string text;
  float x = 0, y = 0, size = 10;
  Rgba color = 0xFF000000u;
  bool bold = false;
  H h = H::Left;
  V v = V::Top;
  float rotation = 0;  // radians
};

using Prim = std::variant<RectPrim, PolylinePrim, PolygonPrim, ArcPrim, MarkerPrim, TextPrim>;

// How wide a one-line text is, in the renderer's units.
class Measure {
 public:
  virtual ~Measure() = default;
  virtual float text_width(std::string_view text, bool bold, float size) const = 0;
};

}  // namespace cellwright_ui::render
