#pragma once
// Bounds and small rules several chart families share.

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace cellwright_chart::render::limits {

// Categories (and slots) a family draws.
inline constexpr std::size_t kMaxSlots = 20000;
// Above this many points, data labels would only overprint each other.
inline constexpr std::size_t kMaxLabelled = 200;
inline constexpr std::size_t kMaxTrendlines = 16;

// A forecast period in x units: counted when positive and finite, at most 1e9.
inline double forecast(double v) { return std::isfinite(v) && v > 0 ? std::min(v, 1e9) : 0; }

}  // namespace cellwright_chart::render::limits
