// The CPU's drawing of a frame. Pixel centres lie at half-integers, as OpenGL's do; a
// triangle covers the pixels whose centres it contains, and an edge shared by two triangles
// goes to exactly one of them. Most of what the library draws (backgrounds, cells, borders,
// glyphs) is an axis-aligned rectangle of two triangles with straight texture coordinates,
// which is filled row by row; everything else goes through the general triangle loop.

#include "tk/soft_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace cellwright_ui::tk::soft {

void Canvas::reset(int w, int h, Color clear) {
  width = std::max(0, w);
  height = std::max(0, h);
  const Color c = clear;
  const std::uint32_t px = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
  pixels.assign(static_cast<std::size_t>(width) * height, px);
}

Image Canvas::to_image() const {
  Image img{width, height, std::vector<std::uint8_t>(pixels.size() * 4)};
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    img.rgba[i * 4] = static_cast<std::uint8_t>(pixels[i] >> 16);
    img.rgba[i * 4 + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
    img.rgba[i * 4 + 2] = static_cast<std::uint8_t>(pixels[i]);
    img.rgba[i * 4 + 3] = 255;
  }
  return img;
}

namespace {

// Pixels and texels are packed as they lie in memory: texels R, G, B, A from the low byte
// (the atlases' RGBA rows), vertex colours the same (the library's ImU32), the canvas
// 0x00RRGGBB. Channels are 0 to 255 and products are rounded as the unorm8 framebuffer rounds.

// x / 255 rounded, exact for x up to 65535 + 255 · 255.
[[gnu::always_inline]] inline std::uint32_t div255(std::uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// One texel times one vertex colour, channel by channel.
[[gnu::always_inline]] inline std::uint32_t modulate(std::uint32_t t, std::uint32_t c) {
  if (c == 0xFFFFFFFFu) return t;
  // The atlases' glyphs and shapes are white, only their alpha varies.
  if ((t & 0xFFFFFF) == 0xFFFFFF) return (c & 0xFFFFFF) | (div255((t >> 24) * (c >> 24)) << 24);
  std::uint32_t out = 0;
  for (int s = 0; s < 32; s += 8) out |= div255(((t >> s) & 0xFF) * ((c >> s) & 0xFF)) << s;
  return out;
}

// Source alpha over the destination, in the renderer's blend: rgb = src·a + dst·(1 − a).
[[gnu::always_inline]] inline void blend(std::uint32_t& dst, std::uint32_t src) {
  const std::uint32_t a = src >> 24;
  if (a == 0) return;
  const std::uint32_t r = src & 0xFF, g = (src >> 8) & 0xFF, b = (src >> 16) & 0xFF;
  if (a == 255) {
    dst = (r << 16) | (g << 8) | b;
    return;
  }
  const std::uint32_t ia = 255 - a;
  dst = (div255(r * a + ((dst >> 16) & 0xFF) * ia) << 16) |
        (div255(g * a + ((dst >> 8) & 0xFF) * ia) << 8) | div255(b * a + (dst & 0xFF) * ia);
}

// Two packed texels mixed by f / 256 of the second.
[[gnu::always_inline]] inline std::uint32_t lerp(std::uint32_t p, std::uint32_t q,
                                                 std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb = (((p & 0xFF00FF) * g + (q & 0xFF00FF) * f) >> 8) & 0xFF00FF;
  const std::uint32_t ag =
      ((((p >> 8) & 0xFF00FF) * g + ((q >> 8) & 0xFF00FF) * f) >> 8) & 0xFF00FF;
  return rb | (ag << 8);
}

[[gnu::always_inline]] inline std::uint32_t texel(const TextureView& t, int x, int y) {
  x = x < 0 ? 0 : x >= t.width ? t.width - 1 : x;
  y = y < 0 ? 0 : y >= t.height ? t.height - 1 : y;
  std::uint32_t p = 0;
  std::memcpy(&p, t.rgba + (static_cast<std::size_t>(y) * t.width + x) * 4, 4);
  return p;
}

constexpr std::uint32_t kBlack = 0xFF000000u;

// GL_LINEAR sampling at (u, v) in texture coordinates, to 1/256 of a texel; the edges are
// clamped (no texture here wraps in practice: the atlases keep a padding around each glyph).
[[gnu::always_inline]] inline std::uint32_t sample(const TextureView& t, float u, float v) {
  if (!t.rgba) return kBlack;
  float x = u * static_cast<float>(t.width) - 0.5f;
  float y = v * static_cast<float>(t.height) - 0.5f;
  if (!(x > -1)) x = -1;  // also NaN
  if (!(y > -1)) y = -1;
  x = std::min(x, static_cast<float>(t.width));
  y = std::min(y, static_cast<float>(t.height));
  // Both are at least −1 here, so truncating after a shift of 256 floors them (std::floor is a
  // call on the baseline instruction set).
  const int fx = static_cast<int>(x * 256 + 256) - 256, fy = static_cast<int>(y * 256 + 256) - 256;
  const int x0 = fx >> 8, y0 = fy >> 8;
  const auto wx = static_cast<std::uint32_t>(fx & 255), wy = static_cast<std::uint32_t>(fy & 255);
  if (wx == 0 && wy == 0) return texel(t, x0, y0);
  std::uint32_t p, q, r, z;
  if (x0 >= 0 && y0 >= 0 && x0 + 1 < t.width && y0 + 1 < t.height) {
    const std::uint8_t* at = t.rgba + (static_cast<std::size_t>(y0) * t.width + x0) * 4;
    std::memcpy(&p, at, 4);
    std::memcpy(&q, at + 4, 4);
    std::memcpy(&r, at + static_cast<std::size_t>(t.width) * 4, 4);
    std::memcpy(&z, at + static_cast<std::size_t>(t.width) * 4 + 4, 4);
  } else {
    p = texel(t, x0, y0);
    q = texel(t, x0 + 1, y0);
    r = texel(t, x0, y0 + 1);
    z = texel(t, x0 + 1, y0 + 1);
  }
  // Around a glyph, all four are white and clear.
  if (p == q && r == z && p == r) return p;
  return lerp(lerp(p, q, wx), lerp(r, z, wx), wy);
}

std::uint32_t to_byte(float v) {
  const float s = v + 0.5f;
  if (!(s > 0)) return 0;  // also NaN
  if (s >= 255) return 255;
  return static_cast<std::uint32_t>(s);
}

// The pixels [x0, x1) × [y0, y1) a command may touch.
struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A vertex in framebuffer pixels, its colour's channels 0 to 255.
struct Point {
  float x = 0, y = 0, u = 0, v = 0;
  ImU32 col = 0;
  float c[4] = {};
};

// The first pixel whose centre is at or past `edge`, kept inside int range.
int first_centre_at(float edge) {
  const float f = std::ceil(std::clamp(edge, -1.0e7f, 1.0e7f) - 0.5f);
  return static_cast<int>(f);
}

// The first pixel whose centre lies past `edge`: a centre on a horizontal edge belongs to the
// shape above it, as OpenGL's rasteriser (bottom-up) gives it.
int first_centre_past(float edge) {
  const float f = std::floor(std::clamp(edge, -1.0e7f, 1.0e7f) - 0.5f) + 1;
  return static_cast<int>(f);
}

float edge_fn(const Point& a, const Point& b, float x, float y) {
  return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// Whether pixel centres on this edge belong to the triangle: on its left and bottom edges, as
// OpenGL's rasteriser gives them once its rows are turned top down (the triangle is wound
// clockwise on the screen here). A neighbour's twin edge runs the other way and leaves them.
bool owns_ties(const Point& a, const Point& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  return dy < 0 || (dy == 0 && dx < 0);
}

void triangle(Point p0, Point p1, Point p2, const TextureView& tex, const Box& clip, Canvas& cv) {
  float area = edge_fn(p0, p1, p2.x, p2.y);
  if (!(area != 0) || !std::isfinite(area)) return;
  if (area < 0) {
    std::swap(p1, p2);
    area = -area;
  }
  const int bx0 = std::max(clip.x0, first_centre_at(std::min({p0.x, p1.x, p2.x})));
  const int bx1 = std::min(clip.x1, first_centre_at(std::max({p0.x, p1.x, p2.x})) + 1);
  const int by0 = std::max(clip.y0, first_centre_at(std::min({p0.y, p1.y, p2.y})));
  const int by1 = std::min(clip.y1, first_centre_at(std::max({p0.y, p1.y, p2.y})) + 1);
  if (bx0 >= bx1 || by0 >= by1) return;
  const bool t0 = owns_ties(p1, p2), t1 = owns_ties(p2, p0), t2 = owns_ties(p0, p1);
  const float inv = 1.0f / area;
  const bool flat_colour = p0.col == p1.col && p1.col == p2.col;
  const bool flat_uv = p0.u == p1.u && p1.u == p2.u && p0.v == p1.v && p1.v == p2.v;
  const std::uint32_t flat_texel = flat_uv ? sample(tex, p0.u, p0.v) : 0;
  const std::uint32_t flat = modulate(flat_texel, p0.col);
  const float d0 = -(p2.y - p1.y), d1 = -(p0.y - p2.y), d2 = -(p1.y - p0.y);
  auto at = [inv](float a0, float a1, float a2, float q0, float q1, float q2) {
    return (a0 * q0 + a1 * q1 + a2 * q2) * inv;
  };
  // Texture coordinates that change only from row to row (a horizontal line drawn from the
  // atlas's baked lines) are sampled once a row.
  const float span = static_cast<float>(bx1 - bx0);
  const bool uv_along_row =
      !flat_uv &&
      std::abs(at(p0.u, p1.u, p2.u, d0, d1, d2)) * span * static_cast<float>(tex.width) < 1e-3f &&
      std::abs(at(p0.v, p1.v, p2.v, d0, d1, d2)) * span * static_cast<float>(tex.height) < 1e-3f;
  for (int y = by0; y < by1; ++y) {
    const float cy = static_cast<float>(y) + 0.5f;
    std::uint32_t* row = cv.pixels.data() + static_cast<std::size_t>(y) * cv.width;
    // Only the row's span inside all three edges is walked (a pixel wider on each side, the
    // exact test below deciding): a fan of thin triangles across a large shape costs its area,
    // not its triangles times its bounding box.
    float lo = static_cast<float>(bx0), hi = static_cast<float>(bx1);
    bool empty = false;
    for (const auto& [a, b] : {std::pair{&p1, &p2}, std::pair{&p2, &p0}, std::pair{&p0, &p1}}) {
      // w(x) = (b.x − a.x)(cy − a.y) − (b.y − a.y)(x − a.x) ≥ 0
      const float k = b->y - a->y;
      const float c = (b->x - a->x) * (cy - a->y);
      if (k == 0) {
        if (c < 0) empty = true;
      } else if (k > 0) {
        hi = std::min(hi, a->x + c / k + 0.5f);
      } else {
        lo = std::max(lo, a->x + c / k - 1.5f);
      }
    }
    if (empty || !(lo < hi)) continue;
    const int xs = std::max(bx0, static_cast<int>(std::floor(lo)));
    const int xe = std::min(bx1, static_cast<int>(std::ceil(hi)));
    if (xs >= xe) continue;
    // The edge functions and the attributes are linear along the row: stepped, not recomputed.
    const float cx0 = static_cast<float>(xs) + 0.5f;
    float w0 = edge_fn(p1, p2, cx0, cy), w1 = edge_fn(p2, p0, cx0, cy),
          w2 = edge_fn(p0, p1, cx0, cy);
    float c[4] = {}, dc[4] = {};
    if (!flat_colour) {
      for (int i = 0; i < 4; ++i) {
        c[i] = at(p0.c[i], p1.c[i], p2.c[i], w0, w1, w2);
        dc[i] = at(p0.c[i], p1.c[i], p2.c[i], d0, d1, d2);
      }
    }
    float u = 0, v = 0, du = 0, dv = 0;
    std::uint32_t row_texel = flat_texel;
    if (!flat_uv) {
      u = at(p0.u, p1.u, p2.u, w0, w1, w2);
      v = at(p0.v, p1.v, p2.v, w0, w1, w2);
      du = uv_along_row ? 0 : at(p0.u, p1.u, p2.u, d0, d1, d2);
      dv = uv_along_row ? 0 : at(p0.v, p1.v, p2.v, d0, d1, d2);
      if (uv_along_row) row_texel = sample(tex, u, v);
    }
    const bool row_flat = flat_uv || uv_along_row;
    for (int x = xs; x < xe; ++x) {
      const bool inside =
          w0 >= 0 && w1 >= 0 && w2 >= 0 && (w0 != 0 || t0) && (w1 != 0 || t1) && (w2 != 0 || t2);
      if (inside) {
        if (flat_colour && flat_uv) {
          blend(row[x], flat);
        } else {
          const std::uint32_t col = flat_colour ? p0.col
                                                : to_byte(c[0]) | (to_byte(c[1]) << 8) |
                                                      (to_byte(c[2]) << 16) | (to_byte(c[3]) << 24);
          blend(row[x], modulate(row_flat ? row_texel : sample(tex, u, v), col));
        }
      }
      w0 += d0;
      w1 += d1;
      w2 += d2;
      for (int i = 0; i < 4; ++i) c[i] += dc[i];
      u += du;
      v += dv;
    }
  }
}

// Two triangles that share a diagonal of one axis-aligned rectangle, all four corners of one
// colour and the texture coordinates an affine function of the position (so that splitting the
// rectangle along either diagonal gives the same picture): the rectangle is filled directly.
// That is what the library makes of backgrounds, cells, borders, glyphs and straight lines.
bool rectangle(const Point (&tri)[6], const TextureView& tex, const Box& clip, Canvas& cv) {
  const Point& a = tri[0];
  for (const Point& p : tri)
    if (p.col != a.col) return false;
  float x0f = a.x, x1f = a.x, y0f = a.y, y1f = a.y;
  for (const Point& p : tri) {
    x0f = std::min(x0f, p.x);
    x1f = std::max(x1f, p.x);
    y0f = std::min(y0f, p.y);
    y1f = std::max(y1f, p.y);
  }
  // Each triangle must be three corners of the rectangle, and the two must not be the same
  // three: they then cover it exactly once.
  const Point* corner[4] = {};  // (x0,y0), (x1,y0), (x0,y1), (x1,y1)
  int mask[2] = {0, 0};
  for (int t = 0; t < 2; ++t) {
    for (int k = 0; k < 3; ++k) {
      const Point& p = tri[t * 3 + k];
      const int cx = p.x == x0f ? 0 : p.x == x1f ? 1 : -1;
      const int cy = p.y == y0f ? 0 : p.y == y1f ? 1 : -1;
      if (cx < 0 || cy < 0) return false;
      const int c = cy * 2 + cx;
      if (corner[c] && (corner[c]->u != p.u || corner[c]->v != p.v)) return false;
      corner[c] = &p;
      mask[t] |= 1 << c;
    }
  }
  if (mask[0] == mask[1] || (mask[0] | mask[1]) != 15 || __builtin_popcount(mask[0]) != 3 ||
      __builtin_popcount(mask[1]) != 3)
    return false;
  if (x0f == x1f || y0f == y1f) return true;  // covers no pixel centre
  const Point &p00 = *corner[0], &p10 = *corner[1], &p01 = *corner[2], &p11 = *corner[3];
  const float w = x1f - x0f, h = y1f - y0f;
  const float ux = (p10.u - p00.u) / w, vx = (p10.v - p00.v) / w;
  const float uy = (p01.u - p00.u) / h, vy = (p01.v - p00.v) / h;
  auto near = [](float p, float q) { return std::abs(p - q) <= 1e-6f; };
  if (!near(p11.u, p10.u + p01.u - p00.u) || !near(p11.v, p10.v + p01.v - p00.v)) return false;
  const int x0 = std::max(clip.x0, first_centre_at(x0f));
  const int x1 = std::min(clip.x1, first_centre_at(x1f));
  const int y0 = std::max(clip.y0, first_centre_past(y0f));
  const int y1 = std::min(clip.y1, first_centre_past(y1f));
  if (x0 >= x1 || y0 >= y1) return true;
  auto row_of = [&](int y) { return cv.pixels.data() + static_cast<std::size_t>(y) * cv.width; };
  auto uv_at = [&](int x, int y) {
    const float dx = static_cast<float>(x) + 0.5f - x0f, dy = static_cast<float>(y) + 0.5f - y0f;
    return std::pair{p00.u + ux * dx + uy * dy, p00.v + vx * dx + vy * dy};
  };
  auto fill = [&](std::uint32_t* row, int from, int to, std::uint32_t src) {
    if ((src >> 24) == 255) {
      std::fill(row + from, row + to, ((src & 0xFF) << 16) | (src & 0xFF00) | ((src >> 16) & 0xFF));
    } else {
      for (int x = from; x < to; ++x) blend(row[x], src);
    }
  };
  const bool along_y = ux == 0 && vx == 0, along_x = uy == 0 && vy == 0;
  if (along_y) {
    // One colour a row (a fill, or a horizontal line drawn from the atlas's baked lines).
    for (int y = y0; y < y1; ++y) {
      const auto [u, v] = uv_at(x0, y);
      fill(row_of(y), x0, x1, modulate(sample(tex, u, v), a.col));
    }
    return true;
  }
  if (along_x && x1 - x0 <= 64) {
    // One colour a column (a vertical line): the columns' colours once, then row by row.
    std::uint32_t column[64];
    for (int x = x0; x < x1; ++x) {
      const auto [u, v] = uv_at(x, y0);
      column[x - x0] = modulate(sample(tex, u, v), a.col);
    }
    for (int y = y0; y < y1; ++y) {
      std::uint32_t* row = row_of(y);
      for (int x = x0; x < x1; ++x) blend(row[x], column[x - x0]);
    }
    return true;
  }
  // A glyph drawn at its rasterised size: each pixel centre lands on a texel centre, where
  // linear sampling gives the texel itself.
  if (tex.rgba && vx == 0 && uy == 0) {
    const float tw = static_cast<float>(tex.width), th = static_cast<float>(tex.height);
    const auto [u, v] = uv_at(x0, y0);
    const float tx = u * tw - 0.5f, ty = v * th - 0.5f;
    const float rx = std::round(tx), ry = std::round(ty);
    if (std::abs(ux * tw - 1) < 1e-4f && std::abs(vy * th - 1) < 1e-4f &&
        std::abs(tx - rx) < 1e-3f && std::abs(ty - ry) < 1e-3f && rx >= 0 && ry >= 0 &&
        rx + static_cast<float>(x1 - x0) <= tw && ry + static_cast<float>(y1 - y0) <= th) {
      const int ix = static_cast<int>(rx), iy = static_cast<int>(ry);
      for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = row_of(y);
        for (int x = x0; x < x1; ++x) {
          const std::uint32_t t = texel(tex, ix + x - x0, iy + y - y0);
          if ((t >> 24) != 0) blend(row[x], modulate(t, a.col));
        }
      }
      return true;
    }
  }
  for (int y = y0; y < y1; ++y) {
    std::uint32_t* row = row_of(y);
    auto [u, v] = uv_at(x0, y);
    for (int x = x0; x < x1; ++x, u += ux, v += vx)
      blend(row[x], modulate(sample(tex, u, v), a.col));
  }
  return true;
}

}  // namespace

void draw(const ImDrawData& data, const TextureLookup& texture_of, Canvas& canvas) {
  const ImVec2 off = data.DisplayPos;
  const ImVec2 scale = data.FramebufferScale;
  const float fb_h = static_cast<float>(canvas.height);
  auto to_int = [](float f) { return static_cast<int>(std::clamp(f, -1.0e7f, 1.0e7f)); };
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList* list = data.CmdLists[n];
    const ImDrawVert* vtx = list->VtxBuffer.Data;
    const ImDrawIdx* idx = list->IdxBuffer.Data;
    const auto vcount = static_cast<unsigned>(list->VtxBuffer.Size);
    const auto icount = static_cast<unsigned>(list->IdxBuffer.Size);
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      const ImVec2 cmin((cmd.ClipRect.x - off.x) * scale.x, (cmd.ClipRect.y - off.y) * scale.y);
      const ImVec2 cmax((cmd.ClipRect.z - off.x) * scale.x, (cmd.ClipRect.w - off.y) * scale.y);
      if (cmax.x <= cmin.x || cmax.y <= cmin.y) continue;
      // The renderer's scissor box, its integers taken as it takes them, and turned top down.
      const int sx = to_int(cmin.x), sw = to_int(cmax.x - cmin.x);
      const int sy = to_int(fb_h - cmax.y), sh = to_int(cmax.y - cmin.y);
      Box clip{std::max(0, sx), std::max(0, canvas.height - sy - sh),
               std::min(canvas.width, sx + sw), std::min(canvas.height, canvas.height - sy)};
      if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) continue;
      const TextureView tex = texture_of(cmd.TextureId);
      auto point = [&](unsigned i) {
        const ImDrawVert& v = vtx[i];
        Point p{
            (v.pos.x - off.x) * scale.x, (v.pos.y - off.y) * scale.y, v.uv.x, v.uv.y, v.col, {}};
        for (int c = 0; c < 4; ++c) p.c[c] = static_cast<float>((v.col >> (8 * c)) & 0xFF);
        return p;
      };
      const unsigned first = cmd.IdxOffset, end = cmd.IdxOffset + cmd.ElemCount;
      if (end > icount || end < first) continue;
      for (unsigned i = first; i + 2 < end; i += 3) {
        const unsigned i0 = idx[i] + cmd.VtxOffset, i1 = idx[i + 1] + cmd.VtxOffset,
                       i2 = idx[i + 2] + cmd.VtxOffset;
        if (i0 >= vcount || i1 >= vcount || i2 >= vcount) continue;
        if (i + 5 < end) {
          const unsigned i3 = idx[i + 3] + cmd.VtxOffset, i4 = idx[i + 4] + cmd.VtxOffset,
                         i5 = idx[i + 5] + cmd.VtxOffset;
          if (i3 < vcount && i4 < vcount && i5 < vcount) {
            const Point two[6] = {point(i0), point(i1), point(i2), point(i3), point(i4), point(i5)};
            if (rectangle(two, tex, clip, canvas)) {
              i += 3;
              continue;
            }
          }
        }
        triangle(point(i0), point(i1), point(i2), tex, clip, canvas);
      }
    }
  }
}

}  // namespace cellwright_ui::tk::soft
