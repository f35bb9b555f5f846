/*
 * Computes where axis labels and legend markers sit, and builds scene elements for turned category
 * labels and for markers. Text sizes come from recorded measurements where they exist and from
 * font ratios otherwise. The arithmetic is in pixels with y growing downwards, and the builders
 * multiply by 0.75 when they fill in an element.
 */
#include "plv_pptx_engine/details/label_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "element_ids.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/side_stacks.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/details/measure.h"
#include "plv_pptx_engine/js_math/js_math.h"
#include "plv_pptx_engine/paint/markers.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_engine/text/metrics.h"

namespace plv_pptx_engine::details {

using plv_json::Value;
using plv_pptx_scene::Element;

// Works upwards from the anchor, subtracting the gap, 0.15 of the font size, the lines beyond the
// first, the offset and the ascent. With anchor 200, gap 10, font 10, two lines, no offset and an
// ascent ratio of 0.9, the top is 200 - 10 - 1.5 - 12 - 0 - 9 = 167.5.
AboveTop above_top(const Value& style, std::size_t lines, std::string_view family, double anchor_y,
                   double offset, double font_px) {
  double line_height = 1.2;
  if (style.is_object()) {
    auto it = style.find("lineHeight");
    if (it != style.end() && it->is_number()) {
      const double v = it->get<double>();
      // A line height of 0 is treated as not set, which keeps the extra lines from collapsing onto
      // one another.
      if (v != 0) line_height = v;
    }
  }
  const double gap = bar::axis_label_gap(style, nullptr);
  AboveTop r;
  // The count is unsigned, so zero lines are handled apart; subtracting 1 would wrap to a huge
  // number.
  r.extra_lines = lines == 0 ? 0 : lines - 1;
  r.extra_height = font_px * line_height * static_cast<double>(r.extra_lines);
  r.ascent = font_px * ascent_ratio(family);
  r.top = anchor_y - gap - 0.15 * font_px - r.extra_height - offset - r.ascent;
  return r;
}

// The order of `renderers` is the order of preference: the first one with a record for this text
// decides. An empty result leaves the fallback to the caller.
std::optional<double> measured_box_y(const bar::Measured& recorded,
                                     const std::vector<std::string_view>& renderers,
                                     std::string_view text) {
  for (std::string_view renderer : renderers) {
    auto it =
        recorded.label_offsets.find(std::pair<std::string_view, std::string_view>(renderer, text));
    if (it != recorded.label_offsets.end()) return it->second;
  }
  return std::nullopt;
}

Element rotated_category_label(const bar::Inputs& ctx, const Value& labels, std::size_t index,
                               std::string_view text, std::string_view family, double ax, double ay,
                               double offset, double angle_deg, double font_px) {
  const double w = bar::text_width_by_source(ctx.metrics, ctx.measurer, text, family, font_px);
  // Without a recorded height the box is 1.07 font sizes high, rounded to whole pixels: 12 px
  // gives 13.
  const auto recorded_h = ctx.measured.bbox(text, font_px);
  const double h = recorded_h ? *recorded_h : std::round(font_px * 1.07);
  // Distance from the anchor to the near edge of the text box, measured across the text direction.
  const double b = offset + font_px * (0.71 - ascent_ratio(family));

  const double theta = angle_deg * std::numbers::pi / 180;
  // (ux, uy) runs along the text and (nx, ny) across it. The box ends at the anchor and reaches
  // back by w, so at 0 degrees it spans ax - w to ax and ay + b to ay + b + h. At -90 degrees it
  // spans ax + b to ax + b + h and ay to ay + w.
  const double ux = js_math::cos(theta);
  const double uy = js_math::sin(theta);
  const double nx = -uy;
  const double ny = ux;
  const double xs[4] = {ax - w * ux + b * nx, ax + b * nx, ax - w * ux + (b + h) * nx,
                        ax + (b + h) * nx};
  const double ys[4] = {ay - w * uy + b * ny, ay + b * ny, ay - w * uy + (b + h) * ny,
                        ay + (b + h) * ny};
  const double x0 = *std::min_element(xs, xs + 4);
  const double x1 = *std::max_element(xs, xs + 4);
  const double y0 = *std::min_element(ys, ys + 4);
  const double y1 = *std::max_element(ys, ys + 4);

  Element e;
  e.id = id_of("axisLabel-bottom-", index);
  e.kind = plv_pptx_scene::ElementKind::TickLabel;
  e.side = plv_pptx_scene::Side::Bottom;
  e.key = std::string(text);
  e.visible = true;
  // The upright box around the four turned corners; the size before turning is kept in `unturned`
  // beside the rotation.
  e.bounds = {x0 * 0.75, y0 * 0.75, (x1 - x0) * 0.75, (y1 - y0) * 0.75};
  plv_pptx_scene::Text t =
      paint::tick_label_text(std::string(text), labels, false, index, text, "right");
  t.rotation = angle_deg;
  t.unturned = std::pair<double, double>(w * 0.75, h * 0.75);
  e.text = std::move(t);
  return e;
}

// Gives no element when the series has no colour or no marker style.
std::optional<Element> legend_marker(const Value& document, std::string_view kind,
                                     std::size_t series, std::optional<std::string_view> colour,
                                     double cx, double cy, double size) {
  if (!colour) return std::nullopt;
  const auto m = paint::series_marker_style(document, kind, series, *colour);
  if (!m) return std::nullopt;
  // Scales a quarter of the size by radius / 3, caps it at 0.45 of the size and keeps it at 2 or
  // more. Size 16 with radius 3 gives 4, and radius 6 gives 8, capped to 7.2. The outer floor
  // beats the cap: size 4 gives 2, not 1.8.
  const double x =
      std::max(std::min(std::max(0.25 * size, 2.0) * (m->radius / 3), 0.45 * size), 2.0);
  // Half the side of the bounds. The shape factor changes this box only, while the outline below
  // is built from the unscaled x.
  const double w = x * paint::shape_size_factor(m->shape);

  Element e;
  e.id = id_of("legendMarker-", series);
  e.kind = plv_pptx_scene::ElementKind::LegendItem;
  e.series = static_cast<std::uint32_t>(series);
  // Shown only once the scene entry restyles the seed scene.
  e.visible = false;
  e.bounds = {(cx - w) * 0.75, (cy - w) * 0.75, 2 * w * 0.75, 2 * w * 0.75};
  e.fill = paint::paint(m->fill);
  e.stroke = paint::paint(m->stroke);
  // The stroke is the square root of the marker's width, at least 0.75 px, so a width of 4 gives 2
  // px or 1.5 pt. A negative width is raised to 0 first, as its root would be NaN.
  e.stroke_width_pt = std::max(std::sqrt(std::max(m->stroke_width, 0.0)), 0.75) * 0.75;
  if (!paint::marker_outline(e, m->shape, cx, cy, x)) return e;
  // A cross is drawn by its stroke alone. This is reached only when an outline was made; otherwise
  // the element is returned with its fill.
  if (m->shape == "cross") e.fill.reset();
  return e;
}

}  // namespace plv_pptx_engine::details
