#pragma once
// What a sheet chart or a sparkline is drawn into: backend-neutral primitives in the chart
// box's own units (origin top-left, y downwards), and the one question the renderer asks its
// consumer, how wide a text is. The screen and the printed page each turn the same list into
// their own drawing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cellwright_chart {

// Red, green, blue, alpha; alpha 255 is opaque. Not premultiplied.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  static constexpr Rgba rgb(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v), 255};
  }
  // The colour painted over white, for a consumer without transparency.
  Rgba over_white() const;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

struct Point {
  float x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Stroke {
  Rgba color;
  float width = 1;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

struct Prim {
  // Fill first, then the stroke on the rectangle's edge.
  struct Rect {
    float x = 0, y = 0, w = 0, h = 0, radius = 0;
    std::optional<Rgba> fill;
    std::optional<Stroke> stroke;
  };
  // An open polyline; the dash pattern of a dashed one is the consumer's.
  struct Line {
    std::vector<Point> points;
    Rgba color;
    float width = 1;
    bool dashed = false;
  };
  struct Polygon {
    std::vector<Point> points;
    Rgba fill;
    std::optional<Stroke> stroke;
  };
  // A wedge (r_inner 0) or ring segment; angles in radians clockwise from 12 o'clock, so the
  // point at angle a is (cx + r sin a, cy − r cos a).
  struct Arc {
    float cx = 0, cy = 0, r_outer = 0, r_inner = 0, start = 0, end = 0;
    Rgba fill;
    std::optional<Stroke> stroke;
  };
  struct Circle {
    float cx = 0, cy = 0, r = 0;
    std::optional<Rgba> fill;
    std::optional<Stroke> stroke;
  };
  // One unwrapped line. h_align 0 starts, 1 centres, 2 ends at the anchor; v_align 0 puts the
  // top, 1 the middle, 2 the bottom there. Rotation turns about the anchor, clockwise.
  struct Text {
    std::string text;
    float x = 0, y = 0, size = 9;
    Rgba color;
    float rotation = 0;
    bool bold = false;
    std::uint8_t h_align = 0, v_align = 0;
  };

  std::variant<Rect, Line, Polygon, Arc, Circle, Text> v;

  template <class T>
  Prim(T p) : v(std::move(p)) {}  // NOLINT: every variant is a primitive
  template <class T>
  const T* as() const {
    return std::get_if<T>(&v);
  }
};

// Text widths in the consumer's chart font, in the renderer's units.
class Measure {
 public:
  virtual ~Measure() = default;
  virtual float text_width(std::string_view text, bool bold, float size) const = 0;
};

}  // namespace cellwright_chart
