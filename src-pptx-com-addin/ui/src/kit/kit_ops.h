// The paint operations the kit's painters build, from 64-bit lengths.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plv_pptx_ui/kit/icons.h"
#include "plv_pptx_ui/paint.h"

namespace plv_pptx_ui::kit {

inline paint::RoundRect round_rect(std::optional<paint::Rgba> fill,
                                   std::optional<std::pair<paint::Rgba, double>> border, double x0,
                                   double y0, double x1, double y1, double radius) {
  paint::RoundRect r;
  r.box = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
           static_cast<float>(y1)};
  r.radius = static_cast<float>(radius);
  r.fill = fill;
  if (border) r.stroke = std::pair{border->first, static_cast<float>(border->second)};
  return r;
}

inline paint::Text text_op(double x, double y, double h, double size, std::uint32_t weight,
                           bool centred, paint::Rgba colour, std::string text) {
  paint::Text t;
  t.x = static_cast<float>(x);
  t.y = static_cast<float>(y);
  t.box_height = static_cast<float>(h);
  t.size = static_cast<float>(size);
  t.weight = static_cast<std::int32_t>(weight);
  t.colour = colour;
  t.centred = centred;
  t.text = std::move(text);
  return t;
}

// The icon rasterised `h` pixels high with its top-left corner at (x, y);
// nothing when it does not rasterise. Returns the picture's pixel width.
inline std::uint32_t push_image(std::vector<paint::Op>& out, const icons::Icon& icon,
                                std::uint32_t h, paint::Rgba colour, double x, double y) {
  const std::uint32_t w = icon.width_at(h);
  auto pixels = icons::raster(icon, h, colour);
  if (!pixels) return w;
  paint::Image img;
  img.box = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
             static_cast<float>(y + h)};
  img.width = w;
  img.height = h;
  img.pixels = std::move(pixels);
  out.emplace_back(std::move(img));
  return w;
}

// The number of characters of a UTF-8 text.
inline std::size_t char_count(std::string_view t) {
  std::size_t n = 0;
  for (unsigned char c : t) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

}  // namespace plv_pptx_ui::kit
