// Border lines as the sheet paints them: thin, medium and thick lines of 1, 2 and 3 points,
// dashes, dots, hair lines, double lines and the dash-dot patterns.

#include <cmath>
#include <vector>

#include "cellwright_model/style.h"
#include "cellwright_ui/grid.h"

namespace cellwright_ui::grid {

namespace {

// Draws the segment in pieces: on for `pattern[0]` points, off for `pattern[1]`, and so on.
void dashed(tk::Painter& p, tk::Vec2 a, tk::Vec2 b, float width, tk::Color c,
            const std::vector<float>& pattern) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  if (len <= 0) return;
  const float ux = dx / len, uy = dy / len;
  float at = 0;
  std::size_t i = 0;
  while (at < len) {
    const float piece = std::min(pattern[i % pattern.size()], len - at);
    if (i % 2 == 0)
      p.line({a.x + ux * at, a.y + uy * at}, {a.x + ux * (at + piece), a.y + uy * (at + piece)},
             width, c);
    at += pattern[i % pattern.size()];
    ++i;
  }
}

}  // namespace

void paint_border(tk::Painter& p, tk::Vec2 a, tk::Vec2 b, std::uint8_t style, tk::Color c) {
  using S = cellwright_model::style::BorderStyle;
  switch (static_cast<S>(style)) {
    case S::None:
      return;
    case S::Thin:
      p.line(a, b, 1, c);
      return;
    case S::Medium:
      p.line(a, b, 2, c);
      return;
    case S::Thick:
      p.line(a, b, 3, c);
      return;
    case S::Dashed:
      dashed(p, a, b, 1, c, {3, 1});
      return;
    case S::Dotted:
      dashed(p, a, b, 1, c, {1, 1});
      return;
    case S::Hair:
      dashed(p, a, b, 1, c, {1, 2});
      return;
    case S::MediumDashed:
      dashed(p, a, b, 2, c, {6, 2});
      return;
    case S::DashDot:
      dashed(p, a, b, 1, c, {4, 1, 1, 1});
      return;
    case S::MediumDashDot:
      dashed(p, a, b, 2, c, {6, 2, 2, 2});
      return;
    case S::DashDotDot:
      dashed(p, a, b, 1, c, {4, 1, 1, 1, 1, 1});
      return;
    case S::MediumDashDotDot:
      dashed(p, a, b, 2, c, {6, 2, 2, 2, 2, 2});
      return;
    case S::SlantDashDot:
      dashed(p, a, b, 2, c, {6, 1, 2, 1});
      return;
    case S::Double: {
      // Two thin lines a point and a half to each side of the edge.
      const float dx = b.x - a.x, dy = b.y - a.y;
      const float len = std::sqrt(dx * dx + dy * dy);
      if (len <= 0) return;
      const float nx = -dy / len * 1.5f, ny = dx / len * 1.5f;
      p.line({a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, 1, c);
      p.line({a.x - nx, a.y - ny}, {b.x - nx, b.y - ny}, 1, c);
      return;
    }
  }
  // A code past the known styles draws as a thin line rather than nothing.
  p.line(a, b, 1, c);
}

}  // namespace cellwright_ui::grid
