// The small controls the overlay puts on the open chart besides handles: the
// eye that shows a hidden value axis, the orientation arrow, the chip over
// selected series labels and the grips of the inner plot area.
#include <cmath>

#include "plv_pptx_ui/overlay/inner_plot.h"
#include "plv_pptx_ui/overlay/model/state.h"
#include "plv_pptx_ui/overlay/shadow_axis.h"
#include "toggles_internal.h"

namespace plv_pptx_ui::overlay_model {

using overlay_geom::Selection;

namespace {

// The pointer leads into the view's own list and is valid only as long as that list is unchanged.
const overlay_geom::Placed* frame_of(const View& v) {
  for (const auto& p : v.chart.placed) {
    if (p.id == "frame") return &p;
  }
  return nullptr;
}

// A missing key and a value that is not a string both give an empty view. The result points into
// the document's string, so it must not outlive the document.
std::string_view text_at(const plv_json::Value& doc, std::string_view key) {
  const plv_json::Value* v = plv_json::find(doc, key);
  if (v && v->is_string()) return v->get_ref<const std::string&>();
  return {};
}

}  // namespace

// Looks one level deep: the entries of a multiple selection that are elements give their keys, in
// order, and other kinds are skipped.
std::vector<std::string> element_keys(const Selection& selection) {
  std::vector<std::string> out;
  auto add = [&](const Selection& s) {
    if (const auto* e = std::get_if<Selection::Element>(&s.value)) out.push_back(e->key);
  };
  if (const auto* parts = std::get_if<Selection::Parts>(&selection.value)) {
    for (const auto& p : parts->entries) add(p);
  } else {
    add(selection);
  }
  return out;
}

bool turned(const View& view) { return text_at(view.chart.document, "orientation") == "horizontal"; }

// ---- Hidden value axis and its eye -------------------------------------------

const overlay_handles::ValueAxis* OverlayState::shadow_axis() const {
  // Finds the value axis that belongs to the selection, visible or not; eye_px then narrows this
  // to a hidden one. Charts of the round types listed below leave early.
  const Selection* own = own_selection();
  if (!own) return nullptr;
  const std::string_view type = text_at(view->chart.document, "chartType");
  if (type == "pie" || type == "doughnut" || type == "donut") return nullptr;
  if (!frame_of(*view) || !view->chart.paddings) return nullptr;
  const std::vector<bool> secondary(view->chart.series_on_secondary.begin(), view->chart.series_on_secondary.end());
  if (!overlay_shadow_axis::series_axis(*own, view->chart.placed, secondary)) return nullptr;
  return view->chart.axis_for(*own);
}

// Places the eye in pixels, and gives nothing during a gesture, so press and hover tests fail then
// too.
std::optional<std::pair<float, float>> OverlayState::eye_px() const {
  if (drag || resize || move_started() || !view || !view->opened) return std::nullopt;
  const auto* axis = shadow_axis();
  if (!axis || !overlay_shadow_axis::is_ghost(view->chart.placed, *axis)) return std::nullopt;
  const auto& g = axis->geometry;
  double ex = 0, ey = 0, ux = 0, uy = 0;
  // Takes the end of the axis as the starting point and the way from start to end as the
  // direction, so a reversed axis carries its eye to the other side.
  if (g.vertical()) {
    ex = g.line_x, ey = g.end_px, uy = g.end_px - g.start_px;
  } else {
    ex = g.offset_px + g.end_px, ey = g.line_y, ux = g.end_px - g.start_px;
  }
  // 22 chart pixels beyond the end where the maximum lies.
  const double len = std::max(std::hypot(ux, uy), 1e-9);
  // A vertical axis from 200 to 50 has direction -150, so the eye lies at 50 - 22 = 28. If both
  // ends coincide, the bounded length avoids a division by zero and the eye sits on the end
  // itself.
  const double cx = ex + 22 * ux / len, cy = ey + 22 * uy / len;
  // Two conversions follow each other: 0.75 takes chart pixels to slide units, 28 becoming 21 from
  // the chart's top, and the view then takes these to screen pixels.
  const double sx = view->chart.x + 0.75 * cx, sy = view->chart.y + 0.75 * cy;
  return std::pair{static_cast<float>(view->origin_x + sx * view->scale_x),
                   static_cast<float>(view->origin_y + sy * view->scale_y)};
}

// The target is a square, 8 scaled pixels to each side of the centre, borders included.
bool OverlayState::eye_at(std::int32_t x, std::int32_t y) const {
  const auto e = eye_px();
  if (!e) return false;
  const float s = static_cast<float>(display_scale());
  return std::abs(static_cast<float>(x) - e->first) <= 8 * s && std::abs(static_cast<float>(y) - e->second) <= 8 * s;
}

bool OverlayState::eye_press(std::int32_t x, std::int32_t y) {
  if (!eye_at(x, y)) return false;
  eye_pressed = true;
  capture = 1;
  return true;
}

// Counts as a click only if the press began on the eye and the pointer is still there; sliding off
// before release calls it off. The flag is cleared either way.
bool OverlayState::eye_release(std::int32_t x, std::int32_t y) {
  if (!std::exchange(eye_pressed, false)) return false;
  capture = 0;
  return eye_at(x, y);
}

void OverlayState::eye_hover_at(std::int32_t x, std::int32_t y) {
  const bool on = view && eye_at(x, y);
  // Redraws only when the state flips, not on every pointer move.
  if (on != eye_hover) {
    eye_hover = on;
    dirty = true;
  }
}

// ---- Orientation arrow -------------------------------------------------------

std::optional<orient_arrow::Geom> OverlayState::orient_geom() const {
  // The arrow hangs on the top right grip of the shown chart, so it disappears whenever corners_px
  // is empty, for instance with a part selected outside editing. Further selected charts hide it
  // as well.
  if (drag || resize || move_started() || !others.empty() || !view) return std::nullopt;
  if (!orient_arrow::supports(text_at(view->chart.document, "chartType"))) return std::nullopt;
  for (const auto& c : corners_px()) {
    if (c.key == view->chart.key && c.corner == overlay_resize::Corner::TopRight)
      return orient_arrow::Geom{c.x, c.y, display_scale(), turned(*view)};
  }
  return std::nullopt;
}

bool OverlayState::orient_at(std::int32_t x, std::int32_t y) const {
  const auto g = orient_geom();
  return g && orient_arrow::hit(*g, x, y);
}

bool OverlayState::orient_press(std::int32_t x, std::int32_t y) {
  if (!orient_at(x, y)) return false;
  orient_pressed = true;
  capture = 1;
  return true;
}

// Follows the same rule as eye_release: the press must have started on the arrow and the release
// must hit it too.
bool OverlayState::orient_release(std::int32_t x, std::int32_t y) {
  if (!std::exchange(orient_pressed, false)) return false;
  capture = 0;
  return orient_at(x, y);
}

void OverlayState::orient_hover_at(std::int32_t x, std::int32_t y) {
  const bool on = orient_at(x, y);
  if (on != orient_hover) {
    orient_hover = on;
    dirty = true;
  }
}

// ---- Series chip -------------------------------------------------------------

std::optional<series_labels::Rectangle> OverlayState::series_chip() const {
  // The chip needs the chart opened and at least one selected key that names a series; one such
  // key among several is enough.
  if (!view || !view->opened || drag) return std::nullopt;
  const Selection* own = own_selection();
  if (!own) return std::nullopt;
  bool named = false;
  for (const auto& k : element_keys(*own)) named = named || series_labels::series_of(k).has_value();
  const auto* f = frame_of(*view);
  if (!named || !f) return std::nullopt;
  return series_labels::chip_box(view->chart.document, view->chart.placed,
                                 series_labels::Rectangle{f->bounds.x, f->bounds.y, f->bounds.w, f->bounds.h});
}

bool OverlayState::series_chip_at(std::int32_t x, std::int32_t y, bool right_inclusive) const {
  const auto chip = series_chip();
  if (!chip) return false;
  // The chip box is in slide units, so the pointer is converted rather than the box. With x 100
  // and width 50, a point at exactly 150 is inside only if right_inclusive is set.
  const SlidePoint p = view->point(x, y);
  const double right = chip->x + chip->width;
  return p.x >= chip->x && (right_inclusive ? p.x <= right : p.x < right) && p.y >= chip->y &&
         p.y <= chip->y + chip->height;
}

// ---- Inner plot grips --------------------------------------------------------

std::optional<OverlayState::InnerPlot> OverlayState::inner_plot_px() const {
  // Returns the chart frame in slide units but the plot's edges in screen pixels, as left, top,
  // right, bottom; callers must not mix the two.
  if (!view || !mode.empty() || !others.empty() || drag || move_started()) return std::nullopt;
  const auto* f = frame_of(*view);
  if (!f) return std::nullopt;
  const Frame frame{f->bounds.x, f->bounds.y, f->bounds.w, f->bounds.h};
  Frame inner;
  if (resize) {
    // During a resize the plot is shown only if it is the thing being dragged, and then at its
    // dragged place, since the stored paddings still describe the chart before the press.
    if (!resize->inner || resize->key != view->chart.key) return std::nullopt;
    inner = resize->inner_current;
  } else {
    // Without a resize, either selecting the plot area or hovering it is enough to bring up its
    // grips.
    if (!plot_selected() && hover_key != "plotArea") return std::nullopt;
    if (!view->chart.paddings) return std::nullopt;
    const auto& p = *view->chart.paddings;
    inner = Frame{frame.x + p[0], frame.y + p[1], frame.w - p[0] - p[2], frame.h - p[1] - p[3]};
  }
  const paint::Box b = view->rect(inner);
  return InnerPlot{frame, {b.x0, b.y0, b.x1, b.y1}};
}

// Numbers 0 to 3 are the corners and 4 to 7 the top, bottom, left and right edges. All eight are
// offered unless the chart's own frame shows grips.
std::vector<std::uint8_t> OverlayState::plot_handles(const std::array<double, 4>& inner) const {
  std::vector<std::uint8_t> out{0, 1, 2, 3, 4, 5, 6, 7};
  if (!view) return out;
  const double s = display_scale();
  for (const auto& [rect, grips] : frames_px()) {
    if (grips.empty() || grips.front().key != view->chart.key) continue;
    const double fl = grips[0].x, ft = grips[0].y, fr = grips[3].x, fb = grips[3].y;
    out = {0, 1, 2, 3};
    // Where the plot comes within 11 scaled pixels of the frame, the frame's edge grip stays and
    // the plot's gives way: at scale 1, a gap of 9 at the top leaves out number 4.
    if (std::abs(inner[1] - ft) > 11 * s) out.push_back(4);
    if (std::abs(fb - inner[3]) > 11 * s) out.push_back(5);
    if (std::abs(inner[0] - fl) > 11 * s) out.push_back(6);
    if (std::abs(fr - inner[2]) > 11 * s) out.push_back(7);
    break;
  }
  return out;
}

std::optional<OverlayState::InnerHit> OverlayState::inner_at(std::int32_t x, std::int32_t y) const {
  const auto place = inner_plot_px();
  if (!place) return std::nullopt;
  const double s = display_scale();
  const overlay_inner_plot::Corners r{place->inner[0], place->inner[1], place->inner[2], place->inner[3]};
  // The tolerance is tighter than the 5 used for chart frames, so a point slightly off both is
  // more readily taken by the frame.
  const auto g = overlay_inner_plot::frame_handle_at(r, plot_handles(place->inner), x, y, 13 * s, 16 * s, 3.5 * s);
  if (g == overlay_inner_plot::kNoGrip) return std::nullopt;
  return InnerHit{view->chart.key, place->frame, x, y, g};
}

// Records the plot grip and the frame grip under the pointer independently, so both can be set at
// once; corner_at is what settles which one a press takes. Nothing is redrawn while both stay the
// same.
void OverlayState::bracket_hover_at(std::int32_t x, std::int32_t y) {
  const auto inner = inner_at(x, y);
  const std::uint8_t grip = inner ? inner->grip : overlay_inner_plot::kNoGrip;
  std::optional<std::pair<std::string, overlay_resize::Corner>> frame;
  if (auto g = frame_grip_at(x, y)) frame = std::pair{g->key, g->corner};
  if (grip == inner_grip && frame == bracket_hover) return;
  inner_grip = grip;
  bracket_hover = std::move(frame);
  dirty = true;
}

}  // namespace plv_pptx_ui::overlay_model
