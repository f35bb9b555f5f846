/*
 * Computes the distance one nudge moves a group of frames, and the frames that result from growing
 * or shrinking each about its centre.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "plv_pptx_ui/document.h"

namespace plv_pptx_ui::document {

namespace {
constexpr double kMinSide = 36;
}

double nudge_pt(const std::vector<Frame>& frames, bool horizontal, bool positive, bool fine, bool snap, double grid,
                double slide_width, double slide_height, double zoom_x, double zoom_y) {
  double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
  for (const auto& f : frames) {
    lo = std::min(lo, horizontal ? f.x : f.y);
    hi = std::max(hi, horizontal ? f.x + f.w : f.y + f.h);
  }
  // The plain step shrinks with zoom: 0.5 at zoom 2, and 100 at most for tiny zooms.
  const double p = 1 / std::max(horizontal ? zoom_x : zoom_y, 0.01);
  // A grid of NaN compares false and is not used.
  const bool use_grid = grid > 0.1 && snap && !fine;
  // Without frames lo and hi are still infinite, so this must return before they are used.
  if (!use_grid || frames.empty()) return positive ? p : -p;
  const double c = (horizontal ? slide_width : slide_height) / 2;
  if (positive) {
    // Grid lines count from the slide's centre. With centre 480, grid 10 and far edge 493 the next
    // line is 500, so d is 7. The 0.01 treats an edge just short of a line as on it.
    double d = c + grid * (std::floor((hi - c + 0.01) / grid) + 1) - hi;
    // A snap shorter than the plain step would barely show, so it goes one line further.
    if (std::abs(d) < p) d += grid;
    return d;
  }
  double d = c + grid * (std::ceil((lo - c - 0.01) / grid) - 1) - lo;
  if (std::abs(d) < p) d -= grid;
  return d;
}

std::vector<Frame> resized_by_key(const std::vector<Frame>& frames, bool horizontal, bool grow, bool fine) {
  const double f = fine ? 1.01 : 1.1;
  std::vector<Frame> out;
  out.reserve(frames.size());
  for (const auto& r : frames) {
    Frame n = r;
    if (horizontal) {
      // Shrinking divides by the factor growing multiplies by, so 100 goes to 110 and back.
      n.w = grow ? r.w * f : std::max(r.w / f, kMinSide);
    } else {
      n.h = grow ? r.h * f : std::max(r.h / f, kMinSide);
    }
    n.x = r.x + (r.w - n.w) / 2;
    n.y = r.y + (r.h - n.h) / 2;
    out.push_back(n);
  }
  return out;
}

}  // namespace plv_pptx_ui::document
