/*
 * Builds the scene elements for the point markers of a series, and the fill behind point labels. A
 * style is looked up through the layers of "pointMarker", point before series before chart, and
 * becomes a Marker that make_marker scales by 0.75 from pixels to points. point_element then
 * chooses between a visible element, an invisible one and none. SeriesPoints follows the same
 * choice for a whole series, but works the style out only once when the series has no point
 * overrides.
 */
#include "plv_pptx_engine/paint/markers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "element_ids.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_engine/paint/shapes.h"
#include "plv_pptx_engine/text/unicode.h"

namespace plv_pptx_engine::paint {
namespace {

using plv_json::Value;

using document::member;

// Makes a JSON null count as an absent key, so Sources::first moves on to the next layer.
const Value* present(const Value* v) { return (v == nullptr || v->is_null()) ? nullptr : v; }

// The style sources of one point, most specific first.
struct Sources {
  const Value* point = nullptr;
  const Value* series = nullptr;
  const Value* chart = nullptr;

  // The first value present wins before its type is looked at. A point radius that is not a number
  // therefore leads to the caller's default, not to the series radius.
  const Value* first(std::string_view key) const {
    for (const Value* source : {point, series, chart}) {
      if (const Value* v = present(member(source, key))) return v;
    }
    return nullptr;
  }
};

// The result holds pointers into `document`, not copies, so it must not outlive it. The nested
// calls have no checks between them and count on member passing a null pointer through.
Sources sources_of(const Value& document, std::string_view kind, std::size_t s, std::size_t i) {
  const std::string s_key = std::to_string(s);
  const Value* marker = member(member(&document, kind), "pointMarker");
  Sources src;
  src.chart = marker;
  src.series = member(member(marker, "series"), s_key);
  src.point = member(member(member(marker, "overrides"), s_key), std::to_string(i));
  return src;
}

// The series override's boolean "drawPoints", else the chart kind's.
std::optional<bool> draw_points(const Value& document, std::string_view kind, std::size_t s) {
  const Value* k = member(&document, kind);
  const Value* over = member(member(member(k, "overrides"), std::to_string(s)), "drawPoints");
  if (over != nullptr && over->is_boolean()) return over->get<bool>();
  const Value* chart_level = member(k, "drawPoints");
  if (chart_level != nullptr && chart_level->is_boolean()) return chart_level->get<bool>();
  return std::nullopt;
}

// A finite decimal number filling the whole trimmed text.
std::optional<double> parse_number(std::string_view text) {
  const std::string_view s = plv_base::utf8::trim_white_space(text);
  if (s.size() > 256) return std::nullopt;
  const std::optional<double> v = document::decimal(s);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// Accepts numeric text such as "4.5" as well as a JSON number.
double number_or(const Value* v, double fallback) {
  if (v == nullptr) return fallback;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) return parse_number(v->get_ref<const std::string&>()).value_or(fallback);
  return fallback;
}

// The returned pointer refers to the string inside `v`.
const std::string* non_empty_text(const Value* v) {
  if (v == nullptr || !v->is_string() || v->get_ref<const std::string&>().empty()) return nullptr;
  return &v->get_ref<const std::string&>();
}

// A darker edge for a marker without its own stroke colour.
std::string derived_stroke(const std::string& fill) {
  // A fill that css_colour cannot read is handed back as the stroke unchanged.
  const auto colour = css_colour(fill);
  if (!colour) return fill;
  int out[3];
  for (int k = 0; k < 3; ++k) {
    const int c = static_cast<int>(std::strtol(colour->substr(1 + 2 * k, 2).c_str(), nullptr, 16));
    // Each channel is scaled down on its own: 255 gives 198.66, rounded to 199, so "#FF0000"
    // becomes "#C70000".
    double v = std::round(c * 0.779055912670449);
    if (v > 255) v = 255;
    out[k] = static_cast<int>(v);
  }
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", out[0], out[1], out[2]);
  return buf;
}

}  // namespace

// Ratio between a shape's half extent and its nominal radius, which make_marker uses for the
// bounds.
double shape_size_factor(std::string_view shape) {
  if (shape == "cross") return 1.2;
  if (shape == "square") return 0.7;
  if (shape == "diamond") return 1.2;
  if (shape == "triangle") return 0.75;
  return 1;
}

namespace {

std::optional<Marker> style_of(const plv_json::Value& document, std::string_view kind,
                               std::size_t series, const Sources& src,
                               std::string_view series_colour, bool skip_visibility) {
  if (!skip_visibility) {
    const bool draws = draw_points(document, kind, series).value_or(false);
    const Value* visible = member(src.point, "visible");
    // A boolean on the point itself beats the "drawPoints" settings of series and chart; with
    // neither, the marker is not drawn.
    const bool shown = (visible != nullptr && visible->is_boolean()) ? visible->get<bool>() : draws;
    if (!shown) return std::nullopt;
  }
  Marker m;
  const std::string* fill = non_empty_text(src.first("fill"));
  m.fill = fill ? *fill : std::string(series_colour);
  const std::string* stroke = non_empty_text(src.first("stroke"));
  // Derived from the resolved fill, so the fill has to be settled first.
  m.stroke = stroke ? *stroke : derived_stroke(m.fill);
  const Value* shape = src.first("shape");
  m.shape = (shape && shape->is_string()) ? shape->get<std::string>() : "circle";
  m.radius = number_or(src.first("radius"), 3);
  m.stroke_width = number_or(src.first("strokeWidth"), 1);
  return m;
}

}  // namespace

// With `skip_visibility` set, a Marker always comes back, which point_element relies on.
std::optional<Marker> marker_style(const plv_json::Value& document, std::string_view kind,
                                   std::size_t series, std::size_t category,
                                   std::string_view series_colour, bool skip_visibility) {
  return style_of(document, kind, series, sources_of(document, kind, series, category),
                  series_colour, skip_visibility);
}

std::optional<Marker> series_marker_style(const plv_json::Value& document, std::string_view kind,
                                          std::size_t series, std::string_view series_colour) {
  // Category 0 is only a placeholder: its point layer is cleared at once, so overrides on the
  // first point do not leak into the series style.
  Sources src = sources_of(document, kind, series, 0);
  src.point = nullptr;
  return style_of(document, kind, series, src, series_colour, false);
}

// Returns whether the shape has a path. Without one, the corner radius rounds the bounds instead:
// radius 4 gives a box 6 pt wide with 3 pt corners, which is a circle.
bool marker_outline(plv_pptx_scene::Element& e, std::string_view shape, double cx, double cy,
                    double radius) {
  auto outline = scatter::shape_path(shape, cx, cy, radius);
  if (!outline) {
    e.corner_pt = radius * 0.75;
    return false;
  }
  for (plv_pptx_scene::PathSeg& seg : *outline) {
    seg.cx *= 0.75;
    seg.cy *= 0.75;
    seg.x *= 0.75;
    seg.y *= 0.75;
  }
  e.path = std::move(*outline);
  return true;
}

namespace {

// The visible point element of `marker_element`, made in `e` (a fresh one).
void make_marker(const Marker& marker, std::size_t series, std::size_t category, double x, double y,
                 plv_pptx_scene::Element& e) {
  // The factor affects only the bounds; marker_outline below gets the plain radius. A square of
  // radius 10 has r = 7 and bounds 10.5 pt wide.
  const double r = marker.radius * shape_size_factor(marker.shape);
  e.id = id_of("point-", category, "-", series);
  e.kind = plv_pptx_scene::ElementKind::Point;
  e.series = static_cast<std::uint32_t>(series);
  e.category = static_cast<std::uint32_t>(category);
  e.visible = true;
  e.bounds = {(x - r) * 0.75, (y - r) * 0.75, 2 * r * 0.75, 2 * r * 0.75};
  e.fill = paint(marker.fill);
  e.stroke = paint(marker.stroke);
  e.stroke_width_pt = marker.stroke_width * 0.75;
  if (!marker_outline(e, marker.shape, x, y, marker.radius)) return;
  if (marker.shape == "cross") {
    // A cross has no inside: it is drawn by its stroke alone.
    e.fill.reset();
    // Replaces the configured stroke width, so the arms grow with the marker: radius 10 gives 2.25
    // pt.
    e.stroke_width_pt = marker.radius * 0.3 * 0.75;
  }
}

}  // namespace

plv_pptx_scene::Element marker_element(const Marker& marker, std::size_t series,
                                       std::size_t category, double x, double y) {
  plv_pptx_scene::Element e;
  make_marker(marker, series, category, x, y, e);
  return e;
}

// True when points are drawn by default or when at least one point is switched on by its own
// override.
bool series_shows_points(const plv_json::Value& document, std::string_view kind,
                         std::size_t series) {
  if (draw_points(document, kind, series).value_or(false)) return true;
  const Value* overrides = member(
      member(member(member(&document, kind), "pointMarker"), "overrides"), std::to_string(series));
  if (overrides == nullptr || !overrides->is_object()) return false;
  for (const auto& [key, entry] : overrides->items()) {
    const Value* visible = member(&entry, "visible");
    if (visible != nullptr && visible->is_boolean() && visible->get<bool>()) return true;
  }
  return false;
}

// Goes through the overrides of the series again on each call; the overload taking `series_shows`
// lets a caller do that once per series.
std::optional<plv_pptx_scene::Element> point_element(const plv_json::Value& document,
                                                     std::string_view kind, std::size_t series,
                                                     std::size_t category,
                                                     std::string_view series_colour, double x,
                                                     double y) {
  return point_element(document, kind, series, category, series_colour, x, y,
                       series_shows_points(document, kind, series));
}

// A shown point gives a visible element. A hidden point gives an invisible one if its series shows
// points at all, and nothing otherwise.
std::optional<plv_pptx_scene::Element> point_element(const plv_json::Value& document,
                                                     std::string_view kind, std::size_t series,
                                                     std::size_t category,
                                                     std::string_view series_colour, double x,
                                                     double y, bool series_shows) {
  if (auto m = marker_style(document, kind, series, category, series_colour, false)) {
    return marker_element(*m, series, category, x, y);
  }
  if (!series_shows) return std::nullopt;
  const auto m = marker_style(document, kind, series, category, series_colour, true);
  // `m` needs no check, because style_of returns nullopt only from the visibility test that was
  // skipped above.
  plv_pptx_scene::Element e = marker_element(*m, series, category, x, y);
  e.visible = false;
  return e;
}

SeriesPoints::SeriesPoints(const plv_json::Value& document, std::string_view kind,
                           std::size_t series, std::string_view series_colour, bool series_shows)
    : document_(document),
      kind_(kind),
      series_(series),
      colour_(series_colour),
      shows_(series_shows) {
  // Without an object of overrides for the series, no point has a style or
  // visibility of its own, whatever its index.
  const Value* overrides = member(
      member(member(member(&document, kind), "pointMarker"), "overrides"), std::to_string(series));
  uniform_ = overrides == nullptr || !overrides->is_object();
  if (!uniform_) return;
  // Category 0 can stand for every point here, as there is no point layer to differ. At most one
  // of drawn_ and hidden_ is filled; when both stay empty, append adds nothing.
  drawn_ = marker_style(document, kind, series, 0, series_colour, false);
  if (!drawn_ && shows_) hidden_ = marker_style(document, kind, series, 0, series_colour, true);
}

void SeriesPoints::append(std::size_t category, double x, double y,
                          std::vector<plv_pptx_scene::Element>& out) {
  // Points with overrides may differ in style and visibility, so each one takes the full look-up.
  if (!uniform_) {
    if (auto e = point_element(document_, kind_, series_, category, colour_, x, y, shows_)) {
      out.push_back(std::move(*e));
    }
    return;
  }
  if (drawn_) {
    // The element is built in place at the end of `out`, which gives make_marker the fresh element
    // it expects.
    make_marker(*drawn_, series_, category, x, y, out.emplace_back());
  } else if (hidden_) {
    plv_pptx_scene::Element& e = out.emplace_back();
    make_marker(*hidden_, series_, category, x, y, e);
    e.visible = false;
  }
}

// Gives the paint and its opacity separately, because css_colour drops the alpha. Blank,
// "transparent", "none" and fully transparent colours all mean no backdrop.
std::optional<std::pair<plv_pptx_scene::Paint, double>> label_backdrop(std::string_view text) {
  const std::string lower = plv_base::ascii::lower(plv_base::utf8::trim_white_space(text));
  if (lower.empty() || lower == "transparent" || lower == "none") return std::nullopt;
  double opacity = 1;
  if (lower.size() > 5 && lower.starts_with("rgba(") && lower.back() == ')') {
    const std::string_view inner = std::string_view(lower).substr(5, lower.size() - 6);
    std::size_t start = 0;
    // Steps past three commas to reach the alpha: in "rgba(255,255,255,0.5)" it stops at "0.5".
    // With fewer commas `start` becomes npos and the opacity stays 1.
    for (int piece = 0; piece < 3 && start != std::string_view::npos; ++piece) {
      const std::size_t comma = inner.find(',', start);
      start = comma == std::string_view::npos ? comma : comma + 1;
    }
    if (start != std::string_view::npos) {
      const std::size_t comma = inner.find(',', start);
      const std::string_view alpha = inner.substr(
          start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
      // An alpha that does not read as a number leaves the backdrop opaque.
      opacity = parse_number(alpha).value_or(1.0);
    }
  }
  if (opacity < 0) opacity = 0;
  if (opacity > 1) opacity = 1;
  if (opacity == 0) return std::nullopt;
  auto p = paint(lower);
  if (!p) return std::nullopt;
  return std::make_pair(std::move(*p), opacity);
}

// Leaves the element untouched when there is no backdrop to draw, and sets fill_opacity only below
// full opacity.
void point_label_backdrop(plv_pptx_scene::Element& element, std::optional<std::string_view> text) {
  if (!text) return;
  auto backdrop = label_backdrop(*text);
  if (!backdrop) return;
  element.fill = std::move(backdrop->first);
  element.corner_pt = 2.25;
  if (backdrop->second < 1) element.fill_opacity = backdrop->second;
}

}  // namespace plv_pptx_engine::paint
