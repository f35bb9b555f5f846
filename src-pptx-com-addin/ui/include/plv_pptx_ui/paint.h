// Paint operations of the chart overlay: a flat list drawn in order by the
// native overlay view, in overlay pixels (x right, y down). Painters build
// them with literal values; the chart session writes each as one text line.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace plv_pptx_ui::paint {

// sRGB components from 0 to 1, not premultiplied.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Left, top, right, bottom edges.
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

using Point = std::pair<float, float>;
using Figure = std::vector<Point>;

struct Rect {
  Box box;
  Rgba stroke;
  float width = 1;
  std::optional<Rgba> fill;
};
struct Circle {
  float cx = 0, cy = 0, radius = 0;
  Rgba fill, stroke;
  float width = 1;
};
struct Pill {
  float x = 0, y = 0;
  Rgba fill;
  float scale = 1;
  std::string text;
};
struct Polygon {
  std::vector<Point> points;
  Rgba stroke;
  float width = 1;
  std::optional<Rgba> fill;
};
struct Stroke {
  std::vector<Figure> figures;
  bool closed = false;
  Rgba colour;
  float width = 1;
  std::optional<std::pair<Rgba, float>> glow;  // colour and blur radius
};
struct Inward {
  std::vector<Figure> figures;
  Rgba colour;
  float width = 1;
  Rgba glow;
  float glow_width = 0, glow_blur = 0;
};
struct RoundRect {
  Box box;
  float radius = 0;
  std::optional<Rgba> fill;
  std::optional<std::pair<Rgba, float>> stroke;  // colour and width
};
struct Text {
  float x = 0, y = 0, box_height = 0, size = 11;
  std::int32_t weight = 400;
  Rgba colour;
  bool centred = false;
  std::string text;
};
struct SpacedText {
  Text text;
  float spacing = 0;
};
struct FontText {
  Text text;
  std::string font;
};
struct Boxes {
  std::vector<Box> boxes;
  std::optional<Rgba> fill;
  std::optional<std::pair<Rgba, float>> stroke;
};
struct TextUp {
  float x = 0, y = 0, size = 11;
  std::int32_t weight = 400;
  Rgba colour;
  std::string text;
};
struct Image {
  Box box;
  std::uint32_t width = 0, height = 0;
  // Four bytes a pixel in the order the overlay view draws them: blue, green,
  // red, alpha with the colour premultiplied; rows top to bottom. Shared,
  // never changed.
  std::shared_ptr<const std::vector<std::uint8_t>> pixels;
};

using Op = std::variant<Rect, Circle, Pill, Polygon, Stroke, Inward, RoundRect, Text, SpacedText, FontText, Boxes,
                        TextUp, Image>;

}  // namespace plv_pptx_ui::paint
