// Chart and sparkline primitives turned into page operations.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "cmd/print/render.h"

namespace cellwright_engine::cmd::print {

namespace {

using cellwright_chart::Prim;
using cellwright_pdf::Font;

// The colour is blended over white here, so a translucent fill prints opaque and hides what was
// drawn under it.
PdfColor pdf_color(cellwright_chart::Rgba c) {
  const auto w = c.over_white();
  return cellwright_pdf::rgb(w.r, w.g, w.b);
}

// Chart units become page units by scaling with k and then adding the origin, which is itself not
// scaled: with ox 100 and k 0.75, x 40 lands at 130. Lengths take k alone.
struct Mapper {
  double ox, oy, k;
  cellwright_pdf::Point at(double x, double y) const { return {ox + k * x, oy + k * y}; }
  // The floor keeps thin lines visible on a small chart: a width of 1 at k 0.05 gives 0.1, not
  // 0.05.
  double width(double w) const { return std::max(k * w, 0.1); }
  std::optional<cellwright_pdf::Stroke> stroke(
      const std::optional<cellwright_chart::Stroke>& s) const {
    if (!s) return std::nullopt;
    return cellwright_pdf::Stroke{pdf_color(s->color), static_cast<float>(width(s->width))};
  }
};

void draw(Surface& page, const Prim::Rect& r, const Mapper& m) {
  const auto a = m.at(r.x, r.y);
  // The fill goes first, as it would otherwise cover the inner half of the outline.
  if (r.fill) page.fill_rect(pdf_color(*r.fill), a.x, a.y, m.k * r.w, m.k * r.h);
  if (r.stroke)
    page.rect_stroke(pdf_color(r.stroke->color), a.x, a.y, m.k * r.w, m.k * r.h,
                     m.width(r.stroke->width));
}

void draw(Surface& page, const Prim::Line& l, const Mapper& m) {
  std::vector<cellwright_pdf::Point> pts;
  pts.reserve(l.points.size());
  for (const auto& p : l.points) pts.push_back(m.at(p.x, p.y));
  const std::vector<double> dash =
      l.dashed ? std::vector<double>{3 * m.k, 2 * m.k} : std::vector<double>{};
  page.polyline(pts, pdf_color(l.color), dash, m.width(l.width));
}

void draw(Surface& page, const Prim::Polygon& g, const Mapper& m) {
  std::vector<cellwright_pdf::Point> pts;
  pts.reserve(g.points.size());
  for (const auto& p : g.points) pts.push_back(m.at(p.x, p.y));
  page.polygon(pts, pdf_color(g.fill), m.stroke(g.stroke));
}

void draw(Surface& page, const Prim::Arc& a, const Mapper& m) {
  const double sweep = static_cast<double>(a.end) - a.start;
  const double step = 5 * std::numbers::pi / 180;
  // Segments span about 5 degrees, so a quarter turn takes 18 and a full one 72; even a tiny sweep
  // gets 2.
  const int n = static_cast<int>(
      std::clamp(std::ceil(std::min(std::abs(sweep), 2 * std::numbers::pi) / step), 2.0, 400.0));
  std::vector<cellwright_pdf::Point> pts;
  auto ring = [&](double r, int i) {
    // Angles start at twelve o'clock and grow clockwise, since y runs down the page: 0 gives (cx,
    // cy - r) and a quarter turn (cx + r, cy).
    const double t = a.start + sweep * i / n;
    return m.at(a.cx + r * std::sin(t), a.cy - r * std::cos(t));
  };
  for (int i = 0; i <= n; ++i) pts.push_back(ring(a.r_outer, i));
  if (a.r_inner > 0) {
    // The inner ring runs backwards so that both rings form one closed outline that does not cross
    // itself.
    for (int i = n; i >= 0; --i) pts.push_back(ring(a.r_inner, i));
  } else {
    pts.push_back(m.at(a.cx, a.cy));
  }
  page.polygon(pts, pdf_color(a.fill), m.stroke(a.stroke));
}

void draw(Surface& page, const Prim::Circle& c, const Mapper& m) {
  const auto at = m.at(c.cx, c.cy);
  page.circle(c.fill ? std::optional<PdfColor>(pdf_color(*c.fill)) : std::nullopt,
              m.stroke(c.stroke), at.x, at.y, m.k * c.r);
}

// Charts' texts print in the face the grid draws them with, so that they are as wide on
// paper as on the screen and a chart's labels break and fit as they do there.
Font chart_font(bool bold) { return Font::of(Font::kChart, bold, false); }

void draw(Surface& page, const Prim::Text& t, const Mapper& m) {
  const Font font = chart_font(t.bold);
  const double u = m.k * t.size;
  const double width = cellwright_pdf::text_width(font, u, t.text);
  const double c = t.h_align == 1 ? -width / 2 : t.h_align == 2 ? -width : 0;
  // Baseline offset from the anchor in font sizes, positive being down: at size 10 it is 3.5, -2.1
  // or 7.8.
  const double d = t.v_align == 1 ? 0.35 : t.v_align == 2 ? -0.21 : 0.78;
  const double e = t.rotation;
  const double sn = std::isfinite(e) ? std::sin(e) : 0, cs = std::isfinite(e) ? std::cos(e) : 1;
  const auto a = m.at(t.x, t.y);
  // The alignment offset (c, u * d) is turned by the same angle as the text, so the text pivots on
  // its anchor; unturned, a rotated label would drift off it.
  page.text_rotated(font, pdf_color(t.color), t.text, a.x + c * cs - u * d * sn,
                    a.y + c * sn + u * d * cs, u, std::isfinite(e) ? e : 0);
}

}  // namespace

// Primitives are drawn in list order, so later ones cover earlier ones. Each type the variant
// holds needs a draw overload, or this does not compile.
void draw_prims(Surface& page, const std::vector<Prim>& prims, double ox, double oy, double k) {
  const Mapper m{ox, oy, k};
  for (const auto& p : prims) std::visit([&](const auto& q) { draw(page, q, m); }, p.v);
}

// Measures with the font that text primitives are drawn in; the two must stay the same for
// measured labels to fit.
float PdfMeasure::text_width(std::string_view text, bool bold, float size) const {
  return static_cast<float>(cellwright_pdf::text_width(chart_font(bold), size, text));
}

}  // namespace cellwright_engine::cmd::print
