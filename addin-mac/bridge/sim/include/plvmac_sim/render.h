// The simulated PowerPoint draws the shapes it holds: boxes, fills, outlines
// and dashes, freeform paths, rounded rectangles and pills, and text in the
// faces the helper measures with, turned as the shape says; into an image
// that can be saved as PNG.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plvmac_sim/shape.h"

namespace plvmac_sim {

// The part of the slide to draw, in slide points, and the pixels per point.
struct Page {
  double left = 0, top = 0, width = 960, height = 540;
  double scale = 1;
};

// Premultiplied ARGB in native 32-bit words (BGRA bytes on little-endian
// machines), row after row.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> px;
  std::uint32_t at(int x, int y) const {
    return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
              static_cast<std::size_t>(x)];
  }
};

// The largest image drawn, in pixels per side: a larger page is refused.
inline constexpr int kMaxSide = 8192;

// A text box's text as it is drawn: the widest line and the lines' height
// in points, the lines after wrapping and the paragraphs.
struct TextExtent {
  double width = 0, height = 0;
  long lines = 0, paragraphs = 0;
};
TextExtent measure_text(const Shape& shape);

// The box around every shape in slide points: left, top, right, bottom;
// none without shapes.
std::optional<std::array<double, 4>> extent(const std::vector<Shape>& shapes);
// The same box where a line drawn leftwards or upwards (a negative width or
// height) counts from both of its ends: what the shapes cover on the slide.
std::optional<std::array<double, 4>> covered(std::vector<Shape> shapes);
// The box around every shape, widened by `margin` points on each side (a
// 10 × 10 page at the origin when there are none).
Page page_around(const std::vector<Shape>& shapes, double margin, double scale);

// Draws the shapes in order (back to front) over a white page; none when the
// page is empty or too large.
std::optional<Image> render(const std::vector<Shape>& shapes, const Page& page);

// PNG files of images; false or none on failure.
bool write_png(const Image& image, const std::string& path);
std::optional<Image> read_png(const std::string& path);

// Pixels of two images of the same size that differ by more than
// `channel_tolerance` in a channel; -1 when the sizes differ.
long count_different(const Image& a, const Image& b, int channel_tolerance);

}  // namespace plvmac_sim
