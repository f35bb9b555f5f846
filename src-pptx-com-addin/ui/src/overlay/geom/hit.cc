#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>
#include <set>

#include "overlay/geom/keys.h"
#include "plv_pptx_engine/chart/scene_layers.h"
#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "plv_pptx_ui/overlay/geom/hit.h"

namespace plv_pptx_ui::overlay_geom {

namespace {

bool is_break(const Point& p) { return std::isnan(p.x) && std::isnan(p.y); }

double segment_distance(const Point& a, const Point& b, double px, double py) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = 0;
  if (len2 > 0) t = std::clamp(((px - a.x) * dx + (py - a.y) * dy) / len2, 0.0, 1.0);
  return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

bool inside(const std::vector<Point>& poly, double px, double py) {
  bool in = false;
  const std::size_t n = poly.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Point& pi = poly[i];
    const Point& pj = poly[j];
    if ((pi.y > py) != (pj.y > py) && px < pi.x + (py - pi.y) * (pj.x - pi.x) / (pj.y - pi.y))
      in = !in;
  }
  return in;
}

double area(const Placed& e) { return std::max(e.bounds.w, 0.0) * std::max(e.bounds.h, 0.0); }

// The distance from the point to the nearest drawn stretch of a hit line.
double line_distance(const HitLine& line, double px, double py) {
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < line.points.size(); ++i) {
    if (is_break(line.points[i - 1]) || is_break(line.points[i])) continue;
    best = std::min(best, segment_distance(line.points[i - 1], line.points[i], px, py));
  }
  return best;
}

bool selected_segment(const Placed& e, const std::set<std::string_view>& keys) {
  return e.kind == plv_pptx_scene::ElementKind::Segment && keys.count(e.id) > 0;
}

// An annotation part painted over the chart's bars, lines, markers and
// labels; shaded regions and waterfall connectors lie beneath them.
bool drawn_over_chart(const Placed& e) {
  return e.kind == plv_pptx_scene::ElementKind::Annotation &&
         !e.id.starts_with("waterfallConnector-") &&
         !plv_pptx_engine::shaded_regions::region_id_of(e.id);
}

// The layer the chart paints the element on: the scene is sorted by it, so
// a part on a higher layer is drawn over every part on a lower one.
int paint_layer(const Placed& e) { return plv_pptx_engine::chart::layer(e.kind, e.id); }

// The drawn line of the hidden marker's series under the point, or null: a
// hidden marker is seen only as the stretch of its line it sits on.
const Placed* own_line_under(const std::vector<Placed>& placed, const Placed& marker, double x,
                             double y) {
  if (!marker.series) return nullptr;
  for (const auto& e : placed) {
    if (e.drawn && e.hit_line && e.kind == plv_pptx_scene::ElementKind::Line &&
        e.series == marker.series && e.id.starts_with("line-") && shape_hit(e, x, y))
      return &e;
  }
  return nullptr;
}

}  // namespace

bool shape_hit(const Placed& e, double px, double py) {
  if (e.hit_line) {
    const auto& pts = e.hit_line->points;
    for (std::size_t i = 1; i < pts.size(); ++i) {
      if (is_break(pts[i - 1]) || is_break(pts[i])) continue;
      if (segment_distance(pts[i - 1], pts[i], px, py) <= e.hit_line->tolerance) return true;
    }
    return false;
  }
  if (e.hit_area) return !e.hit_area->empty() && inside(*e.hit_area, px, py);
  const auto& b = e.text_box ? *e.text_box : e.bounds;
  // The outline drawn along the box's edge is painted half outside it.
  const double edge = e.edge;
  const double x0 = b.w < 2 ? b.x - 2 : b.x - edge;
  const double y0 = b.h < 2 ? b.y - 2 : b.y - edge;
  const double w = b.w < 2 ? 4.0 : std::max(b.w + 2 * edge, 4.0);
  const double h = b.h < 2 ? 4.0 : std::max(b.h + 2 * edge, 4.0);
  if (!(x0 <= px && px <= x0 + w && y0 <= py && py <= y0 + h)) return false;
  // A round element (a bubble) paints nothing in its box's corners, so a
  // press there is on what lies under it; a thin one keeps its widened box.
  if (!e.corner || b.w < 2 || b.h < 2) return true;
  const double r = std::min({*e.corner, b.w / 2, b.h / 2});
  const double dx = std::max({b.x + r - px, px - (b.x + b.w - r), 0.0});
  const double dy = std::max({b.y + r - py, py - (b.y + b.h - r), 0.0});
  return dx * dx + dy * dy <= (r + edge) * (r + edge);
}

namespace {

// Half a screen pixel at one pixel a point: the pointer's pixel is on a
// painted stroke when it touches it, not only when its centre does.
constexpr double kPixel = 0.5;

// The span a thin side of a box paints along one axis: its outline, or a
// hairline where it has none.
bool within_thin(double start, double size, double edge, double p) {
  const double half = std::max(edge, 0.5) + kPixel;
  return start - half <= p && p <= start + size + half;
}

}  // namespace

bool paints(const Placed& e, double px, double py) {
  if (!shape_hit(e, px, py)) return false;
  if (e.hit_line) return line_distance(*e.hit_line, px, py) <= std::max(e.edge, 0.5) + kPixel;
  if (e.hit_area) return true;
  const auto& b = e.text_box ? *e.text_box : e.bounds;
  return (b.w >= 2 || within_thin(b.x, b.w, e.edge, px)) &&
         (b.h >= 2 || within_thin(b.y, b.h, e.edge, py));
}

int hit_priority(const Placed& e) {
  const std::string_view k = e.id;
  if (k.size() >= 21 && k.starts_with("annotation-hll-label-")) return 0;
  if (k.starts_with("axisBreak-")) return 0;
  if (k.starts_with("annotation-") &&
      (k.ends_with("-pill") || k.find("-text-") != std::string_view::npos))
    return 0;
  if (e.kind == plv_pptx_scene::ElementKind::Point) return 0;
  if (k.starts_with("totalLabel-") || k.starts_with("dataLabel")) return 1;
  if (e.hit_line) return 1;
  if (plv_pptx_engine::shaded_regions::region_id_of(k)) return 3;
  return 2;
}

const Placed* hit_test(const std::vector<Placed>& placed, double x, double y) {
  // Gridlines are painted under the bars, areas, labels and text boxes of
  // the plot, and a gridline's thin band is always the smallest box under
  // the point: ranked with the rest, it would take every click on the part
  // drawn over it. So the part on top answers, and a gridline only answers
  // where nothing hit is drawn after it (the gaps and the open plot).
  const Placed* best = nullptr;
  int best_priority = 0;
  int best_layer = 0;
  bool best_painted = false;
  const Placed* top_line = nullptr;  // the last gridline hit after every other hit element
  bool top_line_painted = false;
  // The placed list keeps the scene's painting order.
  for (const auto& e : placed) {
    if (e.id == "frame" || !shape_hit(e, x, y)) continue;
    // A hidden marker is painted nowhere: it answers for the point of its
    // line only where that line is under the press, and only as high as
    // the line is painted, so an axis line or anything else drawn over the
    // line there takes the press.
    const Placed* own_line = e.drawn ? nullptr : own_line_under(placed, e, x, y);
    if (!e.drawn && !own_line) continue;
    // A part painted under the pointer is what the user pressed: a part
    // that only reaches the point (a thin line widened so that it can be
    // pressed at all) never takes the press from it, and it takes the press
    // from such a part, whatever the ranks below say.
    const bool painted = paints(own_line ? *own_line : e, x, y);
    const bool answer_painted = top_line ? top_line_painted : best_painted;
    if ((top_line || best) && answer_painted && !painted) continue;
    const bool over_reach = best && painted && !best_painted;
    if (e.kind == plv_pptx_scene::ElementKind::Gridline) {
      top_line = &e;
      top_line_painted = painted;
      continue;
    }
    // Every gridline hit so far lies under this element.
    top_line = nullptr;
    const int p = hit_priority(e);
    const int layer = paint_layer(own_line ? *own_line : e);
    // A label, a legend entry, a text box or an arrow is what the user sees
    // where it is painted over another part: a label over a bubble it is
    // written inside, or over the break marks across the bar it sits in, a
    // legend laid over the plot's lines, a text box anywhere in its frame
    // (as a slide's text box is), and an arrow's line, head or pill over the
    // marker or label it starts at or crosses take the click, though those
    // rank first elsewhere. Between two parts of the annotations themselves
    // the ranks below still decide.
    const bool painted_over =
        best && (e.kind == plv_pptx_scene::ElementKind::TextBox || e.id.starts_with("dataLabel") ||
                 e.id.starts_with("totalLabel-") || e.id.starts_with("legendText-") ||
                 e.id.starts_with("legendIcon-") || e.id.starts_with("legendLine-") ||
                 (drawn_over_chart(e) && best->kind != plv_pptx_scene::ElementKind::Annotation));
    // Of two lines of one rank under the point, the one drawn nearer takes
    // it, and where both run through it (a level line laid along another)
    // the one painted later, on top: their boxes say nothing of which the
    // user sees there.
    const bool two_lines = best && p == best_priority && e.hit_line && best->hit_line;
    // The ranks order the parts of one painting layer only: a part painted
    // later on a higher layer is drawn over the one found so far wherever
    // both hold the point (an axis line over the start of a series line, a
    // label or a text box over the break marks across a bar), so it answers
    // there whatever its rank; a hidden marker, standing on its line's
    // layer though listed later, never answers over a part painted above it.
    const bool replaces =
        !best || over_reach || layer > best_layer ||
        (!(own_line && layer < best_layer) &&
         (p < best_priority || painted_over ||
          (two_lines ? line_distance(*e.hit_line, x, y) <= line_distance(*best->hit_line, x, y)
                     : p == best_priority && std::strong_order(area(e), area(*best)) < 0)));
    if (replaces) {
      best = &e;
      best_priority = p;
      best_layer = layer;
      best_painted = painted;
    }
  }
  if (top_line) best = top_line;
  if (!best) return nullptr;
  const std::string_view k = best->id;
  constexpr std::string_view kBackdrop = "dataLabelBackground-";
  constexpr std::string_view kLeader = "directLabelLeader-";
  if (k.size() >= 20 && k.starts_with(kBackdrop)) {
    if (const Placed* label =
            find_placed(placed, "dataLabel-" + std::string(k.substr(kBackdrop.size()))))
      return label;
  } else if (k.size() > 17 && k.starts_with(kLeader)) {
    if (const Placed* label =
            find_placed(placed, "directLabel-" + std::string(k.substr(kLeader.size()))))
      return label;
  }
  return best;
}

std::vector<GapHandle> gap_handles(const std::vector<Placed>& placed,
                                   const std::vector<std::string>& selected, bool horizontal) {
  const std::set<std::string_view> keys(selected.begin(), selected.end());
  std::set<std::uint32_t> categories;
  for (const auto& e : placed) {
    if (selected_segment(e, keys) && e.category) categories.insert(*e.category);
  }
  std::vector<GapHandle> out;
  for (const std::uint32_t c : categories) {
    double left = std::numeric_limits<double>::infinity();
    double top = left;
    double right = -left;
    double bottom = -left;
    const Placed* first = nullptr;
    const Placed* first_selected = nullptr;
    for (const auto& e : placed) {
      if (e.kind != plv_pptx_scene::ElementKind::Segment || e.category != c) continue;
      if (!first) first = &e;
      if (!first_selected && keys.count(e.id)) first_selected = &e;
      left = std::min(left, e.bounds.x);
      top = std::min(top, e.bounds.y);
      right = std::max(right, e.bounds.x + e.bounds.w);
      bottom = std::max(bottom, e.bounds.y + e.bounds.h);
    }
    if (!std::isfinite(left) || !first) continue;
    const std::string& key = (first_selected ? first_selected : first)->id;
    if (horizontal) {
      const double mid = (left + right) / 2;
      out.push_back({key, mid, top, c, 2});
      out.push_back({key, mid, bottom, c, 3});
    } else {
      const double mid = (top + bottom) / 2;
      out.push_back({key, left, mid, c, 0});
      out.push_back({key, right, mid, c, 1});
    }
  }
  return out;
}

std::vector<GapHandle> bar_gap_handles(const std::vector<Placed>& placed,
                                       const std::vector<std::string>& selected, bool horizontal) {
  const std::set<std::string_view> keys(selected.begin(), selected.end());
  std::vector<GapHandle> out;
  for (const auto& e : placed) {
    if (!selected_segment(e, keys)) continue;
    const auto& b = e.bounds;
    const std::uint32_t c = e.category.value_or(0);
    if (horizontal) {
      out.push_back({e.id, b.x + b.w / 2, b.y, c, 2});
      out.push_back({e.id, b.x + b.w / 2, b.y + b.h, c, 3});
    } else {
      out.push_back({e.id, b.x, b.y + b.h / 2, c, 0});
      out.push_back({e.id, b.x + b.w, b.y + b.h / 2, c, 1});
    }
  }
  return out;
}

std::optional<std::tuple<std::string, std::uint32_t, std::string>> indexed_family(
    std::string_view key) {
  for (const std::string_view word : {"axisLabel-", "tickMark-", "gridline-"}) {
    if (!key.starts_with(word)) continue;
    const auto last = key.rfind('-');
    if (last < word.size()) return std::nullopt;  // no dash after the word
    const auto n = key_number(key.substr(last + 1));
    if (!n) return std::nullopt;
    return std::tuple{std::string(key.substr(0, last + 1)), *n, std::string()};
  }
  for (const std::string_view word : {"dataLabel-", "totalLabel-"}) {
    if (!key.starts_with(word)) continue;
    const std::string_view rest = key.substr(word.size());
    const auto dash = rest.find('-');
    const auto n = key_number(rest.substr(0, dash));
    if (!n) return std::nullopt;
    const std::string suffix =
        dash == std::string_view::npos ? std::string() : std::string(rest.substr(dash));
    return std::tuple{std::string(word), *n, suffix};
  }
  return std::nullopt;
}

namespace {

// The family member nearest below the key among the ids, else the lowest.
template <class Ids>
std::optional<std::string> nearest_of(const Ids& ids, std::string_view key) {
  const auto family = indexed_family(key);
  if (!family) return std::nullopt;
  // Plain names rather than a structured binding: the walk below captures
  // them, which not every compiler allows for bindings.
  const std::string& prefix = std::get<0>(*family);
  const std::uint32_t index = std::get<1>(*family);
  const std::string& suffix = std::get<2>(*family);
  std::optional<std::uint32_t> below;
  std::optional<std::uint32_t> lowest;
  ids([&](std::string_view k) {
    if (k.size() <= prefix.size() + suffix.size() || !k.starts_with(prefix) || !k.ends_with(suffix))
      return;
    const auto m = key_number(k.substr(prefix.size(), k.size() - prefix.size() - suffix.size()));
    if (!m) return;
    if (*m < index && (!below || *m > *below)) below = m;
    if (!lowest || *m < *lowest) lowest = m;
  });
  const auto chosen = below ? below : lowest;
  if (!chosen) return std::nullopt;
  return prefix + std::to_string(*chosen) + suffix;
}

}  // namespace

std::optional<std::string> nearest_drawn(const std::vector<Placed>& placed, std::string_view key) {
  return nearest_of(
      [&](auto&& visit) {
        for (const auto& e : placed) visit(e.id);
      },
      key);
}

std::optional<std::string> nearest_drawn(const std::vector<plv_pptx_scene::Element>& elements,
                                         std::string_view key) {
  return nearest_of(
      [&](auto&& visit) {
        for (const auto& e : elements)
          if (e.visible) visit(e.id);
      },
      key);
}

}  // namespace plv_pptx_ui::overlay_geom
