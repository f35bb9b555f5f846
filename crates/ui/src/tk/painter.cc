// The painter: every shape goes to the library's draw list and to the frame's record.
// Polygons that are not convex are cut into triangles by the GLU tessellator; outlines of
// rectangles sit inside the edge unless asked otherwise.

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tk/impl.h"

namespace cellwright_ui::tk {

namespace {

Shape make_shape(Shape::Kind kind, std::vector<Vec2> points, Color fill = {}, Color stroke = {},
                 float width = 0, float radius = 0) {
  Shape s;
  s.kind = kind;
  s.points = std::move(points);
  s.fill = fill;
  s.stroke = stroke;
  s.width = width;
  s.radius = radius;
  return s;
}

struct TessState {
  std::vector<Vec2> out;
  std::vector<Vec2> fan;
  GLenum mode = GL_TRIANGLES;
  std::vector<std::unique_ptr<GLdouble[]>> extra;
};

void GLAPIENTRY tess_begin(GLenum mode, void* data) {
  auto* s = static_cast<TessState*>(data);
  s->mode = mode;
  s->fan.clear();
}

void GLAPIENTRY tess_vertex(void* vertex, void* data) {
  auto* s = static_cast<TessState*>(data);
  const auto* v = static_cast<const GLdouble*>(vertex);
  const Vec2 p{static_cast<float>(v[0]), static_cast<float>(v[1])};
  if (s->mode == GL_TRIANGLES) {
    s->out.push_back(p);
    return;
  }
  s->fan.push_back(p);
  const std::size_t n = s->fan.size();
  if (n < 3) return;
  if (s->mode == GL_TRIANGLE_FAN) {
    s->out.insert(s->out.end(), {s->fan[0], s->fan[n - 2], s->fan[n - 1]});
  } else {  // strip
    if (n % 2 == 1) {
      s->out.insert(s->out.end(), {s->fan[n - 3], s->fan[n - 2], s->fan[n - 1]});
    } else {
      s->out.insert(s->out.end(), {s->fan[n - 2], s->fan[n - 3], s->fan[n - 1]});
    }
  }
}

void GLAPIENTRY tess_combine(GLdouble coords[3], void* /*vertex_data*/[4], GLfloat /*weight*/[4],
                             void** out, void* data) {
  auto* s = static_cast<TessState*>(data);
  auto v = std::make_unique<GLdouble[]>(3);
  v[0] = coords[0];
  v[1] = coords[1];
  v[2] = coords[2];
  *out = v.get();
  s->extra.push_back(std::move(v));
}

void GLAPIENTRY tess_edge(GLboolean, void*) {}  // keeps the output to plain triangles

bool convex(const std::vector<Vec2>& p) {
  const std::size_t n = p.size();
  if (n < 4) return true;
  int sign = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
    const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    if (std::abs(cross) < 1e-6f) continue;
    const int s = cross > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    if (s != sign) return false;
  }
  return true;
}

}  // namespace

std::vector<Vec2> triangulate(const std::vector<Vec2>& pts) {
  TessState state;
  if (pts.size() < 3) return {};
  GLUtesselator* tess = gluNewTess();
  if (!tess) return {};
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(tess_begin));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(tess_vertex));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(tess_combine));
  gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<void(GLAPIENTRY*)()>(tess_edge));
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  std::vector<GLdouble> coords(pts.size() * 3);
  gluTessBeginPolygon(tess, &state);
  gluTessBeginContour(tess);
  for (std::size_t i = 0; i < pts.size(); ++i) {
    coords[i * 3] = pts[i].x;
    coords[i * 3 + 1] = pts[i].y;
    coords[i * 3 + 2] = 0;
    gluTessVertex(tess, &coords[i * 3], &coords[i * 3]);
  }
  gluTessEndContour(tess);
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
  return state.out;
}

namespace {

// Each family and size has an atlas and a texture of its own: the text's glyphs are drawn
// from its font's, and the list goes back to the texture it drew from before.
// `whole` lays out every glyph, wherever it falls: the library leaves out the glyphs outside
// the clip as it lays them out, which is right for upright text but cuts a text that is turned
// afterwards to the few letters that lay within the clip before the turn. The draw command
// keeps the clip, which still cuts the turned text to it.
void add_text(ImDrawList* dl, ImFont* f, float size, Vec2 min, Color c, std::string_view text,
              bool whole = false) {
  if (!f || text.empty()) return;
  const ImTextureID tex = f->ContainerAtlas->TexID;
  const bool other = dl->_CmdHeader.TextureId != tex;
  if (other) dl->PushTextureID(tex);
  if (whole) {
    const float inf = std::numeric_limits<float>::infinity();
    f->RenderText(dl, size, im(min), im_color(c), ImVec4(-inf, -inf, inf, inf), text.data(),
                  text.data() + text.size());
  } else {
    dl->AddText(f, size, im(min), im_color(c), text.data(), text.data() + text.size());
  }
  if (other) dl->PopTextureID();
}

}  // namespace

Painter::Painter(Context& ctx, void* draw_list, Rect clip, std::string layer)
    : ctx_(&ctx), list_(draw_list), clip_(clip), layer_(std::move(layer)) {}

Painter Painter::into(Context& ctx, std::vector<Shape>* sink, Rect clip) {
  Painter p(ctx, nullptr, clip, {});
  p.sink_ = sink;
  return p;
}

Painter Painter::with_clip(Rect clip) const {
  Rect c{std::max(clip.left, clip_.left), std::max(clip.top, clip_.top),
         std::min(clip.right, clip_.right), std::min(clip.bottom, clip_.bottom)};
  Painter p(*ctx_, list_, c, layer_);
  p.sink_ = sink_;
  return p;
}

void Painter::record(Shape s) {
  if (sink_) {
    s.clip = clip_;
    sink_->push_back(std::move(s));
    return;
  }
  if (!ctx_->recording()) return;
  s.clip = clip_;
  s.layer = layer_;
  ctx_->impl().shapes.push_back(std::move(s));
}

namespace {
struct ClipScope {
  ImDrawList* dl;
  ClipScope(ImDrawList* d, Rect c) : dl(d) {
    if (dl) dl->PushClipRect(ImVec2(c.left, c.top), ImVec2(c.right, c.bottom), true);
  }
  ~ClipScope() {
    if (dl) dl->PopClipRect();
  }
};
}  // namespace

void Painter::fill_rect(Rect r, float radius, Color c) {
  record(make_shape(Shape::Kind::FillRect, {r.min(), r.max()}, c, {}, 0, radius));
  auto* dl = static_cast<ImDrawList*>(list_);
  if (!dl || c.a == 0) return;
  const Context::Impl::Bare& bare = ctx_->impl().bare;
  if (bare.list == dl && bare.vertices == dl->VtxBuffer.Size && c == bare.backdrop.color) {
    const Rect& b = bare.backdrop.rect;
    const Rect in{std::max(r.left, clip_.left), std::max(r.top, clip_.top),
                  std::min(r.right, clip_.right), std::min(r.bottom, clip_.bottom)};
    if (in.left >= b.left && in.top >= b.top && in.right <= b.right && in.bottom <= b.bottom)
      return;
  }
  ClipScope clip(dl, clip_);
  dl->AddRectFilled(im(r.min()), im(r.max()), im_color(c), radius);
}

void Painter::backdrop(Rect r, Color c) {
  if (c.a != 255 || !list_) {
    fill_rect(r, 0, c);
    return;
  }
  record(make_shape(Shape::Kind::FillRect, {r.min(), r.max()}, c, {}, 0, 0));
  const Rect in{std::max(r.left, clip_.left), std::max(r.top, clip_.top),
                std::min(r.right, clip_.right), std::min(r.bottom, clip_.bottom)};
  if (in.left < in.right && in.top < in.bottom) {
    Context::Impl& m = ctx_->impl();
    m.backdrops.push_back({in, c});
    m.bare = {list_, static_cast<ImDrawList*>(list_)->VtxBuffer.Size, {in, c}};
  }
}

void Painter::stroke_rect(Rect r, float radius, float width, Color c) {
  record(make_shape(Shape::Kind::StrokeRect, {r.min(), r.max()}, {}, c, width, radius));
  auto* dl = static_cast<ImDrawList*>(list_);
  if (!dl || c.a == 0) return;
  ClipScope clip(dl, clip_);
  const Rect in = r.shrink(width / 2);
  dl->AddRect(im(in.min()), im(in.max()), im_color(c), std::max(0.f, radius - width / 2), 0, width);
}

void Painter::stroke_rect_outside(Rect r, float radius, float width, Color c) {
  record(make_shape(Shape::Kind::StrokeRect, {r.expand(width).min(), r.expand(width).max()}, {}, c,
                    width, radius));
  auto* dl = static_cast<ImDrawList*>(list_);
  if (!dl || c.a == 0) return;
  ClipScope clip(dl, clip_);
  const Rect out = r.expand(width / 2);
  dl->AddRect(im(out.min()), im(out.max()), im_color(c), radius + width / 2, 0, width);
}

void Painter::polyline(const std::vector<Vec2>& pts, float width, Color c, bool closed) {
  Shape s = make_shape(Shape::Kind::Polyline, pts, {}, c, width);
  s.closed = closed;
  record(std::move(s));
  add_polyline(pts, width, c, closed);
}

namespace {

// Beyond this ratio of a join's miter length to the line's width the miter is not drawn: the
// library's joins clamp their miter and, at a turn near 180 degrees (a scatter line doubling
// back, a spike), pinch the line thin along both segments next to the turn. SVG's default.
constexpr float kMiterLimit = 4;

// Whether the line turns so sharply at `b` (coming from `a`, going on to `c`) that its miter
// would pass the limit. The miter's length over the width is 1 / cos(turn / 2).
bool sharp_turn(Vec2 a, Vec2 b, Vec2 c) {
  const float ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
  const float lu = std::sqrt(ux * ux + uy * uy), lv = std::sqrt(vx * vx + vy * vy);
  if (lu <= 0 || lv <= 0) return false;
  // cos(turn / 2)² = (1 + cos turn) / 2.
  const float cos_turn = (ux * vx + uy * vy) / (lu * lv);
  return (1 + cos_turn) / 2 < 1 / (kMiterLimit * kMiterLimit);
}

// The gap on the outer side of a sharp turn at `b`, closed by a flat (bevel) cut between the
// ends of the two segments that meet there.
void add_bevel(ImDrawList* dl, Vec2 a, Vec2 b, Vec2 c, float width, ImU32 col) {
  auto unit = [](float x, float y) {
    const float l = std::sqrt(x * x + y * y);
    return Vec2{x / l, y / l};
  };
  const Vec2 d1 = unit(b.x - a.x, b.y - a.y), d2 = unit(c.x - b.x, c.y - b.y);
  // The turn's outer side: ahead along the first segment, away from the second.
  const Vec2 out{d1.x - d2.x, d1.y - d2.y};
  const float h = width / 2;
  auto corner = [&](Vec2 d) {
    Vec2 n{-d.y, d.x};
    if (n.x * out.x + n.y * out.y < 0) n = {-n.x, -n.y};
    return ImVec2{b.x + n.x * h, b.y + n.y * h};
  };
  const ImVec2 p1 = corner(d1), p2 = corner(d2);
  // Near a full fold the gap is a sliver under half a pixel thick, left to the ends' smoothing.
  const float area2 = std::abs((p1.x - b.x) * (p2.y - b.y) - (p1.y - b.y) * (p2.x - b.x));
  if (area2 < 0.5f * std::hypot(p1.x - p2.x, p1.y - p2.y)) return;
  // Without a smoothed edge: the edges it shares with the segments' ends would show as seams,
  // and the smoothing of a thin triangle throws spikes off its sharp corners.
  const ImDrawListFlags flags = dl->Flags;
  dl->Flags &= ~ImDrawListFlags_AntiAliasedFill;
  dl->AddTriangleFilled(im(b), p1, p2, col);
  dl->Flags = flags;
}

// Whether an open line turns sharply anywhere, repeated points skipped, without copying it:
// most lines do not.
bool turns_sharply(const std::vector<Vec2>& pts) {
  if (pts.size() < 3) return false;
  Vec2 a = pts[0], b{};
  bool have_b = false;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const Vec2 c = pts[i];
    if (!have_b) {
      have_b = c != a;
      b = c;
      continue;
    }
    if (c == b) continue;
    if (sharp_turn(a, b, c)) return true;
    a = b;
    b = c;
  }
  return false;
}

}  // namespace

void Painter::add_polyline(const std::vector<Vec2>& pts, float width, Color c, bool closed) {
  auto* dl = static_cast<ImDrawList*>(list_);
  if (!dl || c.a == 0 || pts.size() < 2) return;
  ClipScope clip(dl, clip_);
  const ImU32 col = im_color(c);
  const ImDrawFlags flags = closed ? ImDrawFlags_Closed : ImDrawFlags_None;
  // The points without repeats, for finding the turns: a repeated point has no direction.
  std::vector<Vec2> q;
  std::vector<std::size_t> sharp;
  if (closed || turns_sharply(pts)) {
    q.reserve(pts.size());
    for (Vec2 v : pts)
      if (q.empty() || v != q.back()) q.push_back(v);
    if (closed && q.size() > 1 && q.front() == q.back()) q.pop_back();
  }
  const std::size_t n = q.size();
  if (n >= 3) {
    for (std::size_t i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i)
      if (sharp_turn(q[(i + n - 1) % n], q[i], q[(i + 1) % n])) sharp.push_back(i);
  }
  if (sharp.empty()) {
    // Most lines are a few points: those need no list of their own.
    constexpr std::size_t kShort = 8;
    ImVec2 few[kShort];
    std::vector<ImVec2> many;
    ImVec2* p = few;
    if (pts.size() > kShort) {
      many.resize(pts.size());
      p = many.data();
    }
    for (std::size_t i = 0; i < pts.size(); ++i) p[i] = im(pts[i]);
    dl->AddPolyline(p, static_cast<int>(pts.size()), col, flags, width);
    return;
  }
  // The line is drawn as runs that end at its sharp turns, each joined to the next by a bevel.
  std::vector<ImVec2> run;
  auto draw_run = [&](std::size_t from, std::size_t to) {  // indices into q, `to` may wrap
    run.clear();
    for (std::size_t i = from;; i = (i + 1) % n) {
      run.push_back(im(q[i]));
      if (i == to) break;
    }
    dl->AddPolyline(run.data(), static_cast<int>(run.size()), col, ImDrawFlags_None, width);
  };
  if (closed) {
    for (std::size_t k = 0; k < sharp.size(); ++k) {
      const std::size_t from = sharp[k], to = sharp[(k + 1) % sharp.size()];
      if (from == to) {  // one sharp turn: the whole ring, from the turn back to it
        run.clear();
        for (std::size_t i = 0; i <= n; ++i) run.push_back(im(q[(from + i) % n]));
        dl->AddPolyline(run.data(), static_cast<int>(run.size()), col, ImDrawFlags_None, width);
      } else {
        draw_run(from, to);
      }
    }
  } else {
    std::size_t from = 0;
    for (std::size_t i : sharp) {
      draw_run(from, i);
      from = i;
    }
    draw_run(from, n - 1);
  }
  for (std::size_t i : sharp) add_bevel(dl, q[(i + n - 1) % n], q[i], q[(i + 1) % n], width, col);
}

void Painter::polygon(const std::vector<Vec2>& pts, Color fill) {
  record(make_shape(Shape::Kind::Polygon, pts, fill));
  auto* dl = static_cast<ImDrawList*>(list_);
  if (!dl || fill.a == 0 || pts.size() < 3) return;
  ClipScope clip(dl, clip_);
  if (convex(pts)) {
    std::vector<ImVec2> p;
    for (auto v : pts) p.push_back(im(v));
    dl->AddConvexPolyFilled(p.data(), static_cast<int>(p.size()), im_color(fill));
    return;
  }
  const std::vector<Vec2> tri = triangulate(pts);
  const ImU32 col = im_color(fill);
  const ImVec2 uv = ImGui::GetIO().Fonts->TexUvWhitePixel;
  dl->PrimReserve(static_cast<int>(tri.size()), static_cast<int>(tri.size()));
  for (std::size_t i = 0; i < tri.size(); ++i) {
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(dl->_VtxCurrentIdx));
    dl->PrimWriteVtx(im(tri[i]), uv, col);
  }
  // The tessellator's triangles have hard edges; a one-pixel ramp to transparent along the
  // outline gives the shape the same smooth edge as a convex one. Only the outline gets it:
  // a ramp on the inner edges of the triangles would show as light seams through the fill.
  const std::size_t n = pts.size();
  double area = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = pts[i], b = pts[(i + 1) % n];
    area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  const float out = area > 0 ? 1.0f : -1.0f;  // turns an edge's normal outward (y grows down)
  auto normal = [&](Vec2 a, Vec2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len < 1e-6f) return Vec2{0, 0};
    return Vec2{out * dy / len, -out * dx / len};
  };
  std::vector<ImVec2> edge(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = normal(pts[(i + n - 1) % n], pts[i]), b = normal(pts[i], pts[(i + 1) % n]);
    Vec2 m{a.x + b.x, a.y + b.y};
    const float d = m.x * m.x + m.y * m.y;
    // The corner's offset keeps both edges one pixel out, held to two pixels at sharp spikes.
    const float k = d > 1e-6f ? std::min(2.0f / d, 4.0f) : 0.0f;
    m = {m.x * k, m.y * k};
    const float len = std::sqrt(m.x * m.x + m.y * m.y);
    if (len > 2.0f) m = {m.x * 2.0f / len, m.y * 2.0f / len};
    edge[i] = im({pts[i].x + m.x, pts[i].y + m.y});
  }
  const ImU32 clear = col & ~IM_COL32_A_MASK;
  dl->PrimReserve(static_cast<int>(n * 6), static_cast<int>(n * 4));
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    const auto base = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
    dl->PrimWriteVtx(im(pts[i]), uv, col);
    dl->PrimWriteVtx(im(pts[j]), uv, col);
    dl->PrimWriteVtx(edge[j], uv, clear);
    dl->PrimWriteVtx(edge[i], uv, clear);
    for (int v : {0, 1, 2, 0, 2, 3}) dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + v));
  }
}

void Painter::fill_circle(Vec2 c, float radius, Color col) {
  record(make_shape(Shape::Kind::FillCircle, {c}, col, {}, 0, radius));
  auto* dl = static_cast<ImDrawList*>(list_);
  if (!dl || col.a == 0) return;
  ClipScope clip(dl, clip_);
  dl->AddCircleFilled(im(c), radius, im_color(col), 0);
}

void Painter::stroke_circle(Vec2 c, float radius, float width, Color col) {
  record(make_shape(Shape::Kind::StrokeCircle, {c}, {}, col, width, radius));
  auto* dl = static_cast<ImDrawList*>(list_);
  if (!dl || col.a == 0) return;
  ClipScope clip(dl, clip_);
  dl->AddCircle(im(c), radius, im_color(col), 0, width);
}

void Painter::bezier(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float width, Color c) {
  record(make_shape(Shape::Kind::Bezier, {p0, p1, p2, p3}, {}, c, width));
  auto* dl = static_cast<ImDrawList*>(list_);
  if (!dl || c.a == 0) return;
  ClipScope clip(dl, clip_);
  dl->AddBezierCubic(im(p0), im(p1), im(p2), im(p3), im_color(c), width);
}

Rect Painter::text(Vec2 anchor, Align align, std::string_view text, const Font& font, Color c) {
  const Vec2 size = ctx_->text_size(text, font);
  Vec2 min = anchor;
  switch (align) {
    case Align::LeftTop:
      break;
    case Align::LeftCenter:
      min.y -= size.y / 2;
      break;
    case Align::CenterTop:
      min.x -= size.x / 2;
      break;
    case Align::Center:
      min = {anchor.x - size.x / 2, anchor.y - size.y / 2};
      break;
    case Align::RightCenter:
      min = {anchor.x - size.x, anchor.y - size.y / 2};
      break;
    case Align::RightTop:
      min.x -= size.x;
      break;
  }
  text_at(min, text, font, c);
  return Rect::from_size(min, size);
}

void Painter::text_at(Vec2 min, std::string_view text, const Font& font, Color c) {
  ctx_->impl().note_glyphs(text, font);
  Shape s = make_shape(Shape::Kind::Text, {min}, {}, c);
  s.text = std::string(text);
  s.font = font;
  record(std::move(s));
  auto* dl = static_cast<ImDrawList*>(list_);
  if (dl && c.a != 0) {
    ClipScope clip(dl, clip_);
    add_text(dl, ctx_->impl().font_for(font), font.size, min, c, text);
  }
}

void Painter::note_text(Vec2 min, std::string_view text, const Font& font, Color c) {
  Shape s = make_shape(Shape::Kind::Text, {min}, {}, c);
  s.text = std::string(text);
  s.font = font;
  record(std::move(s));
}

void Painter::shadow(Rect r, float radius, Vec2 offset, float blur, float spread, Color c) {
  Shape s = make_shape(Shape::Kind::Shadow, {r.min(), r.max()}, c, {}, blur, radius);
  record(std::move(s));
  auto* dl = static_cast<ImDrawList*>(list_);
  if (!dl || c.a == 0) return;
  ClipScope clip(dl, clip_);
  // Layers of growing size and falling alpha stand for the blur.
  const int steps = std::max(1, static_cast<int>(blur / 2));
  const Rect base{r.left + offset.x - spread, r.top + offset.y - spread,
                  r.right + offset.x + spread, r.bottom + offset.y + spread};
  for (int i = steps; i >= 1; --i) {
    const float t = static_cast<float>(i) / steps;
    const Rect layer = base.expand(blur / 2 * t);
    const Color lc = c.scaled((1 - t) / steps * 2);
    dl->AddRectFilled(im(layer.min()), im(layer.max()), im_color(lc), radius + blur / 2 * t);
  }
}

void Painter::text_rotated(Vec2 min, float angle, std::string_view text, const Font& font,
                           Color c) {
  Shape s = make_shape(Shape::Kind::Text, {min}, {}, c);
  s.text = std::string(text);
  s.font = font;
  s.angle = angle;
  record(std::move(s));
  auto* dl = static_cast<ImDrawList*>(list_);
  if (!dl || c.a == 0) return;
  ClipScope clip(dl, clip_);
  const int first = dl->VtxBuffer.Size;
  add_text(dl, ctx_->impl().font_for(font), font.size, min, c, text, true);
  // The glyph quads are turned about the text's corner after the library laid them out.
  const float co = std::cos(angle), si = std::sin(angle);
  for (int i = first; i < dl->VtxBuffer.Size; ++i) {
    ImVec2& p = dl->VtxBuffer[i].pos;
    const float dx = p.x - min.x, dy = p.y - min.y;
    p = ImVec2(min.x + dx * co - dy * si, min.y + dx * si + dy * co);
  }
}

void Painter::draw(Shape&& s) {
  // The record takes the shape's own storage; it keeps what drawing a copy would record.
  const bool text = s.kind == Shape::Kind::Text && s.angle == 0 && !s.points.empty();
  if (!text && s.kind != Shape::Kind::Polyline) {
    draw(static_cast<const Shape&>(s));
    return;
  }
  Painter p = with_clip(s.clip);
  p.layer_ = s.layer.empty() ? layer_ : s.layer;
  Shape r;
  r.kind = s.kind;
  r.stroke = s.stroke;
  if (text) {
    ctx_->impl().note_glyphs(s.text, s.font);
    auto* dl = static_cast<ImDrawList*>(p.list_);
    if (dl && s.stroke.a != 0) {
      ClipScope clip(dl, p.clip_);
      add_text(dl, ctx_->impl().font_for(s.font), s.font.size, s.points[0], s.stroke, s.text);
    }
    r.points = std::move(s.points);
    r.points.resize(1);
    r.text = std::move(s.text);
    r.font = std::move(s.font);
  } else {
    p.add_polyline(s.points, s.width, s.stroke, s.closed);
    r.width = s.width;
    r.closed = s.closed;
    r.points = std::move(s.points);
  }
  p.record(std::move(r));
}

void Painter::draw(const Shape& s) {
  Painter p = with_clip(s.clip);
  p.layer_ = s.layer.empty() ? layer_ : s.layer;
  auto pt = [&](std::size_t i) { return i < s.points.size() ? s.points[i] : Vec2{}; };
  switch (s.kind) {
    case Shape::Kind::FillRect:
      p.fill_rect({pt(0).x, pt(0).y, pt(1).x, pt(1).y}, s.radius, s.fill);
      break;
    case Shape::Kind::StrokeRect:
      p.stroke_rect({pt(0).x, pt(0).y, pt(1).x, pt(1).y}, s.radius, s.width, s.stroke);
      break;
    case Shape::Kind::Polyline:
      p.polyline(s.points, s.width, s.stroke, s.closed);
      break;
    case Shape::Kind::Polygon:
      p.polygon(s.points, s.fill);
      break;
    case Shape::Kind::FillCircle:
      p.fill_circle(pt(0), s.radius, s.fill);
      break;
    case Shape::Kind::StrokeCircle:
      p.stroke_circle(pt(0), s.radius, s.width, s.stroke);
      break;
    case Shape::Kind::Bezier:
      p.bezier(pt(0), pt(1), pt(2), pt(3), s.width, s.stroke);
      break;
    case Shape::Kind::Text:
      if (s.angle != 0) {
        p.text_rotated(pt(0), s.angle, s.text, s.font, s.stroke);
      } else {
        p.text_at(pt(0), s.text, s.font, s.stroke);
      }
      break;
    case Shape::Kind::Shadow:
      p.shadow({pt(0).x, pt(0).y, pt(1).x, pt(1).y}, s.radius, {}, s.width, 0, s.fill);
      break;
    case Shape::Kind::Picture: {
      Shape copy = s;
      p.record(copy);
      auto* dl = static_cast<ImDrawList*>(p.list_);
      if (!dl || s.texture == 0 || s.fill.a == 0) break;
      ClipScope clip(dl, p.clip_);
      dl->AddImage(reinterpret_cast<ImTextureID>(s.texture), im(pt(0)), im(pt(1)), ImVec2(0, 0),
                   ImVec2(1, 1), im_color(s.fill));
      break;
    }
  }
}

}  // namespace cellwright_ui::tk
