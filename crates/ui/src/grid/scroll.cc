// How the grid moves: wheel scrolling, the wheel-zoom ladder and its glide, the offset caps
// and the two scrollbars.

#include <algorithm>
#include <cmath>

#include "app/json_util.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/theme.h"
#include "grid/internal.h"

namespace cellwright_ui::grid {

namespace {

// Zoom levels in percent, ascending. wheel_zoom_step scans them forwards to zoom in and backwards
// to zoom out, so the order matters, and its clamp to 10 and 400 must match the two ends.
constexpr std::uint16_t kLadder[] = {10, 12, 15,  18,  21,  25,  30,  35,  42,  50,  60,
                                     70, 85, 100, 120, 140, 170, 200, 240, 280, 340, 400};
// Seconds without a wheel event after which the leftover part of a notch is dropped.
constexpr double kAccumulatorPause = 0.75;

std::uint16_t sheet_zoom(const SheetApp& app) {
  const auto* s = app.active_sheet();
  return s ? s->zoom : 100;
}

}  // namespace

// Takes the first level beyond the current zoom that differs by at least 5 percent, so a zoom
// lying just off a level does not spend a notch on a barely visible change. From 118 upwards, 120
// is too close and the result is 140. The level 100 is exempt, so 97 still stops at 100. When only
// a close level remains, as from 390, `last` supplies it (400), and at the end of the ladder the
// clamped zoom comes back unchanged.
std::uint16_t wheel_zoom_step(std::uint16_t zoom, bool up) {
  const std::uint32_t z = std::clamp<std::uint32_t>(zoom, 10, 400);
  std::optional<std::uint16_t> last;
  if (up) {
    for (std::uint16_t level : kLadder) {
      if (level <= z) continue;
      last = level;
      if (level == 100 || level * 100u >= z * 105u) return level;
    }
  } else {
    for (auto it = std::rbegin(kLadder); it != std::rend(kLadder); ++it) {
      const std::uint16_t level = *it;
      if (level >= z) continue;
      last = level;
      if (level == 100 || level * 105u <= z * 100u) return level;
    }
  }
  return last.value_or(static_cast<std::uint16_t>(z));
}

// Moves by ratio instead of by difference, so the glide looks even at small and large zooms:
// halfway from 100 to 200 is 141, not 150. Both inputs are raised to at least 1 to keep the
// division and the power defined.
std::uint16_t zoom_glide_step(std::uint16_t from, std::uint16_t to, float t) {
  const float f = std::max<float>(from, 1), g = std::max<float>(to, 1);
  t = std::clamp(t, 0.0f, 1.0f);
  const float v = std::round(std::pow(g / f, t) * f);
  // A result that is not finite, for example from a NaN `t`, leaves the jump straight to the
  // target.
  std::uint16_t out = to;
  if (std::isfinite(v)) {
    const float lo = std::min(from, to), hi = std::max(from, to);
    out = static_cast<std::uint16_t>(std::min(std::clamp(v, lo, hi), 65535.0f));
  }
  // Rounding can give back the starting value, as with 100 towards 120 at t = 0.01. Moving by one
  // percent point then guarantees that repeated calls reach the target.
  if (out == from && to != from) out = static_cast<std::uint16_t>(to > from ? from + 1 : from - 1);
  return out;
}

// Works on a copy, so callers must store the result to keep it. State left by another document or
// sheet is ignored, and the fresh record starts with `last_wheel` at now, so no pause is seen.
WheelZoom wheel_zoom_at(SheetApp& app, std::uint64_t doc, std::size_t sheet, std::uint16_t zoom,
                        double now_s) {
  WheelZoom z;
  if (app.grid.wheel_zoom && app.grid.wheel_zoom->doc == doc &&
      app.grid.wheel_zoom->sheet == sheet) {
    z = *app.grid.wheel_zoom;
  } else {
    z.doc = doc;
    z.sheet = sheet;
    z.last_wheel = now_s;
  }
  // The zoom is no longer the one the glide last set, so something else changed it. The glide
  // gives way instead of pulling the sheet back to an old target.
  if (z.gliding && z.expected != zoom) z.gliding = false;
  return z;
}

bool animation_allowed(const SheetApp& app) {
  return app.ui_state.animations && app.shots.issue.empty() && app.shots.waiting.empty();
}

// Collects fractional notches and turns them into ladder steps. It only sets the target here;
// zoom_glide_frame changes the sheet's zoom.
void wheel_zoom_input(SheetApp& app, float notches, double now_s) {
  const auto* doc = app.active_doc();
  if (!doc) return;
  const std::uint16_t zoom = sheet_zoom(app);
  WheelZoom z = wheel_zoom_at(app, doc->uid, doc->workbook->active_sheet, zoom, now_s);
  if (now_s - z.last_wheel > kAccumulatorPause) z.accumulator = 0;
  // The limit of 32 also bounds the loops below to 32 steps for one huge delta.
  if (std::isfinite(notches)) z.accumulator = std::clamp(z.accumulator + notches, -32.0f, 32.0f);
  z.last_wheel = now_s;
  // During a glide the steps count from its target, not from the zoom on screen, so quick notches
  // add up instead of being partly lost.
  const std::uint16_t start = z.gliding ? z.target : zoom;
  std::uint16_t base = start;
  // A step fires at 0.6 but costs a whole notch. An input of 2.5 gives two steps and leaves 0.5;
  // an input of 0.6 gives one and leaves -0.4, which is short of the -0.6 that would undo it in
  // the next loop.
  while (z.accumulator >= 0.6f) {
    base = wheel_zoom_step(base, true);
    z.accumulator -= 1;
  }
  while (z.accumulator <= -0.6f) {
    base = wheel_zoom_step(base, false);
    z.accumulator += 1;
  }
  if (base != start) {
    z.gliding = true;
    z.target = base;
    // Must equal the sheet's present zoom, or wheel_zoom_at would cancel the new glide on the next
    // frame.
    z.expected = zoom;
  }
  app.grid.wheel_zoom = z;
}

// Advances the glide by one frame, and asks for another repaint each time so that it keeps running
// without input.
void zoom_glide_frame(SheetApp& app, tk::Context& ctx, double now_s, float dt_s) {
  const auto* doc = app.active_doc();
  if (!doc) return;
  const std::uint16_t zoom = sheet_zoom(app);
  WheelZoom z = wheel_zoom_at(app, doc->uid, doc->workbook->active_sheet, zoom, now_s);
  if (!z.gliding) {
    // Stores a glide that wheel_zoom_at has just cancelled, but does not create or replace a
    // record for a different document or sheet.
    if (app.grid.wheel_zoom && app.grid.wheel_zoom->doc == z.doc &&
        app.grid.wheel_zoom->sheet == z.sheet)
      app.grid.wheel_zoom = z;
    return;
  }
  std::uint16_t next = z.target;
  if (animation_allowed(app) && dt_s > 0) {
    // Covers 90 percent of the remaining way, measured as a ratio, in 0.1 s, whatever the frame
    // rate. A 16 ms frame gives t of about 0.31, so 100 towards 200 first goes to 124. Longer
    // frames count as 0.1 s.
    const float t = 1 - std::pow(0.10000002f, std::min(dt_s, 0.1f) / 0.1f);
    next = zoom_glide_step(z.expected, z.target, t);
  }
  (void)app.session_run("view.zoom", json_util::Json{{"percent", next}}.dump());
  z.gliding = z.target != next;
  z.expected = next;
  ctx.request_repaint();
  app.grid.wheel_zoom = z;
}

// Offsets are in unzoomed sheet units, x in `first` and y in `second`. Only the zero end is
// enforced here.
void scroll_by(SheetApp& app, float dx, float dy) {
  if (dx == 0 && dy == 0) return;
  auto* v = app.view_mut();
  if (!v) return;
  v->first = std::max(v->first + dx, 0.0f);
  v->second = std::max(v->second + dy, 0.0f);
}

// The furthest offset puts the twentieth column from the end at the left edge. The prepared
// `lines` are used when given, otherwise the sheet works out the position.
float max_scroll_x(const Sheet& sheet, const Lines* lines) {
  return static_cast<float>(lines ? lines->cols.start(kCols - 20) : sheet.col_left(kCols - 20));
}
float max_scroll_y(const Sheet& sheet, const Lines* lines) {
  return static_cast<float>(lines ? lines->rows.start(kRows - 40) : sheet.row_top(kRows - 40));
}

namespace {

// The thumb of a scrollbar along one axis: its offset and length inside a track.
struct Thumb {
  // `free` is the part of the track the thumb can travel; the drag code divides by it.
  float offset = 0, length = 0, free = 0;
};

// The thumb's share of the track is page / (page + extent). With track 400, page 400 and extent
// 1200 it is 100 long with 300 free, and a scroll of 600 puts it at 150. The minimum length is
// itself limited to the track, which keeps the clamp bounds in order on very short tracks.
Thumb thumb(float track, float page, float extent, float scroll, float min_len) {
  Thumb t;
  t.length =
      std::clamp(track * page / std::max(page + extent, 1.0f), std::min(track, min_len), track);
  t.free = track - t.length;
  t.offset = extent > 0 ? t.free * std::clamp(scroll / extent, 0.0f, 1.0f) : 0;
  return t;
}

}  // namespace

void vertical_scrollbar(SheetApp& app, tk::Ui& ui, const Geo& geo, const Sheet& sheet,
                        tk::Rect strip, const theme::Tokens& tokens) {
  const float top = geo.cells_top + geo.frozen_height, bottom = geo.bottom;
  const float track = bottom - top;
  if (track <= 0 || strip.width() <= 0 || strip.height() <= 0) return;
  const float page = track / geo.scale;
  const auto used = shared_used_range(app, sheet);
  // The bar reaches ten rows past the last used row, and at least to row index 100, instead of
  // spanning the whole sheet.
  const std::uint32_t target = used ? std::min(std::max(used->end.row + 10, 100u), kRows - 1) : 100;
  const float cap = max_scroll_y(sheet, geo.lines.get());
  // Including the current offset lets the range grow when the view has already been scrolled past
  // the target.
  float extent =
      std::min(std::max({geo.scroll_top_of(sheet, target) - page, geo.scroll_y, 0.0f}), cap);
  const tk::Rect track_rect{strip.left, top, strip.right, bottom};
  const tk::Response r = ui.interact(track_rect, "vscroll", tk::Sense::ClickAndDrag);
  const std::string key = ui.id_key("vscroll") + "/extent";
  // The extent is frozen for the length of a drag. Otherwise scrolling could enlarge it, and the
  // thumb would shift under the pointer.
  if (r.drag_started) ui.ctx().set_memory(key, extent);
  if (r.dragged) {
    if (float* e = ui.ctx().get<float>(key)) extent = *e;
  } else {
    ui.ctx().forget(key);
  }
  const Thumb t = thumb(track, page, extent, geo.scroll_y, 24);
  tk::Painter p = ui.painter().with_clip(strip);
  p.fill_rect(strip, 0, tokens.strip);
  const tk::Rect thumb_rect{strip.left + 3, top + t.offset,
                            strip.left + 3 + std::max(strip.width() - 6, 0.0f),
                            top + t.offset + t.length};
  p.fill_rect(thumb_rect, 4, r.hovered || r.dragged ? tokens.text_muted : tokens.text_faint);
  float next = geo.scroll_y;
  const auto pointer = ui.ctx().pointer();
  if (r.dragged && t.free > 0 && pointer && app.grid.last_drag_pointer) {
    // Converts pointer travel to sheet units: with extent 1200 and 300 free, 30 pixels move the
    // view by 120.
    next = geo.scroll_y + extent * (pointer->y - app.grid.last_drag_pointer->y) / t.free;
  } else if (r.clicked && pointer) {
    if (pointer->y < thumb_rect.top)
      next = geo.scroll_y - page;
    else if (pointer->y > thumb_rect.bottom)
      next = geo.scroll_y + page;
  }
  if (r.hovered) next -= ui.ctx().scroll_delta().y * 40 / geo.scale;
  // The limit is the sheet's cap, not `extent`, so the wheel and page clicks can pass the used
  // area.
  next = std::clamp(next, 0.0f, cap);
  if (next != geo.scroll_y) {
    if (auto* v = app.view_mut()) v->second = next;
    ui.ctx().request_repaint();
  }
  // Recorded after the movement was computed, because the next frame needs this position as its
  // starting point.
  if (r.dragged && pointer) app.grid.last_drag_pointer = pointer;
}

void horizontal_scrollbar(SheetApp& app, tk::Ui& ui, tk::Rect rect) {
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  if (!app.grid.last_geo || rect.width() <= 0 || rect.height() <= 0) return;
  const auto* sheet = app.active_sheet();
  if (!sheet) return;
  Geo geo = *app.grid.last_geo;
  const auto [sx, sy] = app.view();
  // The stored geometry may hold an older scroll position, so the copy takes the current one
  // before anything is measured from it.
  geo.scroll_x = sx;
  geo.scroll_y = sy;
  const float page = std::max((geo.right - geo.cells_left - geo.frozen_width) / geo.scale, 0.0f);
  const auto used = shared_used_range(app, *sheet);
  const std::uint32_t target = used ? std::min(std::max(used->end.col + 10, 26u), kCols - 1) : 26;
  float extent = std::max({geo.scroll_left_of(*sheet, target) - page, geo.scroll_x, 0.0f});
  const tk::Response r = ui.interact(rect, "hscroll", tk::Sense::ClickAndDrag);
  const std::string key = ui.id_key("hscroll") + "/extent";
  if (r.drag_started) ui.ctx().set_memory(key, extent);
  if (r.dragged) {
    if (float* e = ui.ctx().get<float>(key)) extent = *e;
  } else {
    ui.ctx().forget(key);
  }
  // In a right-to-left sheet a growing offset moves the thumb leftwards, so pointer and page
  // movements change sign.
  const float dir = geo.rtl ? -1.0f : 1.0f;
  const float width = rect.width();
  const Thumb t = thumb(width, page, extent, geo.scroll_x, 24);
  tk::Painter p = ui.painter().with_clip(rect);
  p.fill_rect(rect, 0, tokens.strip);
  const float left = geo.rtl ? rect.right - t.offset - t.length : rect.left + t.offset;
  const tk::Rect thumb_rect{left, rect.top + 3, left + t.length,
                            rect.top + 3 + std::max(rect.height() - 6, 0.0f)};
  p.fill_rect(thumb_rect, 4, r.hovered || r.dragged ? tokens.text_muted : tokens.text_faint);
  float next = geo.scroll_x;
  const auto pointer = ui.ctx().pointer();
  const std::string last_key = ui.id_key("hscroll") + "/last";
  if (r.dragged && t.free > 0 && pointer) {
    // The first frame of a drag has no earlier position and only records one, so the view does not
    // jump.
    if (auto* last = ui.ctx().get<tk::Vec2>(last_key))
      next = geo.scroll_x + extent * dir * (pointer->x - last->x) / t.free;
    ui.ctx().set_memory(last_key, *pointer);
  } else {
    ui.ctx().forget(last_key);
    if (r.clicked && pointer) {
      if (pointer->x < thumb_rect.left)
        next = geo.scroll_x - page * dir;
      else if (pointer->x > thumb_rect.right)
        next = geo.scroll_x + page * dir;
    }
  }
  if (r.hovered) {
    const tk::Vec2 d = ui.ctx().scroll_delta();
    // A purely vertical wheel also scrolls sideways over this bar. Its sign does not depend on the
    // sheet's direction; real horizontal movement is mirrored.
    next -= (d.x == 0 ? d.y : dir * d.x) * 40 / geo.scale;
  }
  next = std::max(next, 0.0f);
  if (next != geo.scroll_x) {
    if (auto* v = app.view_mut()) v->first = next;
    ui.ctx().request_repaint();
  }
}

}  // namespace cellwright_ui::grid
