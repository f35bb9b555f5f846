// Readers of element keys that the hit test, the gestures and the selection share.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "plv_pptx_ui/overlay/geom/geom.h"

namespace plv_pptx_ui::overlay_geom {

// An unsigned 32-bit decimal, an optional leading "+".
inline std::optional<std::uint32_t> key_number(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

// The placed element with the id `key`, or none.
inline const Placed* find_placed(const std::vector<Placed>& placed, std::string_view key) {
  for (const auto& p : placed) {
    if (p.id == key) return &p;
  }
  return nullptr;
}

}  // namespace plv_pptx_ui::overlay_geom
