// What the lane and level placers share: box overlap and a total order of doubles.
#pragma once

#include <cstdint>
#include <cstring>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/arrow_geometry/geometry.h"

namespace plv_pptx_engine::arrow_geometry {

inline bool overlaps(const plv_pptx_scene::Rect& a, const plv_pptx_scene::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// -1, 0 or 1 in the IEEE total order of doubles (NaNs sort last).
inline int total_cmp(double a, double b) {
  std::int64_t ia = 0;
  std::int64_t ib = 0;
  std::memcpy(&ia, &a, sizeof a);
  std::memcpy(&ib, &b, sizeof b);
  ia ^= static_cast<std::int64_t>(static_cast<std::uint64_t>(ia >> 63) >> 1);
  ib ^= static_cast<std::int64_t>(static_cast<std::uint64_t>(ib >> 63) >> 1);
  return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

}  // namespace plv_pptx_engine::arrow_geometry
