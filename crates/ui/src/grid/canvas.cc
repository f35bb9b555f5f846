// The grid's shape list: shapes are collected for the whole frame so that a reserved slot can
// be filled later and a right-to-left sheet can be mirrored as one edit of the list; then the
// list is painted through the window's painter, which records every shape.

#include <algorithm>
#include <cmath>

#include "cellwright_ui/icons.h"
#include "cellwright_ui/grid.h"

namespace cellwright_ui::grid {

namespace {

tk::Shape shape(tk::Shape::Kind kind, std::vector<tk::Vec2> pts, tk::Rect clip) {
  tk::Shape s;
  s.kind = kind;
  s.points = std::move(pts);
  s.clip = clip;
  return s;
}

bool finite(tk::Rect r) {
  return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
         std::isfinite(r.bottom);
}

tk::Rect mirror_clip(tk::Rect c, float axis) {
  return {axis - c.right, c.top, axis - c.left, c.bottom};
}

}  // namespace

void Canvas::add(tk::Shape s) { shapes_.push_back(std::move(s)); }

tk::Vec2 Canvas::measure(std::string_view text, const tk::Font& font) const {
  if (ctx_) return ctx_->text_size(text, font);
  std::size_t chars = 0;
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  return {static_cast<float>(chars) * font.size * 0.55f, font.size};
}

void Canvas::fill_rect(tk::Rect r, float radius, tk::Color c) {
  tk::Shape s = shape(tk::Shape::Kind::FillRect, {r.min(), r.max()}, clip_);
  s.fill = c;
  s.radius = radius;
  add(std::move(s));
}

void Canvas::stroke_rect(tk::Rect r, float radius, float width, tk::Color c) {
  tk::Shape s = shape(tk::Shape::Kind::StrokeRect, {r.min(), r.max()}, clip_);
  s.stroke = c;
  s.width = width;
  s.radius = radius;
  add(std::move(s));
}

void Canvas::line(tk::Vec2 a, tk::Vec2 b, float width, tk::Color c) { polyline({a, b}, width, c); }

void Canvas::polyline(std::vector<tk::Vec2> pts, float width, tk::Color c, bool closed) {
  tk::Shape s = shape(tk::Shape::Kind::Polyline, std::move(pts), clip_);
  s.stroke = c;
  s.width = width;
  s.closed = closed;
  add(std::move(s));
}

void Canvas::polygon(std::vector<tk::Vec2> pts, tk::Color fill) {
  tk::Shape s = shape(tk::Shape::Kind::Polygon, std::move(pts), clip_);
  s.fill = fill;
  add(std::move(s));
}

void Canvas::fill_circle(tk::Vec2 c, float radius, tk::Color col) {
  tk::Shape s = shape(tk::Shape::Kind::FillCircle, {c}, clip_);
  s.fill = col;
  s.radius = radius;
  add(std::move(s));
}

void Canvas::stroke_circle(tk::Vec2 c, float radius, float width, tk::Color col) {
  tk::Shape s = shape(tk::Shape::Kind::StrokeCircle, {c}, clip_);
  s.stroke = col;
  s.radius = radius;
  s.width = width;
  add(std::move(s));
}

void Canvas::text(tk::Vec2 min, std::string text, const tk::Font& font, tk::Color c, float width,
                  float angle) {
  tk::Shape s = shape(tk::Shape::Kind::Text, {min}, clip_);
  s.text = std::move(text);
  s.font = font;
  s.stroke = c;
  s.width = width;
  s.angle = angle;
  add(std::move(s));
}

void Canvas::dashed(const std::vector<tk::Vec2>& pts, bool closed, float dash, float gap,
                    float phase, float width, tk::Color c) {
  if (pts.size() < 2 || !(dash > 0) || !(gap >= 0)) return;
  std::vector<tk::Vec2> path = pts;
  if (closed) path.push_back(pts.front());
  const float period = dash + gap;
  // Distance along the pattern at the path's start; the phase moves the dashes forward.
  float at = std::fmod(period - std::fmod(phase, period), period);
  if (!std::isfinite(at)) at = 0;
  constexpr std::size_t kMaxDashes = 20000;
  std::size_t made = 0;
  for (std::size_t i = 0; i + 1 < path.size() && made < kMaxDashes; ++i) {
    const tk::Vec2 a = path[i], b = path[i + 1];
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    if (!(len > 0) || !std::isfinite(len)) continue;
    const float ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
    float t = 0;
    while (t < len && made < kMaxDashes) {
      const float in_period = std::fmod(at, period);
      if (in_period < dash) {
        const float run = std::min(dash - in_period, len - t);
        line({a.x + ux * t, a.y + uy * t}, {a.x + ux * (t + run), a.y + uy * (t + run)}, width, c);
        ++made;
        t += run;
        at += run;
      } else {
        const float run = std::min(period - in_period, len - t);
        t += run;
        at += run;
      }
    }
  }
}

void Canvas::picture(tk::Rect r, const tk::Texture& texture, tk::Color tint) {
  tk::Shape s = shape(tk::Shape::Kind::Picture, {r.min(), r.max()}, clip_);
  s.fill = tint;
  s.texture = texture.name();
  s.text = texture.label();
  add(std::move(s));
}

void Canvas::icon(tk::Rect r, int icon, tk::Color c) {
  if (!ctx_) return;
  std::vector<tk::Shape> drawn;
  tk::Painter p = tk::Painter::into(*ctx_, &drawn, clip_);
  icons::paint(p, r, icon, c);
  for (auto& s : drawn) shapes_.push_back(std::move(s));
}

std::size_t Canvas::reserve_slot() {
  tk::Shape s;
  s.kind = tk::Shape::Kind::Polyline;  // an empty path paints nothing
  s.clip = clip_;
  shapes_.push_back(std::move(s));
  return shapes_.size() - 1;
}

void Canvas::replace(std::size_t index, tk::Shape s) {
  if (index < shapes_.size()) shapes_[index] = std::move(s);
}

tk::Shape mirror_shape(const tk::Shape& s, float axis) {
  tk::Shape m = s;
  m.clip = mirror_clip(s.clip, axis);
  switch (s.kind) {
    case tk::Shape::Kind::FillRect:
    case tk::Shape::Kind::StrokeRect:
    case tk::Shape::Kind::Shadow:
    case tk::Shape::Kind::Picture:  // moved, not flipped: a picture reads the same way
      if (s.points.size() >= 2) {
        m.points[0].x = axis - s.points[1].x;
        m.points[1].x = axis - s.points[0].x;
      }
      break;
    case tk::Shape::Kind::FillCircle:
    case tk::Shape::Kind::StrokeCircle:
    case tk::Shape::Kind::Bezier:
      for (auto& p : m.points) p.x = axis - p.x;
      break;
    case tk::Shape::Kind::Polyline:
      for (auto& p : m.points) p.x = axis - p.x;
      break;
    case tk::Shape::Kind::Polygon:
      for (auto& p : m.points) p.x = axis - p.x;
      std::reverse(m.points.begin(), m.points.end());
      break;
    case tk::Shape::Kind::Text: {
      // Moved by the mirrored position of its box, never flipped, so it stays readable.
      if (s.points.empty()) break;
      // The box of the laid-out text (width kept with the shape), turned with it.
      const tk::Vec2 o = s.points[0];
      const float w = s.width, h = s.font.size;
      const float co = std::cos(s.angle), si = std::sin(s.angle);
      float lo = o.x, hi = o.x;
      for (const tk::Vec2 c : {tk::Vec2{w, 0}, tk::Vec2{0, h}, tk::Vec2{w, h}}) {
        const float x = o.x + c.x * co - c.y * si;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
      if (!finite({lo, 0, hi, 0})) break;
      m.points[0].x += axis - (lo + hi);
      break;
    }
  }
  return m;
}

void Canvas::mirror(std::size_t from, std::size_t to, float axis, const std::vector<Piece>& moved) {
  to = std::min(to, shapes_.size());
  for (std::size_t i = from; i < to; ++i) {
    const auto in_object = std::find_if(
        moved.begin(), moved.end(), [i](const Piece& p) { return i >= p.from && i < p.to; });
    if (in_object != moved.end()) continue;
    shapes_[i] = mirror_shape(shapes_[i], axis);
  }
  // Objects land mirrored as a whole without being flipped: every shape of one, and its clip,
  // is moved by the amount that mirrors the object's rectangle, whatever its drawing reaches
  // past that rectangle.
  for (const Piece& p : moved) {
    const float dx = axis - (p.rect.left + p.rect.right);
    if (!std::isfinite(dx)) continue;
    for (std::size_t i = p.from; i < p.to && i < shapes_.size(); ++i) {
      for (auto& q : shapes_[i].points) q.x += dx;
      tk::Rect& c = shapes_[i].clip;
      c = {c.left + dx, c.top, c.right + dx, c.bottom};
    }
  }
}

void Canvas::flush(tk::Painter& painter) {
  for (auto& s : shapes_) {
    if (s.kind == tk::Shape::Kind::Polyline && s.points.size() < 2) continue;
    if (s.clip.right <= s.clip.left || s.clip.bottom <= s.clip.top) continue;
    painter.draw(std::move(s));
  }
  shapes_.clear();
}

void Canvas::paint(tk::Painter& painter) const {
  for (const auto& s : shapes_) {
    if (s.kind == tk::Shape::Kind::Polyline && s.points.size() < 2) continue;
    if (s.clip.right <= s.clip.left || s.clip.bottom <= s.clip.top) continue;
    // Drawing records a shape of its own: the laid-out width kept for mirroring stays here.
    painter.draw(s);
  }
}

}  // namespace cellwright_ui::grid
