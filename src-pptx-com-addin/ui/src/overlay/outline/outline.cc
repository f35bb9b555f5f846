/*
 * Derives an element's hover or selection outline from its scene geometry and turns it into paint
 * operations. shape() reduces an element to lines, an area or a rounded box in slide coordinates,
 * and look() maps that to pixels and draws it in one of several styles. Where no shape exists,
 * look() uses the element's rectangle.
 */
#include "plv_pptx_ui/overlay/outline.h"

#include <cmath>
#include <numbers>

#include "plv_pptx_engine/shaded_regions/shaded_regions.h"

namespace plv_pptx_ui::overlay_outline {

using overlay_geom::Point;
using plv_pptx_scene::PathSeg;

namespace {

paint::Rgba rgb(int r, int g, int b, float a) { return paint::Rgba{r / 255.f, g / 255.f, b / 255.f, a}; }

// Flattens a path into point lists shifted by the offset. closed is only ever set to true, so the
// caller must start it at false, and one closed part marks the whole path.
std::vector<Figure> figures_of(const std::vector<PathSeg>& path, double ox, double oy, bool& closed) {
  std::vector<Figure> figures;
  for (const auto& seg : path) {
    switch (seg.op) {
      case PathSeg::Op::Move: figures.push_back({Point{seg.x + ox, seg.y + oy}}); break;
      case PathSeg::Op::Line:
        if (figures.empty()) figures.emplace_back();
        figures.back().push_back(Point{seg.x + ox, seg.y + oy});
        break;
      case PathSeg::Op::Quad: {
        const Point c{seg.cx + ox, seg.cy + oy}, e{seg.x + ox, seg.y + oy};
        // A curve with no point before it starts at its own end point, so that back() below has
        // something to read.
        if (figures.empty()) figures.push_back({e});
        // Copied, not referenced, because the pushes in the loop may reallocate the figure.
        const Point p = figures.back().back();
        for (int k = 1; k <= 8; ++k) {
          const double t = k / 8.0;
          // Weights of start, control and end point; halfway, at k = 4, they are 0.25, 0.5 and
          // 0.25.
          const double a = (1 - t) * (1 - t), b = 2 * t * (1 - t), d = t * t;
          figures.back().push_back(Point{a * p.x + b * c.x + d * e.x, a * p.y + b * c.y + d * e.y});
        }
        break;
      }
      case PathSeg::Op::Close: closed = true; break;
    }
  }
  // A lone point, such as a move with nothing after it, draws nothing.
  std::erase_if(figures, [](const Figure& f) { return f.size() < 2; });
  return figures;
}

paint::Figure mapped(const Figure& f, const Mapping& m) {
  paint::Figure out;
  out.reserve(f.size());
  for (const auto& p : f)
    out.emplace_back(static_cast<float>(m.origin_x + p.x * m.scale_x), static_cast<float>(m.origin_y + p.y * m.scale_y));
  return out;
}

std::vector<paint::Figure> mapped_all(const std::vector<Figure>& fs, const Mapping& m) {
  std::vector<paint::Figure> out;
  for (const auto& f : fs) out.push_back(mapped(f, m));
  return out;
}

paint::Figure box_figure(const paint::Box& r) { return {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}}; }

}  // namespace

// The order decides: a straight line comes before any path, and a hover path before the drawn one.
// Nothing is returned for a plain box or a path without usable figures.
std::optional<Shape> shape(const plv_pptx_scene::Element& e, double ox, double oy) {
  if (auto line = overlay_geom::straight_line(e, ox, oy))
    return Lines{{{line->first, line->second}}, e.stroke_width_pt.value_or(0.75)};
  const auto* path = e.hover_path ? &*e.hover_path : e.path ? &*e.path : nullptr;
  if (path) {
    bool closed = false;
    auto figures = figures_of(*path, ox, oy, closed);
    if (figures.empty()) return std::nullopt;
    if (e.fill || closed) return Area{std::move(figures)};
    return Lines{std::move(figures), e.stroke_width_pt.value_or(1.5)};
  }
  if (e.corner_pt && *e.corner_pt > 0) return Rounded{*e.corner_pt};
  return std::nullopt;
}

// Styles 0 and 1 follow the shape, while 2 and all others draw a rectangle. The rect is already in
// pixels; the shape's points still need the mapping.
std::vector<paint::Op> look(const std::optional<Shape>& shape, int style, const paint::Box& rect, const Mapping& m,
                            const Pads& pads, bool selected, double view_scale, double s) {
  const float fs = static_cast<float>(s);
  const auto outline = selected ? rgb(0, 91, 255, 0.5f) : rgb(97, 97, 97, 0.5f);
  switch (style) {
    case 0: {
      std::vector<paint::Figure> figures;
      if (const auto* area = shape ? std::get_if<Area>(&*shape) : nullptr) {
        figures = mapped_all(area->figures, m);
      } else if (shape && std::holds_alternative<Rounded>(*shape)) {
        // The largest circle that fits in the middle of the box, as 32 points: a 40 by 20 box
        // gives a radius of 10. Lines have no inside and take the box below.
        const float cx = (rect.x0 + rect.x1) / 2, cy = (rect.y0 + rect.y1) / 2;
        const float r = std::min(std::fabs(rect.x1 - rect.x0), std::fabs(rect.y1 - rect.y0)) / 2;
        paint::Figure circle;
        for (int k = 0; k < 32; ++k) {
          const double a = k * 2 * std::numbers::pi / 32;
          circle.emplace_back(static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a)));
        }
        figures.push_back(std::move(circle));
      } else {
        figures.push_back(box_figure(rect));
      }
      const auto glow = selected ? rgb(0, 123, 255, 0.2975f) : rgb(127, 128, 255, 0.2975f);
      return {paint::Inward{std::move(figures), outline, 2.5f * fs, glow, 10 * fs, 2.5f * fs}};
    }
    case 1: {
      std::vector<paint::Figure> figures;
      bool closed = true;
      float width = 2 * fs;
      if (const auto* area = shape ? std::get_if<Area>(&*shape) : nullptr) {
        figures = mapped_all(area->figures, m);
      } else if (const auto* lines = shape ? std::get_if<Lines>(&*shape) : nullptr) {
        figures = mapped_all(lines->figures, m);
        closed = false;
        // The outline is wider than the line it covers: at view scale 2 and s 1, a 1.5 line gets a
        // width of 5.
        width += static_cast<float>(view_scale * lines->width);
      } else {
        figures.push_back(box_figure(rect));
      }
      const auto glow = selected ? std::pair{rgb(0, 123, 255, 0.3f), 2 * fs} : std::pair{rgb(127, 128, 255, 0.4f), 2.5f * fs};
      return {paint::Stroke{std::move(figures), closed, outline, width, glow}};
    }
    case 2: {
      auto fill = outline;
      fill.a = 0.175f;
      return {paint::Rect{rect, outline, 1.5f * fs, fill}};
    }
    default: {
      // Pads grow the box in the order left, top, right, bottom: at view scale 2, a pad of 10 adds
      // 15 pixels.
      const float k = static_cast<float>(0.75 * view_scale);
      const paint::Box grown{rect.x0 - static_cast<float>(pads[0]) * k, rect.y0 - static_cast<float>(pads[1]) * k,
                             rect.x1 + static_cast<float>(pads[2]) * k, rect.y1 + static_cast<float>(pads[3]) * k};
      const auto stroke = selected ? rgb(0, 99, 255, 1) : rgb(97, 97, 97, 1);
      return {paint::Rect{grown, stroke, 1.5f * fs, std::nullopt}};
    }
  }
}

// With the legend or an axis selected, only the legend itself or that axis's line is outlined.
// Otherwise every key qualifies except breaks and shaded regions.
bool outlined_in_selection(const std::optional<overlay_geom::Selection>& selection, std::string_view key) {
  if (selection) {
    if (const auto* e = std::get_if<overlay_geom::Selection::Element>(&selection->value); e && e->key == "legend")
      return key == "legend";
    if (const auto* a = std::get_if<overlay_geom::Selection::Axis>(&selection->value))
      return key == "axisLine-" + a->side;
  }
  if (overlay_geom::break_of(key)) return false;
  return !plv_pptx_engine::shaded_regions::region_id_of(key);
}

}  // namespace plv_pptx_ui::overlay_outline
