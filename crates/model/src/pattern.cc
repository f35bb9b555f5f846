#include "cellwright_model/pattern.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace cellwright_model::style {
namespace {

// Collects marks in tile pixels, turned into the caller's units; gives up past the limit.
struct Marks {
  double x0, y0, x1, y1;  // the rectangle in tile pixels
  double unit;
  std::size_t limit;
  std::vector<PatternQuad> out;
  bool over = false;

  bool add(const PatternQuad& q) {
    if (out.size() >= limit) {
      over = true;
      return false;
    }
    PatternQuad s = q;
    for (int i = 0; i < 4; ++i) {
      s.x[i] *= unit;
      s.y[i] *= unit;
    }
    out.push_back(s);
    return true;
  }
  bool rect(double l, double t, double r, double b) { return add({{l, r, r, l}, {t, t, b, b}}); }
  // The first k with k * period + offset at or past `from` less one period.
  static double first(double from, double period, double offset) {
    return std::floor((from - offset) / period) * period + offset;
  }
  // Rows `thick` pixels high every `period` rows, starting at row `offset`.
  void rows(double period, double offset, double thick) {
    for (double y = first(y0 - thick, period, offset); y < y1 && !over; y += period)
      rect(x0, y, x1, y + thick);
  }
  void columns(double period, double offset, double thick) {
    for (double x = first(x0 - thick, period, offset); x < x1 && !over; x += period)
      rect(x, y0, x + thick, y1);
  }
  // Blocks w × h at (offset_x + i * px, offset_y + j * py).
  void blocks(double px, double py, double ox, double oy, double w, double h) {
    for (double y = first(y0 - h, py, oy); y < y1 && !over; y += py)
      for (double x = first(x0 - w, px, ox); x < x1 && !over; x += px) rect(x, y, x + w, y + h);
  }
  // Stripes falling to the right, where x - y lies in [c, c + thick) for c = offset + k * period
  // (measured at pixel centres, so the pixels of the tile are the ones they cover most).
  void falling(double period, double offset, double thick) {
    for (double c = first(x0 - y1 - thick, period, offset); c < x1 - y0 && !over; c += period)
      add({{y0 + c, y0 + c + thick, y1 + c + thick, y1 + c}, {y0, y0, y1, y1}});
  }
  // Stripes rising to the right, where x + y lies in [c, c + thick).
  void rising(double period, double offset, double thick) {
    for (double c = first(x0 + y0 - thick, period, offset); c < x1 + y1 && !over; c += period)
      add({{c - y0, c + thick - y0, c + thick - y1, c - y1}, {y0, y0, y1, y1}});
  }
};

}  // namespace

Rgb8 mix(Rgb8 ink, Rgb8 ground, double k) {
  auto one = [k](std::uint8_t f, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(f * k + b * (1 - k), 0.0, 255.0)));
  };
  return {one(ink.r, ground.r), one(ink.g, ground.g), one(ink.b, ground.b)};
}

std::optional<FillLook> fill_look(const Fill& fill, const Theme& theme) {
  if (fill.pattern == PatternType::None) return std::nullopt;
  // The automatic foreground is the system's window text, black; a file gives it as the
  // indexed colour 64.
  const Rgb8 fg = fill.fg.resolve(theme).value_or(Rgb8{0, 0, 0});
  if (fill.pattern == PatternType::Solid) return FillLook{fg, std::nullopt};
  const Rgb8 bg = fill.bg.resolve(theme).value_or(Rgb8{255, 255, 255});
  if (pattern_is_blend(fill.pattern))
    return FillLook{mix(fg, bg, pattern_coverage(fill.pattern)), std::nullopt};
  return FillLook{bg, fg};
}

double pattern_coverage(PatternType p) {
  switch (p) {
    case PatternType::None:
      return 0;
    case PatternType::Solid:
      return 1;
    case PatternType::Gray75:
    case PatternType::DarkTrellis:
      return 0.75;
    case PatternType::Gray50:
    case PatternType::DarkHorizontal:
    case PatternType::DarkVertical:
    case PatternType::DarkDown:
    case PatternType::DarkUp:
    case PatternType::DarkGrid:
      return 0.5;
    case PatternType::LightGrid:
      return 7.0 / 16;
    case PatternType::LightTrellis:
      return 3.0 / 8;
    case PatternType::Gray25:
    case PatternType::LightHorizontal:
    case PatternType::LightVertical:
    case PatternType::LightDown:
    case PatternType::LightUp:
      return 0.25;
    case PatternType::Gray125:
      return 1.0 / 8;
    case PatternType::Gray0625:
      return 1.0 / 16;
  }
  return 0;
}

bool pattern_is_blend(PatternType p) {
  return p == PatternType::Gray25 || p == PatternType::Gray50 || p == PatternType::Gray75;
}

std::vector<PatternQuad> pattern_marks(PatternType p, double x0, double y0, double x1, double y1,
                                       double unit, std::size_t limit) {
  if (!(unit > 0) || !std::isfinite(unit) || !(x1 > x0) || !(y1 > y0) || !std::isfinite(x0) ||
      !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
    return {};
  Marks m{x0 / unit, y0 / unit, x1 / unit, y1 / unit, unit, limit, {}, false};
  // A rough count first, so that a huge rectangle gives up before it builds anything.
  const double area = (m.x1 - m.x0 + 8) * (m.y1 - m.y0 + 8);
  if (area / 2 > static_cast<double>(limit) * 64) return {};
  switch (p) {
    case PatternType::None:
    case PatternType::Solid:
    case PatternType::Gray25:
    case PatternType::Gray50:
    case PatternType::Gray75:
      return {};
    case PatternType::Gray125:
      m.blocks(4, 4, 0, 0, 1, 1);
      m.blocks(4, 4, 2, 2, 1, 1);
      break;
    case PatternType::Gray0625:
      m.blocks(8, 4, 0, 0, 1, 1);
      m.blocks(8, 4, 4, 2, 1, 1);
      break;
    case PatternType::DarkHorizontal:
      m.rows(4, 0, 2);
      break;
    case PatternType::DarkVertical:
      m.columns(4, 0, 2);
      break;
    case PatternType::LightHorizontal:
      m.rows(4, 0, 1);
      break;
    case PatternType::LightVertical:
      m.columns(4, 0, 1);
      break;
    case PatternType::DarkDown:
      m.falling(4, -0.5, 2);
      break;
    case PatternType::DarkUp:
      m.rising(4, 2.5, 2);
      break;
    case PatternType::LightDown:
      m.falling(4, -0.5, 1);
      break;
    case PatternType::LightUp:
      m.rising(4, 3.5, 1);
      break;
    case PatternType::DarkGrid:
      m.blocks(4, 4, 0, 0, 2, 2);
      m.blocks(4, 4, 2, 2, 2, 2);
      break;
    case PatternType::DarkTrellis:
      m.rows(2, 1, 1);
      m.blocks(4, 4, 0, 0, 2, 1);
      m.blocks(4, 4, 2, 2, 2, 1);
      break;
    case PatternType::LightGrid:
      m.rows(4, 0, 1);
      m.columns(4, 0, 1);
      break;
    case PatternType::LightTrellis:
      m.falling(4, -0.5, 1);
      m.rising(4, 0.5, 1);
      break;
  }
  if (m.over) return {};
  return std::move(m.out);
}

Rgb8 gradient_color(const Gradient& g, const Theme& theme, double t) {
  const auto colour = [&](const GradientStop& s) {
    return s.color.resolve(theme).value_or(Rgb8{255, 255, 255});
  };
  if (g.stops.empty()) return {255, 255, 255};
  if (!(t > g.stops.front().position)) return colour(g.stops.front());
  for (std::size_t i = 1; i < g.stops.size(); ++i) {
    const GradientStop &a = g.stops[i - 1], &b = g.stops[i];
    if (t <= b.position) {
      const double span = b.position - a.position;
      return span > 0 ? mix(colour(b), colour(a), (t - a.position) / span) : colour(b);
    }
  }
  return colour(g.stops.back());
}

std::vector<GradientBand> gradient_bands(const Gradient& g, const Theme& theme, double x0,
                                         double y0, double x1, double y1, int most) {
  std::vector<GradientBand> out;
  const double w = x1 - x0, h = y1 - y0;
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h) || g.stops.empty() || most < 1)
    return out;
  if (g.path) {
    // From the cell's edges (the last stop) in to the inner rectangle (the first).
    const double il = x0 + g.left * w, ir = x0 + std::max(g.left, g.right) * w;
    const double it = y0 + g.top * h, ib = y0 + std::max(g.top, g.bottom) * h;
    const double reach = std::max({il - x0, x1 - ir, it - y0, y1 - ib});
    const int n = std::clamp(static_cast<int>(std::ceil(reach / 2)), 1, most);
    for (int i = n - 1; i >= 0; --i) {
      const double k = static_cast<double>(i + 1) / n;
      const double l = il + (x0 - il) * k, r = ir + (x1 - ir) * k;
      const double t = it + (y0 - it) * k, b = ib + (y1 - ib) * k;
      out.push_back({{{l, r, r, l}, {t, t, b, b}}, gradient_color(g, theme, (i + 0.5) / n)});
    }
    return out;
  }
  // Along the direction the angle turns to, from the corner it starts at to the opposite one.
  const double a = g.degree * 3.14159265358979323846 / 180;
  const double dx = std::cos(a), dy = std::sin(a);
  const double p[4] = {x0 * dx + y0 * dy, x1 * dx + y0 * dy, x0 * dx + y1 * dy, x1 * dx + y1 * dy};
  const double lo = *std::min_element(p, p + 4), hi = *std::max_element(p, p + 4);
  const int n = std::clamp(static_cast<int>(std::ceil((hi - lo) / 2)), 1, most);
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, c = cx * dx + cy * dy, across = w + h;
  for (int i = 0; i < n; ++i) {
    // Each band reaches a little into the next, so that no seam shows between them.
    const double s0 = lo + (hi - lo) * i / n - c;
    const double s1 = lo + (hi - lo) * (i + 1) / n - c + (i + 1 < n ? 0.5 : 0);
    const double ax = cx + dx * s0, ay = cy + dy * s0, bx = cx + dx * s1, by = cy + dy * s1;
    out.push_back({{{ax - dy * across, bx - dy * across, bx + dy * across, ax + dy * across},
                    {ay + dx * across, by + dx * across, by - dx * across, ay - dx * across}},
                   gradient_color(g, theme, (i + 0.5) / n)});
  }
  return out;
}

}  // namespace cellwright_model::style
