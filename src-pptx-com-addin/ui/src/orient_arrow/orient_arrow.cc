/*
 * Draws and hit-tests a quarter-circle arrow around a centre point, and tells which chart types it
 * applies to. Geom holds the centre, the scale and the turned flag; figures() derives the arc and
 * the chevron from them and ops() paints the two. hit() repeats the radius of 16 units by itself,
 * so both places have to change together.
 */
#include "plv_pptx_ui/orient_arrow.h"

#include <array>
#include <cmath>
#include <numbers>

namespace plv_pptx_ui::orient_arrow {

bool supports(std::string_view type) {
  static constexpr std::array<std::string_view, 10> kTypes{
      "line",       "mekko",        "combo",        "barMekko",      "waterfall",
      "stackedBar", "stackedArea", "clusteredBar", "stackedBar100", "stackedArea100"};
  for (auto t : kTypes) {
    if (t == type) return true;
  }
  return false;
}

std::vector<paint::Figure> Geom::figures() const {
  const double k = scale, r = 16 * k;
  paint::Figure arc;
  // Thirteen points from -90° to 0° in steps of 7.5°. As y grows down, the arc runs from the top
  // (cx, cy - r) clockwise to the right end (cx + r, cy).
  for (int j = 0; j <= 12; ++j) {
    const double a = j * (std::numbers::pi / 2) / 12 - std::numbers::pi / 2;
    arc.emplace_back(static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a)));
  }
  // The chevron: tip T, its back 5k along the arc's direction and 0.8 × 5k
  // to either side of it.
  const double back = 5 * k, half = 0.8 * back;
  paint::Figure head;
  if (turned) {
    // On the upper end, pointing left.
    const double tx = cx + r * std::cos(std::numbers::pi / 2), ty = cy - r;
    head = {{static_cast<float>(tx + back), static_cast<float>(ty - half)},
            {static_cast<float>(tx), static_cast<float>(ty)},
            {static_cast<float>(tx + back), static_cast<float>(ty + half)}};
  } else {
    // On the right end, pointing down.
    const double tx = cx + r, ty = cy;
    head = {{static_cast<float>(tx - half), static_cast<float>(ty - back)},
            {static_cast<float>(tx), static_cast<float>(ty)},
            {static_cast<float>(tx + half), static_cast<float>(ty - back)}};
  }
  return {std::move(arc), std::move(head)};
}

bool hit(const Geom& geom, double x, double y) {
  const double k = geom.scale, dx = x - geom.cx, dy = y - geom.cy;
  // A ring from 9k to 23k around the centre, cut to the upper right quarter with 3k of slack. At
  // scale 1, an offset of (11, -11) is about 15.6 away and hits, while (-4, -16) is too far left.
  return dx >= -3 * k && dy <= 3 * k && std::abs(std::sqrt(dx * dx + dy * dy) - 16 * k) <= 7 * k;
}

std::vector<paint::Op> ops(const Geom& geom, bool hovered, paint::Rgba colour) {
  std::vector<paint::Op> out;
  auto figures = geom.figures();
  if (hovered) {
    std::vector<paint::Point> wedge{{static_cast<float>(geom.cx), static_cast<float>(geom.cy)}};
    // figures[0] is the arc, so with the centre in front its points form a pie slice. They are
    // copied here because the stroke below moves the figures away, and the slice comes first to
    // lie under the stroke.
    wedge.insert(wedge.end(), figures[0].begin(), figures[0].end());
    out.push_back(paint::Polygon{std::move(wedge), paint::Rgba{0, 0, 0, 0}, 0,
                                 paint::Rgba{colour.r, colour.g, colour.b, 0.12f}});
  }
  const float k = static_cast<float>(geom.scale);
  out.push_back(paint::Stroke{std::move(figures), false, colour, hovered ? 2.4f * k : 1.5f * k, std::nullopt});
  return out;
}

}  // namespace plv_pptx_ui::orient_arrow
