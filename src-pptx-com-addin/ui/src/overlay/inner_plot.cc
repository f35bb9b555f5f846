/*
 * Geometry for resizing a chart by the handles on its inner plot. Handles are built as polylines
 * and hit-tested by distance, and the same grip number then tells which frame edges follow the
 * dragged plot box. Corners hold two opposite points, while Box holds a position and a size, so
 * the two are not interchangeable. The functions keep no state.
 */
#include "plv_pptx_ui/overlay/inner_plot.h"

#include <algorithm>
#include <cmath>

namespace plv_pptx_ui::overlay_inner_plot {

namespace {

// Grips 0 to 3 are the corners top left, top right, bottom left and bottom right; 4 to 7 are the
// top, bottom, left and right sides. A corner moves two edges.
bool moves_left(std::uint8_t g) { return g == 0 || g == 2 || g == 6; }
bool moves_right(std::uint8_t g) { return g == 1 || g == 3 || g == 7; }
bool moves_top(std::uint8_t g) { return g == 0 || g == 1 || g == 4; }
bool moves_bottom(std::uint8_t g) { return g == 2 || g == 3 || g == 5; }

double segment_distance(double x, double y, std::pair<double, double> p,
                        std::pair<double, double> q) {
  const double dx = q.first - p.first, dy = q.second - p.second;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - p.first) * dx + (y - p.second) * dy) / len2 : 0;
  // Clamping keeps the nearest point on the segment instead of its endless line. A zero-length
  // segment uses t = 0 and measures to its point.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(x - (p.first + t * dx), y - (p.second + t * dy));
}

}  // namespace

Polyline frame_handle(const Corners& r, std::uint8_t grip, double arm, double bar) {
  const auto [x0, y0, x1, y1] = r;
  const double w = x1 - x0, h = y1 - y0;
  const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  if (grip == 4 || grip == 5) {
    const double l = std::max(std::min(bar, w / 3), 0.0);
    const double y = grip == 4 ? y0 : y1;
    return {{mx - l / 2, y}, {mx + l / 2, y}};
  }
  if (grip == 6 || grip == 7) {
    const double l = std::max(std::min(bar, h / 3), 0.0);
    const double x = grip == 6 ? x0 : x1;
    return {{x, my - l / 2}, {x, my + l / 2}};
  }
  // Arms shrink to a quarter of the shorter side so that corner handles do not meet; the outer max
  // keeps an inverted rectangle from giving a negative length.
  const double a = std::max(std::min({arm, w / 4, h / 4}), 0.0);
  const double cx = (grip == 1 || grip == 3) ? x1 : x0;
  const double cy = (grip == 2 || grip == 3) ? y1 : y0;
  const double vy = (grip == 2 || grip == 3) ? -a : a;
  const double hx = (grip == 1 || grip == 3) ? -a : a;
  return {{cx, cy + vy}, {cx, cy}, {cx + hx, cy}};
}

std::uint8_t frame_handle_at(const Corners& rect, const std::vector<std::uint8_t>& grips, double x,
                             double y, double arm, double bar, double tolerance) {
  // The first grip within tolerance wins, not the nearest, so the order of the list sets priority
  // where handles lie close together.
  for (std::uint8_t g : grips) {
    const auto shape = frame_handle(rect, g, arm, bar);
    for (std::size_t i = 0; i + 1 < shape.size(); ++i) {
      if (segment_distance(x, y, shape[i], shape[i + 1]) <= tolerance) return g;
    }
  }
  return kNoGrip;
}

// Cuts the frame minus the plot into top, bottom, left and right strips that do not overlap. A
// strip without area is dropped, as when the plot touches that edge.
std::vector<Corners> band(const Corners& f, const std::optional<Corners>& plot) {
  if (!plot) return {f};
  const double px0 = std::max((*plot)[0], f[0]), py0 = std::max((*plot)[1], f[1]);
  const double px1 = std::min((*plot)[2], f[2]), py1 = std::min((*plot)[3], f[3]);
  std::vector<Corners> out;
  for (const Corners& c : {Corners{f[0], f[1], f[2], py0}, Corners{f[0], py1, f[2], f[3]},
                           Corners{f[0], py0, px0, py1}, Corners{px1, py0, f[2], py1}}) {
    if (c[2] > c[0] && c[3] > c[1]) out.push_back(c);
  }
  return out;
}

Box frame_for(const Box& frame, std::uint8_t grip, const Box& inner, const Margins& m) {
  const double l = frame[0], t = frame[1], r = frame[0] + frame[2], b = frame[1] + frame[3];
  double left = l, top = t, right = r, bottom = b;
  // The opposite edge stays put and the frame keeps at least 36. For a frame from 0 to 200 with
  // margin 20, an inner left of 50 gives 30, while 190 gives 164.
  if (moves_left(grip)) left = std::min(inner[0] - m[0], r - 36);
  if (moves_right(grip)) right = std::max(inner[0] + inner[2] + m[2], l + 36);
  if (moves_top(grip)) top = std::min(inner[1] - m[1], b - 36);
  if (moves_bottom(grip)) bottom = std::max(inner[1] + inner[3] + m[3], t + 36);
  return Box{left, top, right - left, bottom - top};
}

std::pair<Box, bool> settle(const Box& frame, std::uint8_t grip, const Box& target,
                            const Box& previous, const Margins& m) {
  const Box out = frame_for(frame, grip, target, m);
  double most = 0;
  for (int i = 0; i < 4; ++i) most = std::max(most, std::abs(out[i] - previous[i]));
  return {out, most >= 0.05};
}

std::optional<Margins> margins(const plv_pptx_scene::Scene& scene) {
  for (const auto& e : scene.elements) {
    if (e.kind != plv_pptx_scene::ElementKind::PlotArea) continue;
    // The first plot area decides: if it has no size the result is empty, and later ones are not
    // tried.
    if (e.bounds.w > 0 && e.bounds.h > 0)
      return Margins{e.bounds.x, e.bounds.y, scene.width - e.bounds.x - e.bounds.w,
                     scene.height - e.bounds.y - e.bounds.h};
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace plv_pptx_ui::overlay_inner_plot
