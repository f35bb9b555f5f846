// Moves and copies of chart frames: armed by a press, started past the drag
// threshold, snapped on every update, written through the slide at release.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "plv_pptx_ui/overlay/model/state.h"

namespace plv_pptx_ui::overlay_model {

using platform::Mods;

namespace {

// Builds the text for warn(): what "chart move", message "locked" and code "busy" give "chart move
// failed: locked (busy)".
std::string failure(std::string_view what, const DocError& e) {
  return std::string(what) + " failed: " + e.message + " (" + std::string(e.code) + ")";
}

}  // namespace

// Without a platform the message goes to stderr, so callers may pass null.
void warn(platform::Platform* p, const std::string& message) {
  if (p) {
    p->warn(message);
  } else {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

// Only records the press: nothing moves until move_track() sees the pointer pass the threshold.
// Hover and the pending click are dropped here because the press now belongs to the chart. The
// copy flag comes from the modifiers held at this moment, and without a platform it stays false.
void OverlayState::arm_move(const ChartId& id, std::int32_t x, std::int32_t y) {
  hovered_chart.reset();
  hover_frame.reset();
  pending_click.reset();
  bool copy = false;
  if (platform) {
    const auto k = platform->drag_keys();
    const Mods m = platform::modifiers(platform);
    copy = (k.copy_with_primary && (m & platform::kPrimary)) ||
           (k.copy_with_shift && (m & platform::kShift)) ||
           (k.copy_with_alt && (m & platform::kAlternate));
  }
  move_state = overlay_move::Armed{id, x, y, copy};
  press_handled = true;
}

// Returns true when the pointer update was used up, by the chart move or by a handle drag started
// from the same press. move_state goes from empty through Armed to Started; in the last state each
// update goes straight to move_update_with().
bool OverlayState::move_track(std::int32_t x, std::int32_t y) {
  if (std::holds_alternative<std::monostate>(move_state)) return false;
  if (move_started()) {
    move_update_with(x, y, platform::modifiers(platform), true);
    return true;
  }
  if (drag || resize) return false;
  const auto armed = std::get<overlay_move::Armed>(move_state);
  const auto t = platform ? platform->drag_threshold()
                          : platform::Threshold{platform::kDefaultDragThreshold,
                                                platform::kDefaultDragThreshold};
  // 64-bit: pointer positions may lie anywhere in the 32-bit range.
  if (std::abs(std::int64_t{x} - armed.x) < t.dx && std::abs(std::int64_t{y} - armed.y) < t.dy)
    return false;
  // The armed state is kept here, so a later update can still start the move once the pressed
  // chart is the open one.
  if (!view || !view->opened || armed.chart != view->chart_id) return false;
  const bool copy_blocks = armed.copy && (!platform || platform->drag_keys().copy_with_primary);
  // A handle under the press comes before moving the chart, but not when further charts would move
  // along or when the press asked for a copy on a platform that copies with the primary key.
  if (!copy_blocks && others.empty()) {
    // The armed move and the press target are cleared before the handles are asked, so they see
    // neither, and are put back if no handle takes the press.
    const auto saved = move_state;
    move_state = std::monostate{};
    const auto saved_target = press_target;
    press_target = PressTarget{};
    if (handles->start_from_press(*this, armed.x, armed.y, x, y)) {
      drag_from_press = true;
      click_drag = {false, 0, 0};
      handles->move(*this, x, y, (platform::modifiers(platform) & platform::kAlternate) != 0);
      return true;
    }
    // A refusal that still left a drag behind keeps the armed move cleared, so the two never run
    // together.
    if (drag) return false;
    move_state = saved;
    press_target = saved_target;
  }
  const auto frame = view->chart.frame();
  if (!frame) return false;
  overlay_move::Started s;
  for (const auto& o : others) s.others.emplace_back(o.key, o.frame);
  s.key = view->chart.key;
  std::vector<std::string> excluded;
  // A move takes its own charts out of the snap scene, otherwise they would snap to the places
  // they are leaving. A copy leaves the originals standing, so they remain targets.
  if (!armed.copy) excluded = s.chart_refs();
  s.scene = slide->scene(excluded);
  s.last_x = x;
  s.last_y = y;
  s.start = *frame;
  // Measured from the press, not from the current pointer, so the distance spent on reaching the
  // threshold is part of the first offset.
  s.press = view->point(armed.x, armed.y);
  s.copy = armed.copy;
  press_target = PressTarget{};
  blueprint.reset();
  Blueprint record;
  // The shown chart's scene is its document laid out: a move keeps the
  // size, so its preview is that scene, not a second layout on the press.
  std::variant<blueprint::Blueprint, std::string> own =
      view->chart.scene
          ? blueprint::Blueprint::of_laid(view->chart.document, view->chart.scene, platform)
          : blueprint::Blueprint::create(view->chart.document, platform);
  if (auto* b = std::get_if<blueprint::Blueprint>(&own)) {
    auto shared = std::make_shared<blueprint::Blueprint>(std::move(*b));
    record.charts.push_back(
        BlueprintChart{s.key, shared, shared->scene(), shared->scene_w(), shared->scene_h()});
  }
  // A chart for which the slide has no blueprint gets no preview but stays in s.others, so its
  // frame still counts in the moved box.
  for (const auto& [key, f] : s.others) {
    if (auto b = slide->blueprint(key)) {
      auto shared = std::make_shared<blueprint::Blueprint>(std::move(*b));
      record.charts.push_back(
          BlueprintChart{key, shared, shared->scene(), shared->scene_w(), shared->scene_h()});
    }
  }
  if (!record.charts.empty()) blueprint = std::move(record);
  // Must come before the update below, which does nothing unless the state is Started.
  move_state = std::move(s);
  drag_from_press = true;
  hover_key.reset();
  capture = 1;
  move_update_with(x, y, platform::modifiers(platform), true);
  return true;
}

// Works out the offset afresh from the press point on each call, so snapping corrections do not
// add up from one update to the next. An uncounted call leaves the update counter alone, and also
// the copy flag where copying is decided at release.
void OverlayState::move_update_with(std::int32_t x, std::int32_t y, Mods m, bool counted) {
  auto* s = std::get_if<overlay_move::Started>(&move_state);
  if (!view || !s) return;
  const auto k = platform ? platform->drag_keys() : platform::kDefaultDragKeys;
  const bool copy_before = s->copy;
  const bool skip = (platform && !k.copy_toggles_live) || (!counted && k.copy_at_release);
  if (!skip) {
    bool copy = s->copy;
    if ((k.copy_with_primary && (m & platform::kPrimary)) ||
        (k.copy_with_shift && (m & platform::kShift))) {
      copy = true;
    } else {
      copy = k.copy_with_alt && (m & platform::kAlternate);
    }
    if (copy != s->copy) {
      s->copy = copy;
      // Switching between move and copy changes which charts are left out of the snap scene, so it
      // is fetched again.
      s->scene = slide->scene(copy ? std::vector<std::string>{} : s->chart_refs());
    }
  }
  const SlidePoint p = view->point(x, y);
  s->raw_dx = p.x - s->press.x;
  s->raw_dy = p.y - s->press.y;
  double dx = s->raw_dx, dy = s->raw_dy;
  const bool shift = (m & platform::kShift) != 0;
  bool allow_x = true, allow_y = true;
  if (shift) {
    // Only the larger component stays, and only its axis may snap (x when
    // both are 0).
    if (std::abs(dx) < std::abs(dy)) {
      dx = 0;
      allow_x = false;
    } else {
      dy = 0;
      allow_y = false;
    }
  }
  // The selection snaps as one box around all its frames. Frames from 100 to 150 and from 200 to
  // 280 give l = 100 and r = 280, a box 180 wide.
  double l = s->start.x, t = s->start.y, r = s->start.x + s->start.w, b = s->start.y + s->start.h;
  for (const auto& [key, f] : s->others) {
    l = std::min(l, f.x);
    t = std::min(t, f.y);
    r = std::max(r, f.x + f.w);
    b = std::max(b, f.y + f.h);
  }
  const Frame moved{l + dx, t + dy, r - l, b - t};
  const bool suppressed = (k.primary_frees && (m & platform::kPrimary)) ||
                          (shift && k.shift_frees) || (k.alt_frees && (m & platform::kAlternate));
  overlay_snap::SnapParams params;
  params.grid = suppressed ? std::nullopt : s->scene.grid;
  params.snap_on = !suppressed;
  // Seven overlay pixels in slide units, so the pull feels the same at any zoom: scale 2 gives
  // 3.5. The lower bound of 0.01 prevents a division by zero and caps the tolerance at 700.
  params.tolerance = 7 / std::max(view->scale_x, 0.01);
  params.slide_w = s->scene.slide_w;
  params.slide_h = s->scene.slide_h;
  const auto snapped = overlay_snap::snap_move(moved, params, s->scene.rects, allow_x, allow_y);
  // The snap answer is a correction on top of the pointer's offset; raw_dx and raw_dy keep the
  // unsnapped values.
  s->dx = dx + snapped.dx;
  s->dy = dy + snapped.dy;
  s->guides = snapped.guides;
  s->suppressed = suppressed;
  s->shift = shift;
  s->last_x = x;
  s->last_y = y;
  if (counted) ++s->updates;
  // Where copying is decided at release, the cursor shows the flag as it was before this update.
  const bool shown_copy = k.copy_at_release ? copy_before : s->copy;
  move_cursor = shown_copy ? 0 : 1;
  dirty = true;
}

// Takes the state out first, so it is empty before the slide is called. A press that never passed
// the threshold ends here with nothing written.
void OverlayState::move_end() {
  auto taken = std::exchange(move_state, overlay_move::Move{});
  auto* s = std::get_if<overlay_move::Started>(&taken);
  if (!s) return;
  capture = 0;
  const auto keys = s->chart_refs();
  blueprint.reset();
  if (s->copy) {
    auto r = slide->copy_by(keys, s->dx, s->dy);
    if (auto* ok = std::get_if<0>(&r)) {
      const auto& [ids, answer] = *ok;
      // A single copy is reported through result under the chart_ref in the slide's answer, or an
      // empty string if there is none. With several, the first becomes the anchor chart and only
      // the gesture is recorded.
      if (ids.size() == 1) {
        std::string ref;
        const plv_json::Value* copies = plv_json::find(answer, "copies");
        if (copies && copies->is_array() && copies->size() > 0) {
          const plv_json::Value* c = plv_json::find((*copies)[std::size_t{0}], "chart_ref");
          if (c && c->is_string()) ref = c->get_ref<const std::string&>();
        }
        result = DragResult{plv_json::Value(ref), "chart_copy"};
      } else {
        anchor_chart = ids.empty() ? std::nullopt : std::optional<ChartId>(ids.front());
        gesture = "chart_copy";
      }
    } else {
      warn(platform, failure("chart copy", std::get<DocError>(r)));
    }
  } else if (std::abs(s->dx) >= 0.25 || std::abs(s->dy) >= 0.25) {
    // Reached when at least one axis moved a quarter unit: (0.2, 0.3) is written, (0.2, 0.2) is
    // not. Copies have no such limit.
    auto r = slide->move_by(keys, s->dx, s->dy);
    if (auto* e = std::get_if<DocError>(&r)) warn(platform, failure("chart move", *e));
    result = DragResult{plv_json::Value(s->key), "chart_move"};
  }
  dirty = true;
}

// Nothing was written during the drag, so cancelling only drops the state and the preview. An
// armed press had no preview and needs no repaint.
void OverlayState::move_cancel() {
  auto taken = std::exchange(move_state, overlay_move::Move{});
  if (std::holds_alternative<overlay_move::Started>(taken)) {
    blueprint.reset();
    dirty = true;
  }
}

}  // namespace plv_pptx_ui::overlay_model
