// Reading a laid-out waterfall scene for the arrow tests: its bars, total
// labels and arrow points in one frame whatever the chart's orientation, the
// category axis running along and larger values up.
#pragma once

#include <string>
#include <vector>

#include "entry_fixture.h"

namespace plv_pptx_engine::testing::waterfall_bars {

// Scene points back to chart pixels.
constexpr double kPx = 1 / 0.75;
// The room an arrow end keeps above a column whose total shows at 10 pt:
// (10 x 1.333 x 0.7 + 5) + 1 + 12.
constexpr double kTotalsGap = 27.331;
// ... and above a column without a shown total.
constexpr double kPlainGap = 6;

// A rectangle in the value-up frame: along the category axis from a0 to a1,
// along the value axis from top (larger values) to bottom, in pixels.
struct Band {
  double a0, a1, top, bottom;
};

struct Point {
  double along, up;
};

inline Band band_of(const plv_pptx_scene::Element& e, bool horizontal) {
  const auto& b = e.bounds;
  if (horizontal) return Band{b.y * kPx, (b.y + b.h) * kPx, -(b.x + b.w) * kPx, -b.x * kPx};
  return Band{b.x * kPx, (b.x + b.w) * kPx, b.y * kPx, (b.y + b.h) * kPx};
}

inline Point point_of(double x, double y, bool horizontal) {
  if (horizontal) return Point{y * kPx, -x * kPx};
  return Point{x * kPx, y * kPx};
}

// The bar of waterfall column `i` (a single series, or the column's total).
inline const plv_pptx_scene::Element* bar_of(const plv_pptx_scene::Scene& s, std::size_t i) {
  if (const auto* e = find_element(s, "segment-" + std::to_string(i) + "-0")) return e;
  return find_element(s, "segment-" + std::to_string(i) + "-total");
}

// Every column's bar, in column order.
inline std::vector<Band> bars_of(const plv_pptx_scene::Scene& s, bool horizontal) {
  std::vector<Band> bars;
  for (std::size_t i = 0;; ++i) {
    const plv_pptx_scene::Element* b = bar_of(s, i);
    if (b == nullptr) break;
    bars.push_back(band_of(*b, horizontal));
  }
  return bars;
}

// The total labels shown.
inline std::vector<Band> total_labels_of(const plv_pptx_scene::Scene& s, bool horizontal) {
  std::vector<Band> labels;
  for (const plv_pptx_scene::Element& e : s.elements) {
    if (e.id.rfind("totalLabel-", 0) == 0 && e.visible) labels.push_back(band_of(e, horizontal));
  }
  return labels;
}

inline bool overlaps(const Band& a, const Band& b) {
  return a.a0 < b.a1 && b.a0 < a.a1 && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace plv_pptx_engine::testing::waterfall_bars
