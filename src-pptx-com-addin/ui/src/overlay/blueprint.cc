/*
 * Turns a chart scene into a simplified blue sketch made of paint operations. ops walks the
 * visible elements, maps them from scene to target coordinates through a Map chosen per element,
 * and sorts the shapes into batches that it emits from back to front. Elements with a usable path
 * are traced by figures; others are reduced to their bounds and become boxes, centre lines, dots
 * or text bars. Legend and size key parts can be docked elsewhere, and their Map then shifts them
 * instead of scaling them with the chart.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "plv_pptx_ui/overlay/blueprint.h"

namespace plv_pptx_ui::overlay_blueprint {

namespace {

using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;

paint::Rgba blue(float a) { return paint::Rgba{0, 99 / 255.f, 1, a}; }
bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool text_kind(ElementKind k) {
  switch (k) {
    case ElementKind::Total:
    case ElementKind::DataLabel:
    case ElementKind::TickLabel:
    case ElementKind::AxisTitle:
    case ElementKind::Title:
    case ElementKind::Subtitle:
    case ElementKind::Footnote:
    case ElementKind::LegendItem:
    case ElementKind::TextBox: return true;
    default: return false;
  }
}

// Elements of these kinds are handled by their bounds even when they carry a path.
bool path_ignored(ElementKind k) {
  return k == ElementKind::PlotArea || k == ElementKind::Gridline || k == ElementKind::Legend ||
         k == ElementKind::Point || k == ElementKind::Other;
}

}  // namespace

std::vector<paint::Figure> figures(const std::vector<PathSeg>& path, const Map& map) {
  std::vector<paint::Figure> out;
  // The current point in scene coordinates. A curve is interpolated before mapping, so its start
  // is needed unmapped.
  double px = 0, py = 0;
  for (const auto& seg : path) {
    switch (seg.op) {
      case PathSeg::Op::Move:
        out.push_back({map(seg.x, seg.y)});
        px = seg.x;
        py = seg.y;
        break;
      case PathSeg::Op::Line:
        // A path that begins without a Move still needs a figure to append to.
        if (out.empty()) out.emplace_back();
        out.back().push_back(map(seg.x, seg.y));
        px = seg.x;
        py = seg.y;
        break;
      case PathSeg::Op::Quad:
        if (out.empty()) {
          out.push_back({map(seg.x, seg.y)});
        } else {
          // k starts at 1 because the start point is already in the figure. At k = 3, t is 0.5 and
          // start, control and end weigh 0.25, 0.5 and 0.25.
          for (int k = 1; k <= 6; ++k) {
            const double t = k / 6.0, a = (1 - t) * (1 - t), b = 2 * t * (1 - t), d = t * t;
            out.back().push_back(map(a * px + b * seg.cx + d * seg.x, a * py + b * seg.cy + d * seg.y));
          }
        }
        px = seg.x;
        py = seg.y;
        break;
      case PathSeg::Op::Close: break;
    }
  }
  return out;
}

// Collapses the bounds to the centre line along the longer side. Equal sides give a horizontal
// line.
std::pair<paint::Point, paint::Point> line_of(const plv_pptx_scene::Element& e, const Map& map) {
  const auto& b = e.bounds;
  if (b.w >= b.h) return {map(b.x, b.y + b.h / 2), map(b.x + b.w, b.y + b.h / 2)};
  return {map(b.x + b.w / 2, b.y), map(b.x + b.w / 2, b.y + b.h)};
}

std::optional<std::string> guide_of(std::string_view id) {
  if (id == "legend" || (id.size() > 10 && (starts(id, "legendText-") || starts(id, "legendIcon-"))) ||
      (id.size() > 12 && starts(id, "legendMarker-")))
    return "legend";
  if (id.size() >= 7 && starts(id, "sizeKey")) return "sizeKey";
  return std::nullopt;
}

// Traces the box clockwise on screen from the top left and rounds two neighbouring corners chosen
// by c: 0 the top ones, 1 the bottom, 2 the left, 3 the right. A box with swapped ends is put in
// order first.
std::vector<paint::Point> rounded_points(const paint::Box& rect, int c, float radius) {
  const float L = std::min(rect.x0, rect.x1), R = std::max(rect.x0, rect.x1);
  const float T = std::min(rect.y0, rect.y1), B = std::max(rect.y0, rect.y1);
  // Half the shorter side is the limit, so that two arcs cannot cross: a 10 × 4 box with radius 5
  // gets 2. A negative radius becomes 0, which leaves square corners.
  const float r = std::max(std::min({radius, (R - L) / 2, (B - T) / 2}), 0.f);
  const bool tl = c % 2 == 0, tr = !(c == 1 || c == 2), br = c % 2 == 1, bl = c == 1 || c == 2;
  std::vector<paint::Point> out;
  auto corner = [&](bool round, float cx, float cy, float centre_x, float centre_y, double from_deg) {
    if (!round || r == 0) {
      out.emplace_back(cx, cy);
      return;
    }
    for (int k = 0; k <= 6; ++k) {
      const double a = (from_deg + 15.0 * k) * std::numbers::pi / 180;
      out.emplace_back(static_cast<float>(centre_x + r * std::cos(a)), static_cast<float>(centre_y + r * std::sin(a)));
    }
  };
  // Angles on screen (y down): 180° is left, 270° up, 0° right, 90° down.
  corner(tl, L, T, L + r, T + r, 180);
  corner(tr, R, T, R - r, T + r, 270);
  corner(br, R, B, R - r, B - r, 0);
  corner(bl, L, B, L + r, B - r, 90);
  return out;
}

std::vector<paint::Op> ops(const plv_pptx_scene::Scene& scene, const BlueprintView& v) {
  const double W = scene.width, H = scene.height;
  if (W <= 0 || H <= 0) return {};
  const double kx = v.target_w / W, ky = v.target_h / H;
  const float s = static_cast<float>(v.s);
  // The shift per docked group that brings the top left of its elements to the block's position.
  // The legend frame and elements without width do not count, and a group with nothing else gets
  // no shift and stays with the chart.
  std::vector<std::pair<std::string, std::pair<double, double>>> offsets;
  for (const auto& block : v.docked) {
    double mx = std::numeric_limits<double>::infinity(), my = mx;
    for (const auto& e : scene.elements) {
      if (e.id == "legend" || e.bounds.w <= 0 || guide_of(e.id) != block.group) continue;
      mx = std::min(mx, e.bounds.x);
      my = std::min(my, e.bounds.y);
    }
    if (std::isfinite(mx)) offsets.push_back({block.group, {block.x - mx, block.y - my}});
  }
  auto map_for = [&](const plv_pptx_scene::Element& e) -> Map {
    const auto g = guide_of(e.id);
    if (g && e.id != "legend") {
      for (const auto& [name, d] : offsets) {
        if (name == *g) {
          const double dx = d.first, dy = d.second;
          // Docked parts keep their scene size, as kx and ky are not applied. The lambda refers to
          // v, so a Map must not outlive the view.
          return [&v, dx, dy](double x, double y) { return paint::Point{v.X(x + dx), v.Y(y + dy)}; };
        }
      }
    }
    return [&v, kx, ky](double x, double y) { return paint::Point{v.X(v.base_x + kx * x), v.Y(v.base_y + ky * y)}; };
  };
  auto mapped_box = [](const Map& m, const plv_pptx_scene::Rect& b) {
    const auto p0 = m(b.x, b.y), p1 = m(b.x + b.w, b.y + b.h);
    return paint::Box{p0.first, p0.second, p1.first, p1.second};
  };
  std::optional<paint::Op> plot;
  std::vector<paint::Figure> lines;
  std::vector<paint::Box> bars, text_bars;
  std::vector<paint::Op> each;
  for (const auto& e : scene.elements) {
    if (!e.visible) continue;
    const Map m = map_for(e);
    const paint::Box box = mapped_box(m, e.bounds);
    if (e.kind == ElementKind::PlotArea) {
      // The first visible plot area wins; later ones are dropped.
      if (!plot) plot = paint::Rect{box, blue(0.9f), 1.25f * s, blue(0.06f)};
      continue;
    }
    if (e.path && !path_ignored(e.kind)) {
      auto fs = figures(*e.path, m);
      if (!e.fill) {
        // A figure of one point has no line to stroke. The filled case below likewise asks for
        // three points, the least that enclose an area.
        std::erase_if(fs, [](const paint::Figure& f) { return f.size() < 2; });
        // Held between 1 and 3 before scaling, so a width of 0.25 is drawn as 1 × s and a width of
        // 6 as 3 × s.
        const double w0 = e.stroke_width_pt.value_or(1.5);
        if (!fs.empty())
          each.push_back(paint::Stroke{std::move(fs), false, blue(0.75f),
                                       s * static_cast<float>(std::min(std::max(w0, 1.0), 3.0)), std::nullopt});
      } else {
        for (auto& f : fs) {
          if (f.size() > 2) each.push_back(paint::Polygon{std::move(f), blue(0.5f), s, blue(0.18f)});
        }
      }
      continue;
    }
    switch (e.kind) {
      case ElementKind::Segment:
        if (e.bounds.w >= 0 && e.bounds.h >= 0) bars.push_back(box);
        break;
      case ElementKind::Gridline:
      case ElementKind::Line:
      case ElementKind::Connector: {
        const auto [a, b] = line_of(e, m);
        lines.push_back({a, b});
        break;
      }
      case ElementKind::Annotation: each.push_back(paint::Rect{box, blue(0.5f), s, std::nullopt}); break;
      case ElementKind::Legend:
        if (e.id == "legend") each.push_back(paint::Rect{box, blue(0.5f), s, std::nullopt});
        break;
      case ElementKind::Point: {
        const float cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
        // The radius is at least 1.5 × s, so that a tiny point does not vanish.
        const float half = std::max(std::min(std::fabs(box.x1 - box.x0), std::fabs(box.y1 - box.y0)) / 2, 1.5f * s);
        each.push_back(paint::RoundRect{paint::Box{cx - half, cy - half, cx + half, cy + half}, half, blue(0.75f),
                                        std::nullopt});
        break;
      }
      case ElementKind::Other:
        if (e.id != "frame" && e.bounds.w > 0 && e.bounds.h > 0)
          each.push_back(paint::Rect{box, blue(0.3f), s, std::nullopt});
        break;
      default:
        if (text_kind(e.kind)) {
          // One bar per line of text: two newlines give three bars, and an element without text
          // gets one.
          std::size_t n = 1;
          if (e.text) n = static_cast<std::size_t>(std::count(e.text->content.begin(), e.text->content.end(), '\n')) + 1;
          // Without a size the result is that of 10 pt text, 10 × 0.45 = 4.5.
          const double f = e.text && e.text->size_pt ? *e.text->size_pt * 0.45 : 4.5;
          const float c = static_cast<float>(std::max(f * v.s, 2 * v.s));
          // Within one degree of a quarter turn in either direction: 90, -90 and 270 all leave 90
          // after the remainder.
          const bool upright =
              e.text && e.text->rotation && std::abs(std::fmod(std::abs(*e.text->rotation), 180.0) - 90) < 1;
          const float w = box.x1 - box.x0, h = box.y1 - box.y0;
          for (std::size_t i = 0; i < n; ++i) {
            // The middle of the line's slot: two lines over a height of 20 sit at 5 and 15. The
            // bar is no thicker than its slot, so neighbours do not overlap.
            const float k = static_cast<float>(i) + 0.5f;
            if (upright) {
              const float cxl = box.x0 + k * (w / static_cast<float>(n)), bw = std::min(c, w / static_cast<float>(n));
              text_bars.push_back(paint::Box{cxl - bw / 2, box.y0, cxl + bw / 2, box.y1});
            } else {
              const float cyl = box.y0 + k * (h / static_cast<float>(n)), bh = std::min(c, h / static_cast<float>(n));
              text_bars.push_back(paint::Box{box.x0, cyl - bh / 2, box.x1, cyl + bh / 2});
            }
          }
        }
        break;
    }
  }
  std::vector<paint::Op> out;
  // The order of pushing is the stacking: plot, lines, bars, the single shapes in scene order, and
  // text on top.
  if (plot) out.push_back(std::move(*plot));
  if (!lines.empty()) out.push_back(paint::Stroke{std::move(lines), false, blue(0.28f), s, std::nullopt});
  if (!bars.empty()) {
    // Taken before the move below empties the vector. 80 bars still get an outline, 81 do not.
    const bool outlined = bars.size() <= 80;
    out.push_back(paint::Boxes{std::move(bars), blue(0.18f),
                               outlined ? std::optional<std::pair<paint::Rgba, float>>(std::pair{blue(0.5f), s})
                                        : std::nullopt});
  }
  for (auto& op : each) out.push_back(std::move(op));
  if (!text_bars.empty()) out.push_back(paint::Boxes{std::move(text_bars), blue(0.42f), std::nullopt});
  return out;
}

}  // namespace plv_pptx_ui::overlay_blueprint
