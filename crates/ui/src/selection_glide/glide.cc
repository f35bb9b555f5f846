// The selection glide: a cubic ease-out of each edge from the shown rectangle to the target.

#include <cmath>

#include "cellwright_ui/selection_glide.h"

namespace cellwright_ui::selection_glide {

namespace {

// Turns a jump of the selection into a short slide. When the target changes, frame stores in the
// caller's SelectionGlide how far the shown edges lie from the new ones, and later calls add a
// shrinking share of those offsets to the current target rectangle. As the offsets are relative, a
// scroll carries the sliding rectangle along. near_area stops rectangles far outside the view from
// starting a slide.
bool near_area(tk::Rect r, tk::Rect a) {
  return r.right >= a.left - kGlideReach && r.left <= a.right + kGlideReach &&
         r.bottom >= a.top - kGlideReach && r.top <= a.bottom + kGlideReach;
}

}  // namespace

tk::Rect frame(SelectionGlide& g, const Params& p) {
  const std::uint64_t previous = g.frame_number;
  g.frame_number = p.frame_number;
  const bool same_sheet = g.present && g.doc == p.doc && g.sheet == p.sheet;
  if (!(same_sheet && g.target == p.target)) {
    float off[4] = {0, 0, 0, 0};
    // A gap of two or more frames makes the shown rectangle stale, so the selection jumps.
    if (same_sheet && p.frame_number - previous < 2 && near_area(g.shown, p.area) &&
        near_area(p.target_rect, p.area)) {
      float w = p.area.width(), h = p.area.height();
      if (!std::isfinite(w)) w = 0;
      if (!std::isfinite(h)) h = 0;
      auto clampf = [](float v, float lim) { return std::fmax(-lim, std::fmin(lim, v)); };
      off[0] = clampf(g.shown.left - p.target_rect.left, w);
      off[1] = clampf(g.shown.top - p.target_rect.top, h);
      off[2] = clampf(g.shown.right - p.target_rect.right, w);
      off[3] = clampf(g.shown.bottom - p.target_rect.bottom, h);
      for (float v : off)
        if (!std::isfinite(v)) off[0] = off[1] = off[2] = off[3] = 0;
    }
    g.present = true;
    g.doc = p.doc;
    g.sheet = p.sheet;
    g.target = p.target;
    for (int i = 0; i < 4; ++i) g.offset[i] = off[i];
    g.start = p.time;
  }
  if (!p.animate) g.offset[0] = g.offset[1] = g.offset[2] = g.offset[3] = 0;
  float factor = 0;
  g.animating = false;
  if (g.offset[0] != 0 || g.offset[1] != 0 || g.offset[2] != 0 || g.offset[3] != 0) {
    const double t = (p.time - g.start) / kGlideSeconds;
    if (t >= 0 && t < 1) {
      g.animating = true;
      // Shown left 100 and target left 300 give an offset of -200; at t = 0.5 the factor is 0.125
      // and the edge stands at 275.
      factor = static_cast<float>(std::pow(1 - t, 3));
    }
  }
  const tk::Rect r = p.target_rect;
  g.shown = {r.left + factor * g.offset[0], r.top + factor * g.offset[1],
             r.right + factor * g.offset[2], r.bottom + factor * g.offset[3]};
  return g.shown;
}

}  // namespace cellwright_ui::selection_glide
