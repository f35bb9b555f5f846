#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "overlay/geom/keys.h"
#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/text_edit.h"

namespace plv_pptx_ui::overlay_geom {
namespace {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;

bool kept(const Element& e) {
  if (!e.visible) return e.kind == ElementKind::Point && !e.id.starts_with("legendMarker-");
  if (e.kind == ElementKind::PlotArea || e.kind == ElementKind::Axis) return false;
  if (e.kind == ElementKind::Legend) return e.id == "legend";
  return !e.id.starts_with("legendMarker-");
}

// A text box is seen through its characters and its own ground: one whose
// text is nothing but formatting or white space, on no ground, paints
// nothing, so the part under it is what the user sees there and takes the
// press.
bool painted(const Element& e) {
  if (!e.visible) return false;
  if (e.kind != ElementKind::TextBox) return true;
  const bool ground = e.fill && (!e.fill_opacity || *e.fill_opacity > 0);
  return ground || (e.text && !text_edit::is_empty(e.text->content));
}

}  // namespace

// The path's points moved by the origin; with `breaks`, a NaN point before
// every move-to after the first command.
std::vector<Point> walk(const std::vector<PathSeg>& path, double ox, double oy, bool breaks) {
  std::vector<Point> out;
  std::optional<Point> last;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto& seg = path[i];
    switch (seg.op) {
      case PathSeg::Op::Move:
        if (breaks && i > 0) {
          const double nan = std::numeric_limits<double>::quiet_NaN();
          out.push_back(Point{nan, nan});
        }
        [[fallthrough]];
      case PathSeg::Op::Line:
        last = Point{seg.x + ox, seg.y + oy};
        out.push_back(*last);
        break;
      case PathSeg::Op::Quad: {
        const Point c{seg.cx + ox, seg.cy + oy}, e{seg.x + ox, seg.y + oy};
        const Point p = last.value_or(e);
        for (int k = 1; k <= 8; ++k) {
          const double t = k / 8.0;
          const double a = (1 - t) * (1 - t), b = 2 * t * (1 - t), d = t * t;
          out.push_back(Point{a * p.x + b * c.x + d * e.x, a * p.y + b * c.y + d * e.y});
        }
        last = out.back();
        break;
      }
      case PathSeg::Op::Close: break;
    }
  }
  return out;
}

std::optional<std::vector<Point>> path_points(const Element& element, double ox, double oy) {
  if (!element.path) return std::nullopt;
  return walk(*element.path, ox, oy, false);
}

std::optional<std::pair<Point, Point>> straight_line(const Element& e, double ox, double oy) {
  if (e.path) return std::nullopt;
  const bool hairline = (std::fabs(e.bounds.w) < 1e-6 || std::fabs(e.bounds.h) < 1e-6) && e.stroke && !e.fill;
  if (!(e.id.starts_with("axisLine-") || e.kind == ElementKind::Gridline || hairline)) return std::nullopt;
  const double x = e.bounds.x + ox, y = e.bounds.y + oy, w = e.bounds.w, h = e.bounds.h;
  if (std::fabs(w) >= std::fabs(h)) return std::pair{Point{x, y + h / 2}, Point{x + w, y + h / 2}};
  return std::pair{Point{x + w / 2, y}, Point{x + w / 2, y + h}};
}

std::optional<HitLine> line_stroke(const Element& e, double ox, double oy) {
  const double tolerance = e.stroke_width_pt ? std::max((*e.stroke_width_pt + 1.5) * 0.5, 2.0) : 2.0;
  const bool line = e.kind == ElementKind::Line && (e.id.starts_with("line-") || e.id.starts_with("areaLine-"));
  if (e.key && std::string_view(*e.key).starts_with("waterfall-connector-")) {
    if (auto ends = straight_line(e, ox, oy)) return HitLine{{ends->first, ends->second}, tolerance};
  }
  const bool stroked_annotation = e.kind == ElementKind::Annotation && e.path && e.stroke && !e.fill;
  if ((!line && !stroked_annotation) || !e.path) return std::nullopt;
  std::vector<Point> points = walk(*e.path, ox, oy, stroked_annotation && !line);
  if (points.size() < 2) return std::nullopt;
  return HitLine{std::move(points), tolerance};
}

std::vector<Placed> place(const plv_pptx_scene::Scene& scene, double ox, double oy) {
  std::vector<Placed> out;
  for (const auto& e : scene.elements) {
    if (!kept(e)) continue;
    Placed p;
    p.id = e.id;
    p.hit_line = line_stroke(e, ox, oy);
    if (e.id.starts_with("area-") || e.id.starts_with("slice-") || (e.kind == ElementKind::Annotation && e.path && e.fill)) {
      auto pts = path_points(e, ox, oy);
      if (pts && pts->size() >= 3) p.hit_area = std::move(pts);
    }
    if (e.id.starts_with("pieLeader-") || e.id.starts_with("leadline-")) {
      auto pts = path_points(e, ox, oy);
      if (pts && pts->size() >= 2) p.leader = std::move(pts);
    }
    p.series = e.series;
    p.category = e.category;
    p.rounded = e.rounded;
    p.kind = e.kind;
    p.drawn = painted(e);
    // A label is pressed anywhere in its box, the rounding of the ground it
    // may be drawn on included: the few points its rounded corners leave
    // bare are still the label to the user.
    const bool label = e.kind == ElementKind::Total || e.kind == ElementKind::DataLabel;
    if (e.corner_pt && *e.corner_pt > 0 && !label) p.corner = e.corner_pt;
    if (e.stroke && e.stroke_width_pt && *e.stroke_width_pt > 0) p.edge = *e.stroke_width_pt / 2;
    p.bounds = plv_pptx_scene::Rect{ox + e.bounds.x, oy + e.bounds.y, e.bounds.w, e.bounds.h};
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace plv_pptx_ui::overlay_geom
