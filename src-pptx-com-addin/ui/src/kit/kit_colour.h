// Fixed colours of the kit's painters, written as 0xRRGGBB.
#pragma once

#include <cstdint>

#include "plv_pptx_ui/paint.h"

namespace plv_pptx_ui::kit {

constexpr paint::Rgba hex_colour(std::uint32_t c, float alpha = 1) {
  return {static_cast<float>((c >> 16) & 0xFF) / 255.0f,
          static_cast<float>((c >> 8) & 0xFF) / 255.0f, static_cast<float>(c & 0xFF) / 255.0f,
          alpha};
}

}  // namespace plv_pptx_ui::kit
