// Arrow keys on the parts of the open chart: the docked spacing pressed
// last becomes a keyboard drag that ends 600 ms after the last key; shaded
// regions, a pie label and direct series labels move by small steps.
#include <cmath>

#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "plv_pptx_ui/overlay/model/handle_drags.h"
#include "plv_pptx_ui/overlay/model/state.h"
#include "plv_pptx_ui/overlay/region.h"
#include "toggles_internal.h"

namespace plv_pptx_ui::overlay_model {

using overlay_geom::Selection;
namespace oh = overlay_handles;

namespace {


bool vertical_key(int key) { return key == 38 || key == 40; }
// Codes 37 to 40 are left, up, right and down; left and up count as -1, as slide coordinates grow
// to the right and downwards.
int key_sign(int key) { return key == 37 || key == 38 ? -1 : 1; }
bool arrow_key(int key) { return key >= 37 && key <= 40; }

// A slide point in overlay pixels, rounded halves away from zero.
std::pair<std::int32_t, std::int32_t> pixel_of(const View& v, double x, double y) {
  return {to_pixel(std::round(v.origin_x + x * v.scale_x)), to_pixel(std::round(v.origin_y + y * v.scale_y))};
}

}  // namespace

std::vector<oh::Handle> OverlayState::handle_list() const { return handles->list(*this); }

// Returns whether the key was used up. With no spacing remembered, regions, the pie label and
// series labels are tried in that order, and the first to accept ends the search.
bool OverlayState::arrow(int key, bool shift) {
  if (!arrow_key(key) || plot_selected()) return false;
  if (!nudge_spacing) return nudge_regions(key, shift) || nudge_pie_label(key, shift) || nudge_series_labels(key, shift);
  const overlay_spacing::SpacingSetup* setup = nullptr;
  if (view) {
    for (const auto& s : view->chart.spacing) {
      if (s.id == nudge_spacing->first) {
        setup = &s;
        break;
      }
    }
  }
  if (!setup) {
    // The remembered gap is no longer in the chart, so it is forgotten and the next key can reach
    // the other nudges.
    nudge_spacing.reset();
    return false;
  }
  // A pointer drag is running: the key is swallowed so that it cannot disturb it.
  if (drag && !drag->keyboard) return true;
  // Top and left gaps grow towards the plot, bottom and right ones away.
  const bool vertical = setup->side == "top" || setup->side == "bottom";
  const int direction = setup->side == "top" || setup->side == "left" ? 1 : -1;
  // A key across the gap's axis is swallowed too, rather than passed on to some other part.
  if (vertical_key(key) != vertical) return true;
  if (!drag) {
    // Only the first key starts the drag; later ones find it running and just add steps. The list
    // has to outlive found, which points into it.
    const auto list = handle_list();
    const oh::Handle* found = nullptr;
    for (const auto& h : list) {
      const auto* sp = std::get_if<oh::handle::Spacing>(&h.value);
      if (sp && sp->element == nudge_spacing->first && sp->gap == nudge_spacing->second) {
        found = &h;
        break;
      }
    }
    if (!found) return true;
    const auto [ax, ay] = oh::Handle::at(*found);
    const auto [px, py] = pixel_of(*view, ax, ay);
    handles->begin_keyboard(*this, *found, px, py);
    // The call above may leave no drag or no view, so both are checked again before stepping.
    if (!view || !drag) return true;
  }
  // For a left gap the right key gives 1 * 1 = 1 step, or 4 with shift; for a right gap it gives
  // -1 or -4.
  const double steps = direction * key_sign(key) * (shift ? 4 : 1);
  handles->nudge(*this, steps);
  dirty = true;
  // Requested after each step, which is what puts off the end of the drag while keys keep coming.
  timer_requests.push_back(TimerRequest{kKeyboardDragTimer, true, kKeyboardDragDelayMs});
  return true;
}

bool OverlayState::nudge_regions(int key, bool shift) {
  if (drag || !view) return false;
  const Selection* own = own_selection();
  if (!own || !view->chart.region_axes) return false;
  std::vector<std::string> ids;
  for (const auto& k : element_keys(*own)) {
    auto id = plv_pptx_engine::shaded_regions::region_id_of(k);
    if (!id) continue;
    std::string text(*id);
    // Several selected keys can belong to one region. Only neighbouring repeats are merged, so
    // this relies on a region's keys standing together.
    if (!ids.empty() && ids.back() == text) continue;
    ids.push_back(std::move(text));
  }
  if (ids.empty()) return false;
  auto r = overlay_region::nudge(view->chart.document, *view->chart.region_axes, ids, key, shift);
  if (auto* c = std::get_if<plv_pptx_ui_model::commands::Command>(&r)) {
    command = std::move(*c);
    return true;
  }
  // A region that could not move any further still uses up the key, otherwise the pie label or
  // series labels would move instead.
  return std::holds_alternative<overlay_region::Unchanged>(r);
}

// Runs a whole drag within one key press: begin at the label's centre, move to the shifted point,
// end. No timer is involved, unlike the spacing drag.
bool OverlayState::nudge_pie_label(int key, bool shift) {
  if (drag || !view) return false;
  const auto list = handle_list();
  const oh::handle::PieLabel* label = nullptr;
  const oh::Handle* found = nullptr;
  for (const auto& h : list) {
    if ((label = std::get_if<oh::handle::PieLabel>(&h.value))) {
      found = &h;
      break;
    }
  }
  if (!found) return false;
  const auto [px, py] = pixel_of(*view, label->rect.x + label->rect.w / 2, label->rect.y + label->rect.h / 2);
  handles->begin_keyboard(*this, *found, px, py);
  if (!drag || !view) return false;
  // Converted back from the rounded pixel, so the step starts exactly where the drag began and
  // rounding adds no shift of its own.
  const SlidePoint p = view->point(px, py);
  const double d = shift ? 10 : 1;
  // One chart pixel is 0.75 slide units. A label 75 units right of the chart's edge is at cx =
  // 100, and the right key with shift takes it to 110.
  double cx = (p.x - view->chart.x) / 0.75, cy = (p.y - view->chart.y) / 0.75;
  if (vertical_key(key)) {
    cy += key_sign(key) * d;
  } else {
    cx += key_sign(key) * d;
  }
  handles->move_to(*this, cx, cy);
  handles->end(*this);
  return true;
}

bool OverlayState::nudge_series_labels(int key, bool shift) {
  if (drag || !view) return false;
  const Selection* own = own_selection();
  std::vector<std::uint32_t> series;
  if (own) {
    for (const auto& k : element_keys(*own)) {
      if (auto s = series_labels::series_of(k)) series.push_back(*s);
    }
  }
  if (series.empty()) return false;
  auto laid = platform::solved(platform, view->chart.document);
  // Once series labels are selected the key counts as used, even if the chart cannot be solved or
  // laid out; then no command is issued.
  if (!laid) return true;
  auto scene = platform::layout(platform, view->chart.document);
  const auto* sc = std::get_if<plv_pptx_scene::Scene>(&scene);
  if (!sc) return true;
  if (auto c = series_labels::nudge(*laid, *sc, series, key, shift)) command = std::move(*c);
  return true;
}

// ---- What the drag families add; none until they install theirs ------------

std::vector<oh::Handle> Handles::list(const OverlayState&) { return {}; }
// False with the drag left unset: arrow() then stops at its second check, and nudge_pie_label()
// reports the key as unused.
bool Handles::begin_keyboard(OverlayState&, const oh::Handle&, std::int32_t, std::int32_t) { return false; }
bool Handles::nudge(OverlayState&, double) { return false; }
void Handles::move_to(OverlayState&, double, double) {}
std::optional<std::string> Handles::readout(const OverlayState&) { return std::nullopt; }
std::optional<AxisLabel> Handles::axis_label(const OverlayState&) { return std::nullopt; }

}  // namespace plv_pptx_ui::overlay_model
