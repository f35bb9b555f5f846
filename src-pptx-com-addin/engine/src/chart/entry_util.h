// Small readers shared by the scene entry's painters.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/schema/schema.h"
#include "units.h"

namespace plv_pptx_engine::chart::entry {

inline plv_pptx_scene::Rect points(double x, double y, double w, double h) {
  return plv_pptx_scene::Rect{x * kPt, y * kPt, w * kPt, h * kPt};
}

// A whole decimal text with an optional leading "+" that fits 32 bits;
// nothing otherwise (empty, sign only, other characters, overflow).
inline std::optional<std::uint32_t> decimal_u32(std::string_view text) {
  const std::optional<std::uint64_t> value = schema::index_of(text);
  if (!value || *value > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

}  // namespace plv_pptx_engine::chart::entry
