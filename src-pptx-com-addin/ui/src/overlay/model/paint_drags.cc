// The painter's layers of a running drag: where a dragged legend may dock,
// the tick anchors of an interval drag, a dragged label's automatic place,
// the places a dragged annotation grip may take, the drag's ghost, the band
// of a dragged gap and the live body of a dragged shaded region.
#include "paint_pass.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/shaded_regions/geometry.h"
#include "plv_pptx_ui/overlay/model/state.h"
#include "plv_pptx_ui/overlay/region.h"
#include "plv_pptx_ui/overlay/spacing.h"

namespace plv_pptx_ui::overlay_model::painter {

namespace {

namespace oh = overlay_handles;
namespace sr = plv_pptx_engine::shaded_regions;

constexpr Rgba kDockBlue = rgb(66, 133, 244);

// A chart-pixel rectangle of the open chart in overlay pixels.
paint::Box chart_px(const Pass& p, double x, double y, double w, double h) {
  // Chart pixels are 0.75 slide units each, counted from the chart's corner: with c.x = 100, pixel
  // 40 lies at 130 on the slide.
  const Chart& c = p.view.chart;
  return p.view.rect(Frame{c.x + 0.75 * x, c.y + 0.75 * y, 0.75 * w, 0.75 * h});
}

paint::Point chart_point(const Pass& p, double x, double y) {
  const Chart& c = p.view.chart;
  return p.px(c.x + 0.75 * x, c.y + 0.75 * y);
}

void circle(Pass& p, paint::Point c, float r, Rgba fill, Rgba stroke, float width) {
  p.out.push_back(paint::Circle{c.first, c.second, r, fill, stroke, width});
  // The bounds are widened by the outline as well as the radius, so that the whole ring lies
  // within them.
  p.bounds.grow(paint::Box{c.first - r, c.second - r, c.first + r, c.second + r}, width + 1);
}

// These points are already in slide units, so they skip the 0.75 scaling that chart_point()
// applies.
paint::Figure figure_px(const Pass& p, const std::vector<overlay_geom::Point>& points) {
  paint::Figure f;
  for (const auto& q : points) f.push_back(p.px(q.x, q.y));
  return f;
}

}  // namespace

// Empty for text that css_colour() cannot turn into the seven characters of #rrggbb, so callers
// bring their own fallback. "#F57C00" gives 245, 124, 0.
std::optional<Rgba> css_rgb(std::string_view text, float alpha) {
  const auto hex = plv_pptx_engine::paint::css_colour(text);
  if (!hex || hex->size() != 7) return std::nullopt;
  const unsigned long v = std::strtoul(hex->c_str() + 1, nullptr, 16);
  return rgb(static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
             static_cast<int>(v & 0xff), alpha);
}

// Draws from back to front: a veil over the chart, the zones, then the guides of the zone the
// legend is over.
void dock_targets(const OverlayState& st, Pass& p) {
  if (!st.drag || !st.drag->active) return;
  const auto* d = std::get_if<oh::active::Dock>(&st.drag->active->drag);
  // The zones show once the legend has left its place.
  if (!d || !d->drag.moved) return;
  const float k = p.k();
  if (const auto box = chart_box(p.view)) {
    const paint::Box r = p.view.rect(*box);
    // The white veil at 70 percent fades the chart; it has to go in before the zones or it would
    // fade them too.
    p.out.push_back(paint::RoundRect{r, 0, Rgba{1, 1, 1, 0.7f}, std::nullopt});
    p.bounds.grow(r, 1);
  }
  for (const auto& zone : d->setup.zones) {
    const auto& z = zone.hover;
    const paint::Box r = chart_px(p, z.x, z.y, z.w, z.h);
    // The zone the legend would dock into is filled more strongly, 0.3 against 0.12, while the
    // outline is the same for all.
    const bool under = d->drag.current.slot == zone.index;
    p.out.push_back(paint::RoundRect{r, static_cast<float>(7.5 * p.view.scale_x),
                                     alpha(kDockBlue, under ? 0.3f : 0.12f),
                                     std::pair{alpha(kDockBlue, 0.5f), 2 * k}});
    p.bounds.grow(r, 2);
  }
  if (!d->over || d->over->guides.empty()) return;
  const auto dashes = guide_paint(d->over->guides, p.view, k);
  if (dashes.empty()) return;
  std::vector<paint::Box> boxes;
  for (const auto& dash : dashes) {
    const paint::Box b{dash[0], dash[1], dash[2], dash[3]};
    boxes.push_back(b);
    // The boxes go out as one item, so the bounds have to be grown here, dash by dash.
    p.bounds.grow(b, 2 * p.s);
  }
  p.out.push_back(paint::Boxes{std::move(boxes), kGuidePink, std::nullopt});
}

// A drag is of one kind at a time, so at most one of the three branches draws.
void drag_marks(const OverlayState& st, Pass& p) {
  if (!st.drag || !st.drag->active) return;
  const oh::Active& a = *st.drag->active;
  const float k = p.k();
  if (const auto* t = std::get_if<oh::active::TickInterval>(&a.drag)) {
    for (const auto& m : t->drag.anchors()) {
      const Rgba colour = css_rgb(m.colour, 1).value_or(rgb(245, 124, 0));
      // Half the line's width, at least half a pixel. An upright or level line has no extent
      // across itself, and this margin is what turns it into a visible box.
      const float half = std::max(0.5f * static_cast<float>(m.width) * k, 0.5f);
      const paint::Point a0 = chart_point(p, m.x1, m.y1), a1 = chart_point(p, m.x2, m.y2);
      // Taking the minimum and maximum of both ends makes the box valid whichever way the line was
      // drawn.
      const paint::Box r{std::min(a0.first, a1.first) - half, std::min(a0.second, a1.second) - half,
                         std::max(a0.first, a1.first) + half,
                         std::max(a0.second, a1.second) + half};
      p.out.push_back(paint::RoundRect{r, 0, colour, std::nullopt});
      p.bounds.grow(r, 1);
    }
  } else if (const auto* l = std::get_if<oh::active::Label>(&a.drag)) {
    // The label's automatic place: it snaps back there when it comes close.
    const bool snapped = l->drag.snapped;
    circle(p, chart_point(p, l->drag.auto_x, l->drag.auto_y), (snapped ? 4.5f : 3.5f) * k, kWhite,
           snapped ? kBrightBlue : kBlue, 1.25f * k);
  } else if (a.is_annotation()) {
    const Chart& c = p.view.chart;
    for (const auto& t : a.candidates(c.x, c.y)) {
      // The candidate the grip now holds is filled white, the others grey, all with the same
      // radius and outline.
      circle(p, p.px(t.x, t.y), 3.75f * k, t.current ? kWhite : rgb(107, 114, 128, 0.85f), kBlue,
             k);
    }
  }
}

// Draws the shape the handle describes, as fills, lines and leaders. Only when it has none of
// these does a plain rectangle around the ghost area stand in, and with no area either that part
// is left out.
void drag_ghost(const OverlayState& st, Pass& p, const std::vector<std::string>& selected) {
  if (!st.drag || !st.drag->handle) return;
  const auto& elements = st.drag->preview_elements;
  const auto area = oh::ghost_area(*st.drag->handle, elements, selected);
  const oh::GhostLook look = oh::ghost_look(*st.drag->handle, elements, selected);
  const float k = p.k();
  const bool annotation =
      std::holds_alternative<oh::handle::AnnotationGrip>(st.drag->handle->value);
  if (look.lines.empty() && look.fills.empty() && look.leaders.empty()) {
    if (area) {
      const paint::Box r = p.view.rect(Frame{area->x, area->y, area->w, area->h});
      p.out.push_back(
          paint::RoundRect{r, 0, annotation ? std::nullopt : std::optional(alpha(kBlue, 0.08f)),
                           std::pair{kBlue, 1.5f * k}});
      p.bounds.grow(r, 1.5 * p.s);
    }
  } else {
    for (const auto& fill : look.fills) {
      paint::Polygon shape{figure_px(p, fill), kBlue, 1.5f * k, alpha(kBlue, 0.18f)};
      // Measured before the shape is moved into the output, as it may be empty afterwards.
      if (const auto b = reach(shape)) p.bounds.grow(*b, 1);
      p.out.push_back(std::move(shape));
    }
    std::vector<paint::Figure> lines;
    for (const auto& line : look.lines) lines.push_back(figure_px(p, line));
    // Leaders share the style of the lines, so both go out in a single stroke.
    for (const auto& leader : look.leaders) lines.push_back(figure_px(p, leader));
    if (!lines.empty()) {
      paint::Stroke stroke{std::move(lines), false, kBlue, 1.5f * k, std::nullopt};
      if (const auto b = reach(stroke)) p.bounds.grow(*b, 1);
      p.out.push_back(std::move(stroke));
    }
  }
  if (look.box) {
    const paint::Box r = p.view.rect(Frame{look.box->x, look.box->y, look.box->w, look.box->h});
    p.out.push_back(paint::RoundRect{r, 0, std::nullopt, std::pair{kBlue, 1.5f * k}});
    p.bounds.grow(r, 1.5 * p.s);
  }
}

void spacing_band(const OverlayState& st, Pass& p) {
  if (!st.drag || !st.drag->active) return;
  const auto* s = std::get_if<oh::active::Spacing>(&st.drag->active->drag);
  if (!s) return;
  const auto& setups = p.view.chart.spacing;
  const auto setup =
      std::find_if(setups.begin(), setups.end(), [&](const auto& e) { return e.id == s->drag.id; });
  // The chart may have been laid out without this gap since the drag began; then there is no band
  // to draw.
  if (setup == setups.end()) return;
  // The band follows the gap: it grows away from the chart's edge.
  auto band = setup->band(s->drag.which);
  // How far the gap has grown since the drag began, in chart pixels; negative when it shrinks.
  const double change = s->drag.px - s->drag.start_px;
  if (setup->side == "top") {
    band.h += change;
  } else if (setup->side == "bottom") {
    // The outer edge stays put: y = 300 and h = 20 with a change of 5 become y = 295 and h = 25,
    // still ending at 320. Top and left bands start at their outer edge, so only their size
    // changes.
    band.y -= change, band.h += change;
  } else if (setup->side == "left") {
    band.w += change;
  } else {
    band.x -= change, band.w += change;
  }
  // Written as a negated test so that NaN is turned away along with zero and negative sizes.
  if (!(band.w > 0) || !(band.h > 0)) return;
  const float k = p.k();
  const paint::Box r = chart_px(p, band.x, band.y, band.w, band.h);
  p.out.push_back(paint::RoundRect{r, 0, alpha(kBlue, 0.08f), std::nullopt});
  // Hatched in overlay pixels after the conversion, so the line spacing does not depend on the
  // slide's zoom alone.
  auto hatch = overlay_spacing::hatch_lines({r.x0, r.y0, r.x1, r.y1}, 5 * k);
  if (!hatch.empty())
    p.out.push_back(
        paint::Stroke{std::move(hatch), false, alpha(kBlue, 0.35f), 1.5f * k, std::nullopt});
  p.bounds.grow(r, 1.5 * p.s);
}

// True means a region drag is running, even if its geometry yields nothing to draw; false means
// there is no such drag. Fill, grips and outline are pushed in that order, so the outline lies on
// top.
bool region_body(const OverlayState& st, Pass& p) {
  if (!st.drag || !st.drag->active) return false;
  const auto* r = std::get_if<oh::active::Region>(&st.drag->active->drag);
  if (!r) return false;
  const auto& region = r->drag.current;
  const auto g = sr::RegionAxes::geometry(r->drag.axes, region);
  if (!g) return true;
  const float k = p.k();
  float opacity = region.fill ? static_cast<float>(std::max(region.fill->opacity, 0.0)) : 0.15f;
  // std::max passes a NaN first argument through, so NaN and infinity are caught here and become
  // fully transparent.
  if (!std::isfinite(opacity)) opacity = 0;
  // An unreadable colour falls back to 127, 127, 127, the same grey as the #7F7F7F used when the
  // region has no fill, and keeps the opacity worked out above.
  const Rgba fill = css_rgb(region.fill ? region.fill->color : std::string("#7F7F7F"), opacity)
                        .value_or(rgb(127, 127, 127, opacity));
  const paint::Box body = chart_px(p, g->x0, g->y0, g->x1 - g->x0, g->y1 - g->y0);
  p.out.push_back(paint::RoundRect{body, 0, fill, std::nullopt});
  for (const auto& e : overlay_region::edges(r->drag.axes, region)) {
    const auto& q = e.grip;
    const paint::Box grip = chart_px(p, q[0], q[1], q[2] - q[0], q[3] - q[1]);
    p.out.push_back(paint::RoundRect{grip, 2 * k, kWhite, std::pair{kBlue, 1.5f * k}});
    p.bounds.grow(grip, 1.5 * p.s);
  }
  p.out.push_back(paint::RoundRect{body, 0, std::nullopt, std::pair{kBlue, 1.5f * k}});
  p.bounds.grow(body, 1.5 * p.s);
  return true;
}

}  // namespace plv_pptx_ui::overlay_model::painter
