// The render context, markers and the final pass that makes a list safe to draw.

#include <algorithm>
#include <cmath>
#include <set>

#include "cellwright_chart/render.h"
#include "plv_base/utf8.h"

namespace cellwright_chart {

// Blends each channel onto white and returns an opaque colour. A channel of 100 at alpha 128 gives
// 45185 / 255 = 177, the fraction cut off; alpha 0 gives pure white.
Rgba Rgba::over_white() const {
  auto c = [this](std::uint8_t v) {
    return static_cast<std::uint8_t>((v * a + 255 * (255 - a)) / 255);
  };
  return {c(r), c(g), c(b), 255};
}

}  // namespace cellwright_chart

namespace cellwright_chart::render {

namespace {

// Bounds the work on one text and one run: fit tries no prefix longer than this, and a run draws
// no more markers than the second bound.
constexpr std::size_t kMaxFitChars = 400;
constexpr std::size_t kMaxMarkers = 5000;

bool finite(float v) { return std::isfinite(v); }

// A text of a cell that breaks into lines (a header typed with line breaks) on the one line a
// chart text stands on: each break, "\r\n" included, becomes a space, so that no drawing shows
// a line feed as a glyph of its own or runs a second line over its neighbours.
std::string one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The pair leaves one space, not two: the carriage return is skipped and the line feed that
    // follows becomes the space.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\n' || text[i] == '\r' ? ' ' : text[i];
  }
  return out;
}

bool breaks(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

}  // namespace

float Ctx::width(std::string_view text, bool bold, float size) const {
  // Measures the text in the form in which it will be drawn. The recursion ends after one step, as
  // one_line leaves no break behind.
  if (breaks(text)) return width(one_line(text), bold, size);
  const float w = measure_->text_width(text, bold, size);
  // A measurement that is NaN, infinite or negative counts as 0, so callers can add and compare
  // widths without a check.
  return std::isfinite(w) && w > 0 ? w : 0;
}

void Ctx::rect(Rgba fill, std::optional<Stroke> stroke, float x, float y, float w, float h) {
  push(Prim::Rect{x, y, w, h, 0, fill, stroke});
}

void Ctx::line(std::vector<Point> points, Rgba colour, float width) {
  if (points.size() < 2) return;
  Prim::Line l;
  l.points = std::move(points);
  l.color = colour;
  l.width = width;
  prims.emplace_back(std::move(l));
}

void Ctx::hline(Rgba colour, float x1, float x2, float y, float width) {
  line({{x1, y}, {x2, y}}, colour, width);
}

void Ctx::vline(Rgba colour, float x, float y1, float y2, float width) {
  line({{x, y1}, {x, y2}}, colour, width);
}

void Ctx::text(std::string text, Rgba colour, std::uint8_t h_align, std::uint8_t v_align, float x,
               float y, float size) {
  // An empty text adds nothing, so the result of fit can be passed on directly even when nothing
  // fitted.
  if (text.empty()) return;
  Prim::Text t;
  t.text = breaks(text) ? one_line(text) : std::move(text);
  t.x = x;
  t.y = y;
  t.size = size;
  t.color = colour;
  t.h_align = h_align;
  t.v_align = v_align;
  push(std::move(t));
}

// Returns the text whole if it fits, else the longest tried prefix with an ellipsis, else an empty
// string. It never returns an ellipsis alone.
std::string Ctx::fit(std::string_view text, float size, float max_width) const {
  if (breaks(text)) return fit(one_line(text), size, max_width);
  if (text.empty()) return {};
  if (width(text, false, size) <= max_width) return std::string(text);
  // Byte offsets of the first characters, only as many as can be tried.
  std::vector<std::size_t> ends;
  for (std::size_t pos = 0; pos < text.size() && ends.size() < kMaxFitChars;) {
    // Steps by whole characters, so that a cut never falls inside a UTF-8 sequence.
    pos += plv_base::utf8::decode_at(text, pos).size;
    ends.push_back(pos);
  }
  // Starts with one character dropped, as the whole text has already failed: "abcd" tries three
  // letters, then two, then one. The subtraction cannot wrap, because a text that is not empty has
  // at least one end.
  for (std::size_t k = ends.size() - 1; k > 0; --k) {
    std::string candidate(text.substr(0, ends[k - 1]));
    candidate += "…";
    if (width(candidate, false, size) <= max_width) return candidate;
  }
  return {};
}

namespace {

// One marker of the shape centred on (x, y). Filled shapes take the fill and a thin outline;
// the x, the plus and the star are strokes only.
void push_marker(Ctx& ctx, const MarkerData& m, float x, float y) {
  const float r = m.radius;
  // The two fallbacks differ on purpose of shape: an outline without a line colour is white round
  // the fill, while a stroke shape has no fill to show and so takes the fill colour as its ink.
  const Stroke outline{m.line.value_or(kWhite), 0.75f};
  const Rgba ink = m.line.value_or(m.fill);
  // A radius of 4 gives a stroke of 1.4; radii below about 2.9 stay at 1.
  const float stroke = std::max(1.0f, r * 0.35f);
  switch (m.shape) {
    case MarkerShape::None:
      return;
    case MarkerShape::Circle:
      ctx.push(Prim::Circle{x, y, r, m.fill, outline});
      return;
    case MarkerShape::Dot:
      ctx.push(Prim::Circle{x, y, r * 0.5f, m.fill, outline});
      return;
    case MarkerShape::Square:
      ctx.push(Prim::Rect{x - r, y - r, 2 * r, 2 * r, 0, m.fill, outline});
      return;
    case MarkerShape::Dash:
      ctx.push(Prim::Rect{x - r, y - r * 0.25f, 2 * r, r * 0.5f, 0, m.fill, outline});
      return;
    case MarkerShape::Diamond:
      ctx.push(Prim::Polygon{{{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}}, m.fill, outline});
      return;
    case MarkerShape::Triangle:
      ctx.push(Prim::Polygon{{{x, y - r}, {x + r, y + r}, {x - r, y + r}}, m.fill, outline});
      return;
    // Both shapes share the two diagonals, and the star adds a vertical stroke.
    case MarkerShape::X:
    case MarkerShape::Star:
      ctx.line({{x - r, y - r}, {x + r, y + r}}, ink, stroke);
      ctx.line({{x - r, y + r}, {x + r, y - r}}, ink, stroke);
      if (m.shape == MarkerShape::Star) ctx.line({{x, y - r}, {x, y + r}}, ink, stroke);
      return;
    case MarkerShape::Plus:
      ctx.line({{x - r, y}, {x + r, y}}, ink, stroke);
      ctx.line({{x, y - r}, {x, y + r}}, ink, stroke);
      return;
  }
}

}  // namespace

// Draws one marker for each cell of a grid 2 units wide, so a dense run does not pile markers on
// the same spot. The first present point in a cell wins.
void draw_markers(Ctx& ctx, const std::vector<RunPoint>& run, const MarkerData& marker) {
  if (marker.shape == MarkerShape::None) return;
  std::set<std::pair<long long, long long>> seen;
  for (const RunPoint& p : run) {
    // Counts occupied cells, not points, so absent and repeated points do not use up the bound.
    if (seen.size() >= kMaxMarkers) break;
    if (!p.present) continue;
    // Truncated towards zero; a coordinate past the integers' range is dropped by finalize.
    const double kx = std::trunc(p.x / 2.0), ky = std::trunc(p.y / 2.0);
    // Converting NaN or a number outside the integer's range is undefined in C++, so the finite
    // test and the clamp come before the cast.
    const auto key = std::make_pair(
        std::isfinite(kx) ? static_cast<long long>(std::clamp(kx, -1e18, 1e18)) : 0LL,
        std::isfinite(ky) ? static_cast<long long>(std::clamp(ky, -1e18, 1e18)) : 0LL);
    if (!seen.insert(key).second) continue;
    push_marker(ctx, marker, p.x, p.y);
  }
}

// Sets only the fill; shape, radius and line keep the defaults of MarkerData.
void draw_markers(Ctx& ctx, const std::vector<RunPoint>& run, Rgba colour) {
  MarkerData kind_marker;
  kind_marker.fill = colour;
  draw_markers(ctx, run, kind_marker);
}

void point_label(Ctx& ctx, std::string text, cellwright_model::features::LabelPlace place, float x,
                 float y, float gap) {
  using P = cellwright_model::features::LabelPlace;
  // The alignment is opposite to the side, so that the text grows away from the point: a label on
  // the left ends at x - gap. Any place not listed goes above.
  switch (place) {
    case P::Center:
      return ctx.text(std::move(text), kText, 1, 1, x, y, 9);
    case P::Left:
      return ctx.text(std::move(text), kText, 2, 1, x - gap, y, 9);
    case P::Right:
      return ctx.text(std::move(text), kText, 0, 1, x + gap, y, 9);
    case P::Below:
      return ctx.text(std::move(text), kText, 1, 0, x, y + gap, 9);
    default:
      return ctx.text(std::move(text), kText, 1, 2, x, y - gap, 9);
  }
}

void draw_series_markers(Ctx& ctx, const std::vector<RunPoint>& run, const SeriesData& series) {
  // A marker of the series' own wins, and one of shape None therefore draws nothing; the default
  // marker is only for series without one.
  if (series.marker)
    draw_markers(ctx, run, *series.marker);
  else
    draw_markers(ctx, run, series.color);
}

namespace {

// The drawing area from 0 to W and 0 to H. Neither may be negative, as std::clamp needs its bounds
// in order.
struct Bounds {
  float W, H;
  float cx(float x) const { return std::clamp(x, 0.0f, W); }
  float cy(float y) const { return std::clamp(y, 0.0f, H); }
  Point clamp(Point p) const { return {cx(p.x), cy(p.y)}; }
  // The radius that keeps the whole circle round a clamped centre inside the box.
  float radius(float r, float x, float y) const { return std::min({r, x, W - x, y, H - y}); }
};

// A bad width costs the shape its outline only; the shape itself stays.
void keep_stroke(std::optional<Stroke>& s) {
  if (!s) return;
  if (!finite(s->width) || s->width <= 0) {
    s.reset();
    return;
  }
  s->width = std::min(s->width, 50.0f);
}

bool points_finite(const std::vector<Point>& pts) {
  return std::all_of(pts.begin(), pts.end(), [](Point p) { return finite(p.x) && finite(p.y); });
}

// Each variant's rule; false drops the primitive.
bool tidy(Prim::Rect& r, const Bounds& b) {
  if (!finite(r.x) || !finite(r.y) || !finite(r.w) || !finite(r.h)) return false;
  // Sorting the edges first turns a negative size into a normal one: x = 10 with w = -4 covers 6
  // to 10. A rectangle wholly outside then collapses onto a border and is dropped below.
  const float l = b.cx(std::min(r.x, r.x + r.w)), rt = b.cx(std::max(r.x, r.x + r.w));
  const float t = b.cy(std::min(r.y, r.y + r.h)), bt = b.cy(std::max(r.y, r.y + r.h));
  if (rt - l <= 0 || bt - t <= 0) return false;
  r.x = l;
  r.y = t;
  r.w = rt - l;
  r.h = bt - t;
  // Uses the cropped size, so it has to follow the assignments above.
  r.radius = finite(r.radius) ? std::clamp(r.radius, 0.0f, std::min(r.w, r.h) / 2) : 0;
  keep_stroke(r.stroke);
  return true;
}

bool tidy(Prim::Line& l, const Bounds& b) {
  if (l.points.size() < 2 || !points_finite(l.points) || !finite(l.width)) return false;
  // Points outside move to the border one by one; none is added or removed.
  for (Point& p : l.points) p = b.clamp(p);
  // A zero or negative width is raised to 0.1 here, whereas an outline with such a width is
  // removed.
  l.width = std::clamp(l.width, 0.1f, 50.0f);
  return true;
}

bool tidy(Prim::Polygon& p, const Bounds& b) {
  if (p.points.size() < 3 || !points_finite(p.points)) return false;
  for (Point& q : p.points) q = b.clamp(q);
  keep_stroke(p.stroke);
  return true;
}

bool tidy(Prim::Arc& a, const Bounds& b) {
  for (float v : {a.cx, a.cy, a.r_outer, a.r_inner, a.start, a.end})
    if (!finite(v)) return false;
  a.cx = b.cx(a.cx);
  a.cy = b.cy(a.cy);
  // The centre must be clamped first, because the radius is measured from it. With W = 100, a
  // centre at x = 95 cuts a radius of 10 to 5; a centre on the border leaves 0 and the arc is
  // dropped.
  a.r_outer = b.radius(a.r_outer, a.cx, a.cy);
  if (a.r_outer <= 0) return false;
  // Comes after the check on the outer radius, which guarantees a valid upper bound for the clamp.
  a.r_inner = std::clamp(a.r_inner, 0.0f, a.r_outer);
  keep_stroke(a.stroke);
  return true;
}

bool tidy(Prim::Circle& c, const Bounds& b) {
  if (!finite(c.cx) || !finite(c.cy) || !finite(c.r)) return false;
  c.cx = b.cx(c.cx);
  c.cy = b.cy(c.cy);
  // A marker close to the border shrinks instead of being cropped, and one whose centre lies on or
  // past it disappears.
  c.r = b.radius(c.r, c.cx, c.cy);
  if (c.r <= 0) return false;
  keep_stroke(c.stroke);
  return true;
}

bool tidy(Prim::Text& t, const Bounds& b) {
  if (t.text.empty() || !finite(t.x) || !finite(t.y) || !finite(t.size) || !finite(t.rotation))
    return false;
  // Only the anchor is held inside; the text's extent is not measured here.
  t.x = b.cx(t.x);
  t.y = b.cy(t.y);
  t.size = std::clamp(t.size, 1.0f, 200.0f);
  return true;
}

}  // namespace

// Passes each primitive to the tidy overload for its type, which corrects it in place or rejects
// it. The survivors keep their order, so what was pushed later still comes later.
std::vector<Prim> finalize(std::vector<Prim> prims, float W, float H) {
  const Bounds b{W, H};
  std::vector<Prim> out;
  out.reserve(prims.size());
  for (Prim& p : prims) {
    if (std::visit([&](auto& q) { return tidy(q, b); }, p.v)) out.push_back(std::move(p));
  }
  return out;
}

}  // namespace cellwright_chart::render
