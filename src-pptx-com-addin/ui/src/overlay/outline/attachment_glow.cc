/*
 * Builds the highlight of a line and of the places where its two ends attach to boxes. The figure
 * with the most points supplies both ends, each end is matched to the nearest box in the attaching
 * direction, and no glow results unless both find one.
 */
#include <algorithm>

#include "plv_pptx_ui/overlay/outline.h"

namespace plv_pptx_ui::overlay_outline {

namespace {

struct Attach {
  paint::Point at;
  paint::Figure stem, bar;
};

// Searches leftward when horizontal and toward larger y otherwise, with m as tolerance. For a
// point at (50, 10) above boxes with tops at 30 and 60, the box at 30 wins. Boxes with no extent
// in that direction are skipped.
std::optional<Attach> attach(const paint::Point& p, const std::vector<paint::Box>& boxes, bool horizontal, float m) {
  const paint::Box* best = nullptr;
  for (const auto& b : boxes) {
    if (horizontal) {
      if (b.x0 == b.x1 || p.second < b.y0 - m || p.second > b.y1 + m || b.x1 > p.first + m) continue;
      if (!best || b.x1 > best->x1) best = &b;
    } else {
      if (b.y0 == b.y1 || p.first < b.x0 - m || p.first > b.x1 + m || b.y0 < p.second - m) continue;
      if (!best || b.y0 < best->y0) best = &b;
    }
  }
  if (!best) return std::nullopt;
  if (horizontal) {
    const float cy = (best->y0 + best->y1) / 2, h = (best->y1 - best->y0) / 2;
    return Attach{{best->x1, cy}, {{p.first, cy}, {best->x1, cy}}, {{best->x1, cy - h}, {best->x1, cy + h}}};
  }
  const float cx = (best->x0 + best->x1) / 2, h = (best->x1 - best->x0) / 2;
  return Attach{{cx, best->y0}, {{cx, p.second}, {cx, best->y0}}, {{cx - h, best->y0}, {cx + h, best->y0}}};
}

}  // namespace

std::optional<Glow> attachment_glow(const std::vector<paint::Figure>& figures, const std::vector<paint::Box>& boxes,
                                    bool horizontal, double s) {
  const paint::Figure* longest = nullptr;
  for (const auto& f : figures) {
    // Among figures of equal length the last one wins.
    if (f.size() >= 2 && (!longest || f.size() >= longest->size())) longest = &f;
  }
  if (!longest) return std::nullopt;
  const float m = static_cast<float>(std::max(s, 1.0) * 0.5);
  const auto start = attach(longest->front(), boxes, horizontal, m);
  const auto end = attach(longest->back(), boxes, horizontal, m);
  if (!start || !end) return std::nullopt;
  std::vector<paint::Figure> all = figures;
  all.push_back(start->stem);
  all.push_back(start->bar);
  all.push_back(end->stem);
  all.push_back(end->bar);
  const float k = static_cast<float>(s);
  constexpr paint::Rgba kLine{0, 91 / 255.f, 1, 0.5f}, kGlow{0, 123 / 255.f, 1, 0.3f}, kDot{0, 91 / 255.f, 1, 1};
  bool first = true;
  paint::Box b;
  for (const auto& f : all) {
    for (const auto& [x, y] : f) {
      if (first) {
        b = {x, y, x, y};
        first = false;
      }
      b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
    }
  }
  // Half the 4 * k stroke and the dots' 3 * k radius both fit in this margin. The bounds are taken
  // before the figures are moved into the stroke.
  b = {b.x0 - 5 * k, b.y0 - 5 * k, b.x1 + 5 * k, b.y1 + 5 * k};
  Glow g;
  g.ops.push_back(paint::Stroke{std::move(all), false, kLine, 4 * k, std::pair{kGlow, 2 * k}});
  for (const auto* a : {&*start, &*end})
    g.ops.push_back(paint::Circle{a->at.first, a->at.second, 3 * k, kDot, paint::Rgba{0, 0, 0, 0}, 0});
  g.bounds = b;
  return g;
}

}  // namespace plv_pptx_ui::overlay_outline
