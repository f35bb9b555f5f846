// Units and small numeric helpers the engine's sources share.
#pragma once

#include <algorithm>

namespace plv_pptx_engine {

// Points per CSS pixel: the documents measure in pixels, slides in points.
inline constexpr double kPt = 0.75;
inline constexpr double kPi = 3.141592653589793;

// `v` clamped into the interval between `a` and `b`, whichever is larger.
inline double clamp_between(double v, double a, double b) {
  return std::clamp(v, std::min(a, b), std::max(a, b));
}

}  // namespace plv_pptx_engine
