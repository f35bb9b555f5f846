/*
 * Places the draggable bands beside a chart element and turns a drag or step on one into spacing
 * values in em. place combines the band, its trimming around the element and the pill position,
 * and hatch_lines supplies diagonal strokes for filling a rectangle. A SpacingDrag keeps its
 * current gap both as pixels and as an optional em value, where no value means the default.
 * on_move and step feed that state mostly through settle, and writes compares it with the values
 * read at the start.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "plv_pptx_engine/chart/scene_paths.h"
#include "plv_pptx_ui/overlay/spacing.h"

namespace plv_pptx_ui::overlay_spacing {
namespace {

using plv_json::Value;

// Caps at the maximum before rounding to two decimals; adding 0.0 turns a negative zero into zero.
double hundredths(double v) { return std::round(std::min(v, kMaxEm) * 100) / 100 + 0.0; }

// Pixels per em: a size of 12 gives 16, the same as having no size.
double em_of(std::optional<double> size) { return size ? *size * 4 / 3 : 16; }

// A stored gap: a number that is not negative (-0 is 0) and finite, as the
// writer keeps it.
std::optional<double> stored(const Value& document, std::string_view id, std::string_view field) {
  const Value* v = plv_pptx_engine::chart::get_path(document, owner(id) + ".spacing." + std::string(field));
  if (!v || !v->is_number()) return std::nullopt;
  const double x = plv_json::as_double(*v);
  if (!std::isfinite(x) || x < 0) return std::nullopt;
  return hundredths(x);
}

bool top_or_left(std::string_view side) { return side == "top" || side == "left"; }

}  // namespace

// The offset counts inwards from the chart's outer edge on the given side. An axis title's band
// runs along the plot's width only, where other top and bottom bands take the full width.
Rect SpacingSetup::band(std::string_view which) const {
  const bool edge = which == "edge";
  const double o = edge ? edge_offset : inner_offset;
  const double t = edge ? edge_thickness : inner_thickness;
  const bool axis_title = id.starts_with("axisTitle:");
  const double x0 = axis_title ? plot_left : 0, x1 = axis_title ? plot_right : width;
  if (side == "top") return {x0, o, x1 - x0, t};
  if (side == "bottom") return {x0, height - o - t, x1 - x0, t};
  if (side == "left") return {o, plot_top, t, plot_bottom - plot_top};
  return {width - o - t, plot_top, t, plot_bottom - plot_top};
}

// Keeps the part of the band on one side of the element's box, so the handle does not cover the
// element. For an inner band at the top from 0 to 40 and a box from 10 to 30, what remains is 30
// to 40; the edge band would keep 0 to 10.
Rect trim_band(std::string_view side, bool is_inner, const Rect& band, const Rect& box) {
  const bool across_x = side == "left" || side == "right";
  const double lo = across_x ? band.x : band.y;
  const double hi = lo + (across_x ? band.w : band.h);
  const double a = across_x ? box.x : box.y;
  const double b = a + (across_x ? box.w : box.h);
  // Limiting the box's edges to the band keeps the result within it; a box that hides the wanted
  // part leaves a size of 0.
  auto clamp = [&](double v) { return std::clamp(v, lo, std::max(lo, hi)); };
  const bool beyond = is_inner == top_or_left(side);  // the kept part lies past the element's far side
  const double from = beyond ? clamp(b) : lo;
  const double to = beyond ? hi : clamp(a);
  Rect out = band;
  if (across_x) {
    out.x = from, out.w = to - from;
  } else {
    out.y = from, out.h = to - from;
  }
  return out;
}

// Centres the pill on the band's boundary line, beside the element's box. On the left and right it
// normally goes above the box, and on the top and bottom to the right of it.
std::pair<double, double> pill_centre_at(std::string_view side, const Rect& band, const Rect& box, double W, double H,
                                         double unit) {
  const double hw = 14 * unit, hh = 9 * unit;
  if (side == "left" || side == "right") {
    const double x =
        std::clamp(side == "left" ? band.x + band.w : band.x, 3.0, std::max(3.0, W - 3));
    const double below = std::clamp(box.y + box.h + hw, hh, std::max(hh, H - hh));
    const double above = box.y - hw;
    // Below is chosen only when above would leave the surface and below, after clamping, still
    // clears the box. With unit 1, a box from 5 to 25 and ample height, above is -9, so the pill
    // goes to 39.
    const double y = below >= box.y + box.h + hh && above < hh ? below : above;
    return {x, y};
  }
  const double y = std::clamp(side == "top" ? band.y + band.h : band.y, 3.0, std::max(3.0, H - 3));
  const double left = std::clamp(box.x - hw, hh, std::max(hh, W - hh));
  const double right = box.x + box.w + hw;
  const double x = left <= box.x - hh && right > W - hh ? left : right;
  return {x, y};
}

std::pair<Rect, std::pair<double, double>> place(const SpacingSetup& setup, std::string_view which, const Rect& box,
                                                 std::pair<double, double> origin, double unit) {
  const Rect band = setup.band(which);
  // The box arrives in outer coordinates, so it is taken back to the setup's units and grown by
  // 0.75 on each side. The results are scaled out again at the end.
  const Rect grown{(box.x - origin.first) / 0.75 - 0.75, (box.y - origin.second) / 0.75 - 0.75,
                   box.w / 0.75 + 1.5, box.h / 0.75 + 1.5};
  const auto pill = pill_centre_at(setup.side, band, grown, setup.width, setup.height, unit);
  const Rect trimmed = trim_band(setup.side, which == "inner", band, grown);
  const Rect handle{origin.first + trimmed.x * 0.75, origin.second + trimmed.y * 0.75,
                    trimmed.w * 0.75, trimmed.h * 0.75};
  return {handle, {origin.first + pill.first * 0.75, origin.second + pill.second * 0.75}};
}

// Each stroke lies on a line x + y = k, cut to the rectangle. Within 0 to 10 both ways, k = 12
// runs from (2, 10) to (10, 2).
std::vector<std::vector<std::pair<float, float>>> hatch_lines(std::array<float, 4> r, float spacing) {
  std::vector<std::vector<std::pair<float, float>>> out;
  // Neighbouring values of k must differ by the spacing times the square root of 2 for the lines
  // to lie one spacing apart.
  const float step = spacing * 1.4142135f;
  const auto [x0, y0, x1, y1] = r;
  if (!(step > 0) || !(x1 > x0) || !(y1 > y0) || !std::isfinite(step)) return out;
  // A bounded count keeps a huge rectangle or a tiny spacing finite.
  const double count = (static_cast<double>(x1) + y1 - (x0 + y0)) / step;
  if (!(count < 1e6)) return out;
  // Starting from a multiple of the step, not from the corner, makes the hatching of neighbouring
  // rectangles line up.
  for (float k = step * std::floor((x0 + y0) / step); k <= x1 + y1; k += step) {
    const float xa = std::max(x0, k - y1), xb = std::min(x1, k - y0);
    if (xb > xa) out.push_back({{xa, k - xa}, {xb, k - xb}});
  }
  return out;
}

SpacingDrag::SpacingDrag(const SpacingSetup& s, std::string_view w, const Value& document, double x, double y)
    : id(s.id), which(w), press_x(x), press_y(y) {
  const bool edge = which == "edge";
  link = edge ? s.edge_link : s.inner_link;
  start_px = px = edge ? s.edge_thickness : s.inner_thickness;
  default_px = edge ? s.edge_default : s.inner_default;
  // The limit is never below the starting thickness, so a lack of room does not shrink a gap by
  // itself.
  max_px = start_px + std::max(s.room - 50, 0.0);
  // At the top and left a growing coordinate widens the gap; on the other sides it narrows it.
  sign = top_or_left(s.side) ? 1 : -1;
  vertical = s.side == "top" || s.side == "bottom";
  // A linked band stands for two stored gaps, the inner element's edge and the outer element's
  // inner one, so both starting values are needed by writes.
  if (link) {
    font_size = link->inner_font_size;
    start_value = stored(document, link->inner_id, "edge");
    outer_start = stored(document, link->outer_id, "inner");
  } else {
    font_size = s.font_size;
    start_value = stored(document, id, edge ? "edge" : "inner");
  }
  value = start_value;
}

double SpacingDrag::em() const { return em_of(font_size); }

// Takes a gap in em with its pixel size, holds it at the limit, and tells whether anything
// changed. Rounding down keeps the held value within the room: a limit of 37 at 16 px per em gives
// 2.31 em, or 36.96 px.
bool SpacingDrag::settle(std::optional<double> next, double pixels) {
  if (next && pixels > max_px + 0.01) {
    // Never past 6 em, also when a default beyond the room asks for the hold.
    next = std::min(std::floor(std::max(max_px, 0.0) / em() * 100) / 100, kMaxEm);
    pixels = em() * *next;
    at_max = true;
  } else {
    at_max = false;
  }
  moved = true;
  const bool changed = next.has_value() != value.has_value() || (next && *next != *value) || std::abs(pixels - px) > 1e-9;
  value = next;
  if (changed) px = pixels;
  return changed;
}

// Measures from the press point, so repeated calls do not add up rounding. Unless free is set, the
// default attracts first and quarters of an em second.
bool SpacingDrag::on_move(double x, double y) {
  const double e = em();
  const double p = std::max(sign * (vertical ? y - press_y : x - press_x) + start_px, 0.0);
  double v = std::clamp(p / e, 0.0, kMaxEm);
  if (std::isnan(v)) return false;
  if (!free) {
    // Four pixels, expressed in em.
    const double tolerance = 4 / e;
    if (std::abs(v - default_px / e) <= tolerance) {
      if (default_px <= max_px + 0.01) {
        moved = true;
        const bool changed = value.has_value() || std::abs(default_px - px) > 1e-9;
        // Reaching the default clears the value instead of storing the equal number, so the gap
        // goes back to having none of its own.
        value.reset();
        at_max = false;
        if (changed) px = default_px;
        return changed;
      }
      // A default beyond the room: held at the maximum instead.
      return settle(0.0, std::numeric_limits<double>::infinity());
    } else {
      // At 16 px per em the tolerance is 0.25, so 21 px, or 1.3125 em, goes to 1.25. Only above 32
      // px per em can a value fall between two quarters.
      const double quarter = std::round(v * 4) / 4;
      if (std::abs(v - quarter) <= tolerance) v = quarter;
    }
  }
  const double r = hundredths(v);
  return settle(r, e * r);
}

// Moves to the next quarter in the given direction, not by a fixed amount: from 1.3 em one step up
// gives 1.5 and one down gives 1.25. The small allowance stops a gap already on a quarter from
// being taken for one just beside it.
bool SpacingDrag::step(int steps) {
  const double e = em();
  const double q = px / e * 4;
  const double base = steps > 0 ? std::floor(q + 1e-6) : std::ceil(q - 1e-6);
  const double v = hundredths(std::max((base + steps) * 0.25, 0.0));
  return settle(v, e * v);
}

std::string SpacingDrag::readout() const {
  const double shown = std::round(px * 10) / 10 + 0.0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.10g", shown);
  return std::string(buffer) + " px" + (at_max ? " \u00b7 max" : "");
}

// Returns only what differs from the starting values, and nothing if the gap was never moved. An
// empty Value marks a gap that goes back to its default.
Writes SpacingDrag::writes() const {
  Writes out;
  if (!moved) return out;
  auto path = [](std::string_view element, std::string_view field) {
    return owner(element) + ".spacing." + std::string(field);
  };
  if (!link) {
    const bool changed = value.has_value() != start_value.has_value() || (value && *value != *start_value);
    if (changed) out.emplace_back(path(id, which == "edge" ? "edge" : "inner"), value ? Value(*value) : Value());
    return out;
  }
  if (!value) {
    if (start_value) out.emplace_back(path(link->inner_id, "edge"), Value());
    if (outer_start) out.emplace_back(path(link->outer_id, "inner"), Value());
    return out;
  }
  const double co = em_of(link->outer_font_size), ci = em_of(link->inner_font_size);
  // The visible gap is split between the two elements. With 16 px per em for both and an outer
  // share of 8 px, a gap of 24 leaves the outer alone and gives the inner edge 1 em. A gap of 4
  // sets the inner edge to 0 and the outer to 0.25 em.
  const double shared = std::max(*value * ci, 0.0);
  const double outer_px = outer_start ? *outer_start * co : link->outer_inner_default;
  double inner_edge = 0;
  std::optional<double> outer_inner;
  if (shared >= outer_px) {
    inner_edge = hundredths((shared - outer_px) / ci);
  } else {
    outer_inner = hundredths(shared / co);
  }
  // An inner edge of 0 is still written when none was stored, because having no value would mean
  // the default.
  if (!(start_value && *start_value == inner_edge)) out.emplace_back(path(link->inner_id, "edge"), Value(inner_edge));
  if (outer_inner && !(outer_start && *outer_start == *outer_inner)) {
    out.emplace_back(path(link->outer_id, "inner"), Value(*outer_inner));
  }
  return out;
}

}  // namespace plv_pptx_ui::overlay_spacing
