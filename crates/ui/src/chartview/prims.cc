// Painting the chart renderer's primitives on screen.

#include <algorithm>
#include <cmath>

#include "cellwright_ui/chartview.h"
#include "cellwright_ui/grid.h"

namespace cellwright_ui::chartview {

namespace {

using cellwright_chart::Point;
using cellwright_chart::Prim;
using cellwright_chart::Stroke;

struct Mapper {
  float ox, oy, scale;
  tk::Vec2 operator()(Point p) const { return {ox + p.x * scale, oy + p.y * scale}; }
  // Strokes never thin below half their width, however small the picture.
  float stroke(float w) const { return w * std::max(scale, 0.5f); }
};

void outline(grid::Canvas& cv, std::vector<tk::Vec2> pts, const std::optional<Stroke>& o,
             const Mapper& m) {
  if (o) cv.polyline(std::move(pts), m.stroke(o->width), rgba(o->color), true);
}

void paint_one(grid::Canvas& cv, const Prim::Rect& r, const Mapper& m) {
  const tk::Vec2 a = m({r.x, r.y});
  const tk::Rect rect{a.x, a.y, a.x + r.w * m.scale, a.y + r.h * m.scale};
  const float radius = std::min(std::round(m.scale * r.radius), 255.0f);
  if (r.fill) cv.fill_rect(rect, radius, rgba(*r.fill));
  if (r.stroke) {
    // Drawn inside the rectangle.
    const float w = m.stroke(r.stroke->width);
    cv.stroke_rect(rect.shrink(w / 2), radius, w, rgba(r.stroke->color));
  }
}

void paint_one(grid::Canvas& cv, const Prim::Line& p, const Mapper& m) {
  if (p.points.size() < 2) return;
  std::vector<tk::Vec2> pts;
  for (Point q : p.points) pts.push_back(m(q));
  const float w = m.stroke(p.width);
  if (p.dashed) {
    cv.dashed(pts, false, m.scale * 4, m.scale * 3, 0, w, rgba(p.color));
  } else {
    cv.polyline(std::move(pts), w, rgba(p.color));
  }
}

void paint_one(grid::Canvas& cv, const Prim::Polygon& p, const Mapper& m) {
  const std::size_t n = p.points.size();
  if (n < 3) return;
  std::vector<tk::Vec2> pts;
  for (Point q : p.points) pts.push_back(m(q));
  // One shape, even for a band that is not convex: drawn as many small shapes, each with
  // its own smoothed edge, the fill would show seams where they meet.
  cv.polygon(pts, rgba(p.fill));
  outline(cv, std::move(pts), p.stroke, m);
}

void paint_one(grid::Canvas& cv, const Prim::Arc& a, const Mapper& m) {
  const int segments = arc_segments(a.start, a.end);
  const tk::Vec2 c = m({a.cx, a.cy});
  auto at = [&](float angle, float radius) {
    return tk::Vec2{c.x + radius * m.scale * std::sin(angle),
                    c.y - radius * m.scale * std::cos(angle)};
  };
  std::vector<tk::Vec2> outer, inner;
  for (int i = 0; i <= segments; ++i) {
    const float t = a.start + (a.end - a.start) * static_cast<float>(i) / segments;
    outer.push_back(at(t, a.r_outer));
    if (a.r_inner > 0) inner.push_back(at(t, a.r_inner));
  }
  // The slice is one shape (the outer arc, then back along the inner one or through the
  // centre): a fan of small shapes, each with its own smoothed edge, shows seams.
  std::vector<tk::Vec2> path = outer;
  if (a.r_inner > 0) {
    path.insert(path.end(), inner.rbegin(), inner.rend());
  } else {
    path.push_back(c);
  }
  cv.polygon(path, rgba(a.fill));
  if (a.stroke) outline(cv, std::move(path), a.stroke, m);
}

void paint_one(grid::Canvas& cv, const Prim::Circle& k, const Mapper& m) {
  const tk::Vec2 c = m({k.cx, k.cy});
  const float r = k.r * m.scale;
  if (k.fill) cv.fill_circle(c, r, rgba(*k.fill));
  if (k.stroke) cv.stroke_circle(c, r, m.stroke(k.stroke->width), rgba(k.stroke->color));
}

void paint_one(grid::Canvas& cv, const Prim::Text& t, const Mapper& m) {
  const tk::Font font{t.bold ? "ui-bold" : "ui", t.size * m.scale};
  const tk::Vec2 size = cv.measure(t.text, font);
  // The laid-out box moves by none, half or all of its size for alignments 0, 1, 2.
  const float fx = std::min<float>(t.h_align, 2) / 2, fy = std::min<float>(t.v_align, 2) / 2;
  const float dx = size.x * fx, dy = size.y * fy;
  const tk::Vec2 X = m({t.x, t.y});
  const float th = t.rotation;
  // Turned about its top-left corner, placed so that the anchor stays at X.
  const tk::Vec2 min = th == 0 ? tk::Vec2{X.x - dx, X.y - dy}
                               : tk::Vec2{X.x - dx * std::cos(th) + dy * std::sin(th),
                                          X.y - dx * std::sin(th) - dy * std::cos(th)};
  cv.text(min, t.text, font, rgba(t.color), size.x, th);
}

}  // namespace

tk::Color rgba(cellwright_chart::Rgba c) {
  const std::uint8_t r = c.r, g = c.g, b = c.b, a = c.a;
  if (a == 0) return {0, 0, 0, 0};
  if (a == 255) return {r, g, b, 255};
  auto pm = [a](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::lround(static_cast<double>(v) * a / 255.0));
  };
  return {pm(r), pm(g), pm(b), a};
}

int arc_segments(float start, float end) {
  const float span = std::abs(end - start);
  if (!std::isfinite(span)) return 2;
  return static_cast<int>(std::clamp(std::ceil(span / 0.05f), 2.0f, 400.0f));
}

void paint_prims(grid::Canvas& cv, const std::vector<Prim>& prims, float ox, float oy,
                 float scale) {
  const Mapper m{ox, oy, scale};
  for (const auto& p : prims) std::visit([&](const auto& q) { paint_one(cv, q, m); }, p.v);
}

void paint_prims(tk::Painter& painter, const std::vector<Prim>& prims, float ox, float oy,
                 float scale) {
  grid::Canvas cv(painter.clip(), &painter.context());
  paint_prims(cv, prims, ox, oy, scale);
  cv.paint(painter);
}

float ScreenMeasure::text_width(std::string_view text, bool bold, float size) const {
  const tk::Vec2 s = ctx_->text_size(text, tk::Font{bold ? "ui-bold" : "ui", size * scale_});
  return s.x / std::max(scale_, 0.01f);
}

}  // namespace cellwright_ui::chartview
