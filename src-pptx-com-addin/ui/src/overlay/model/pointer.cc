// Pointer input on the overlay state: routing of pointer lines, presses,
// clicks, right presses, hover, Escape, select all and the chart selection.
#include <algorithm>
#include <cmath>

#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "plv_pptx_ui/overlay/geom/gestures.h"
#include "plv_pptx_ui/overlay/geom/hit.h"
#include "plv_pptx_ui/overlay/model/state.h"
#include "plv_pptx_ui/overlay/shadow_axis.h"
#include "plv_pptx_ui_model/menus/chart_writes.h"

namespace plv_pptx_ui::overlay_model {

using overlay_geom::Selection;
using platform::Mods;

namespace {

// Here substr clamps to the length of s, so a text shorter than the prefix compares unequal
// instead of failing.
bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool primary_or_shift(Mods m) { return (m & 0x101u) != 0; }

// The pointer refers into the view's own placed list and is valid only while that list is
// unchanged. Null means the chart has no "frame" element, which callers must allow for.
const overlay_geom::Placed* frame_element(const View& v) {
  for (const auto& p : v.chart.placed) {
    if (p.id == "frame") return &p;
  }
  return nullptr;
}

// All four edges count as inside, and a null element contains nothing, so the result of
// frame_element can be passed in unchecked.
bool inside(const overlay_geom::Placed* f, const SlidePoint& p) {
  return f && p.x >= f->bounds.x && p.x <= f->bounds.x + f->bounds.w && p.y >= f->bounds.y &&
         p.y <= f->bounds.y + f->bounds.h;
}

platform::DragKeys drag_keys_of(const platform::Platform* p) {
  return p ? p->drag_keys() : platform::kDefaultDragKeys;
}

bool copy_for(const platform::DragKeys& k, Mods m) {
  return (k.copy_with_primary && (m & platform::kPrimary)) || (k.copy_with_shift && (m & platform::kShift)) ||
         (k.copy_with_alt && (m & platform::kAlternate));
}

}  // namespace

// ---- Routing ---------------------------------------------------------------

void OverlayState::on_motion(std::int32_t x, std::int32_t y, bool hover) {
  // The running gesture owns the motion: the checks go from pressed toggles over resize and move
  // to a handle drag, and each returns, so hover state cannot change under a gesture.
  if (orient_pressed) {
    orient_hover_at(x, y);
    return;
  }
  if (eye_pressed) {
    eye_hover_at(x, y);
    return;
  }
  if (resize) {
    resize_update(x, y, platform::modifiers(platform));
    return;
  }
  if (move_track(x, y)) return;
  if (drag) {
    // The last argument tells the handle whether the alternate key is down at this very motion, so
    // it can be pressed or let go in mid-drag.
    handles->move(*this, x, y, (platform::modifiers(platform) & platform::kAlternate) != 0);
    return;
  }
  if (hover) hover_at(x, y);
}

void OverlayState::on_press(std::int32_t x, std::int32_t y) {
  // A press while a pointer gesture still runs means its release was lost:
  // that gesture ends without writing before the new one begins.
  resize_cancel();
  move_cancel();
  // A keyboard drag has no pointer release to lose, so it survives this cleanup; press then
  // refuses to act while it is still running.
  if (drag && !drag->keyboard) handles->cancel(*this);
  // Toggles are asked first, then resize grips, then handles. The first taker ends the press, and
  // what is left, ThroughPress included, goes to the chart and part selection in press.
  if (orient_press(x, y) || eye_press(x, y)) return;
  if (resize_start(x, y)) return;
  switch (handles->press(*this, x, y)) {
    case HandlePress::Started: return;
    case HandlePress::ThroughPress:
    case HandlePress::None: press(x, y, false); return;
  }
}

void OverlayState::on_right_press(std::int32_t x, std::int32_t y) { press(x, y, true); }

void OverlayState::on_release(std::int32_t x, std::int32_t y) {
  // The target is taken out and reset in one step, so a press is acted on by one release at most.
  const PressTarget target = std::exchange(press_target, PressTarget{});
  switch (target.kind) {
    case PressTarget::Kind::SelectChart:
      // A press on one of several selected charts leaves the selection alone; only the release
      // narrows it to this chart, and the range anchor of the former chart goes with it.
      slide->select(target.chart);
      anchor_chart.reset();
      gesture = "release";
      break;
    case PressTarget::Kind::ToggleChart:
      toggle_chart(target.chart);
      gesture = "release";
      break;
    // The gap press keeps both ends of the gesture, first where the button went down and then
    // where it came up.
    case PressTarget::Kind::Gap: gap_press = GapPress{target.x, target.y, x, y}; break;
    default: break;
  }
  if (orient_pressed) {
    // A release back on the arrow turns the chart.
    if (orient_release(x, y) && view) {
      const plv_json::Value* o = plv_json::find(view->chart.document, "orientation");
      // A document without an orientation, or with one that is not a string, counts as vertical,
      // so the first turn asks for horizontal.
      const bool horizontal = o && o->is_string() && o->get_ref<const std::string&>() == "horizontal";
      if (auto c = plv_pptx_ui_model::menus::chart_writes::orientation(view->chart.document,
                                                                        horizontal ? "vertical" : "horizontal"))
        command = std::move(*c);
      orient_hover = false;
      dirty = true;
    }
  } else if (eye_pressed) {
    if (eye_release(x, y) && view) {
      if (const auto* axis = shadow_axis()) {
        if (auto c = overlay_shadow_axis::show_axis(view->chart.document, axis->side)) command = std::move(*c);
      }
      eye_hover = false;
      dirty = true;
    }
  } else if (resize) {
    resize_end();
  } else if (!move_started()) {
    if (drag) handles->end(*this);
  } else {
    // The release point and the modifiers held now are applied before the move ends, so the result
    // does not depend on the last motion event.
    move_update_with(x, y, platform::modifiers(platform), true);
    move_end();
  }
  // Clears an armed move that never started as well; otherwise later motion could still begin it
  // with the button up.
  move_state = std::monostate{};
}

void OverlayState::on_leave() {
  // Must be worked out before the cancels below, which clear the very state it looks at. An armed
  // move counts as busy too, a keyboard drag does not.
  bool busy = orient_pressed || eye_pressed || resize || !std::holds_alternative<std::monostate>(move_state) ||
              (drag && !drag->keyboard);
  orient_pressed = eye_pressed = false;
  press_target = PressTarget{};
  resize_cancel();
  move_cancel();
  if (drag && !drag->keyboard && handles->cancel(*this)) busy = true;
  move_state = std::monostate{};
  // Capture is only given up when a pointer gesture was really interrupted; a plain leave does not
  // touch it.
  if (busy) capture = 0;
}

// ---- Queries ---------------------------------------------------------------

std::vector<std::string> OverlayState::selected_keys() const {
  // Relies on own_selection giving null when there is no view, since view is dereferenced right
  // after the check.
  const Selection* own = own_selection();
  if (!own) return {};
  return Selection::keys(*own, view->chart.placed);
}

std::shared_ptr<const Opened> OverlayState::opened() const {
  // An axis break counts as opened only while its chart is open and the selection is a single
  // element whose key names a break. Selecting anything else closes it without further steps.
  if (!view || !view->opened) return nullptr;
  const Selection* own = own_selection();
  const auto* e = own ? std::get_if<Selection::Element>(&own->value) : nullptr;
  if (!e || !overlay_geom::break_of(e->key)) return nullptr;
  return view->chart.opened(e->key);
}

std::optional<std::string> OverlayState::double_click_part(SlidePoint at) const {
  // The system counts a second press as a double click within a few points
  // of the first.
  constexpr double kSlop = 4;
  // Any of the three can be missing: a click on the plot area, for example, clears clicked_key, so
  // a second press there names no part.
  if (!view || !clicked_key || !click_ms || !click_point) return std::nullopt;
  const double interval = platform ? platform->double_click_ms() : 500.0;
  // Written as a negated "at most", so the limit itself still counts: with 500 ms, a press after
  // exactly 500 passes and one after 501 does not.
  if (!(platform::now_ms(platform) - *click_ms <= interval)) return std::nullopt;
  // Each axis is checked by itself, in slide points. After a click at (100, 100), a press at (104,
  // 96) is still a double click, one at (105, 100) is not.
  if (std::abs(at.x - click_point->x) > kSlop || std::abs(at.y - click_point->y) > kSlop)
    return std::nullopt;
  return clicked_key;
}

bool OverlayState::plot_selected() const {
  const Selection* own = own_selection();
  const auto* e = own ? std::get_if<Selection::Element>(&own->value) : nullptr;
  return e && e->key == "plotArea";
}

// The plot is what remains of the frame inside the paddings, edges included, where no placed part
// is hit. An opened break rules it out entirely, because presses then go to the break's own parts.
bool OverlayState::on_plot(double x, double y) const {
  if (!view) return false;
  if (view->opened && opened()) return false;
  const auto* f = frame_element(*view);
  if (!f || !view->chart.paddings) return false;
  const auto& p = *view->chart.paddings;
  // A frame at x 10, width 200, with left padding 20 and right padding 5 gives a plot from 30 to
  // 205.
  const double l = f->bounds.x + p[0], t = f->bounds.y + p[1];
  const double r = f->bounds.x + f->bounds.w - p[2], b = f->bounds.y + f->bounds.h - p[3];
  if (!(x >= l && x <= r && y >= t && y <= b)) return false;
  return overlay_geom::hit_test(view->chart.placed, x, y) == nullptr;
}

// Lets handles and parts that stick out of the frame stand for the open view's chart where the
// slide finds no chart. It needs one chart alone, no mode, and a point within the view's pixel
// rectangle.
std::optional<ChartHit> OverlayState::outside_hit(std::int32_t x, std::int32_t y) {
  if (!view || !mode.empty() || !others.empty() || !view->pixel_rect.contains(x, y)) return std::nullopt;
  // On a covered pixel only a handle drawn there counts. Elsewhere a handle under the pointer is
  // enough, and failing that a part, unless a break is open.
  if (slide->covered(x, y, view->chart_id)) {
    if (!handles->drawn_at(*this, x, y)) return std::nullopt;
  } else if (!handles->under(*this, x, y)) {
    if (opened()) return std::nullopt;
    const SlidePoint p = view->point(x, y);
    if (!overlay_geom::hit_test(view->chart.placed, p.x, p.y)) return std::nullopt;
  }
  // The frame is left empty, so callers must go by the key and id of such a hit.
  return ChartHit{view->chart.key, view->chart_id, Frame{}};
}

std::vector<const overlay_geom::Placed*> hover_group(const View& view, const std::vector<overlay_geom::Placed>& placed,
                                                     std::string_view key) {
  // The result points into placed and shares its lifetime. Order follows placed, and a key that
  // matches nothing gives an empty list.
  std::vector<const overlay_geom::Placed*> out;
  auto add_if = [&](auto&& wanted) {
    for (const auto& p : placed) {
      if (wanted(std::string_view(p.id))) out.push_back(&p);
    }
  };
  if (starts(key, "axisBreak-")) {
    // The prefix is 10 characters long. "axisBreak-3-top" leaves "3" as the number and
    // "axisBreak-3" as the base, so its mask, top and bottom light up together. A part after the
    // prefix that is not all digits falls through to the later cases.
    const auto rest = key.substr(10);
    const auto n = rest.substr(0, rest.find('-'));
    if (!n.empty() && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      std::string_view base = key;
      for (std::string_view tail : {"-mask", "-top", "-bottom"}) {
        if (base.size() >= tail.size() && base.substr(base.size() - tail.size()) == tail) {
          base = base.substr(0, base.size() - tail.size());
          // One ending at most is cut off, so the rest of the key stays as it is.
          break;
        }
      }
      const std::string b(base);
      add_if([&](std::string_view id) { return id == b + "-mask" || id == b + "-top" || id == b + "-bottom"; });
      return out;
    }
  }
  // Any key that belongs to a shaded region is answered with the region's body alone, whichever of
  // its parts is under the pointer.
  if (const auto region = plv_pptx_engine::shaded_regions::region_id_of(key)) {
    const std::string body = plv_pptx_engine::shaded_regions::element_key(*region) + "-body";
    add_if([&](std::string_view id) { return id == body; });
    return out;
  }
  // Arrows are tied together by their group value, so hovering one returns each placed part that
  // maps to the same group.
  if (auto g = view.chart.arrow_groups.find(key); g != view.chart.arrow_groups.end()) {
    add_if([&](std::string_view id) {
      auto other = view.chart.arrow_groups.find(id);
      return other != view.chart.arrow_groups.end() && other->second == g->second;
    });
    return out;
  }
  add_if([&](std::string_view id) { return id == key; });
  return out;
}

// ---- Press -----------------------------------------------------------------

bool OverlayState::press(std::int32_t x, std::int32_t y, bool right) {
  // A running drag, which after on_press can only be a keyboard one, blocks presses altogether.
  if (drag) return false;
  if (!right) {
    // Overlay controls take left presses only, and before any chart is looked up, since they may
    // lie over one. A right press goes straight on to the charts below.
    if (handles->orientation_hit(*this, x, y)) {
      press_target = PressTarget{PressTarget::Kind::Orientation, {}, 0, 0};
      return true;
    }
    if (view && handles->eye_hit(*this, x, y)) {
      press_target = PressTarget{PressTarget::Kind::Eye, {}, 0, 0};
      return true;
    }
    if (view && handles->chip_hit(*this, x, y, true)) {
      // Unlike the two toggles, the chip acts on the press itself and leaves no press target for
      // the release.
      if (auto c = handles->chip_command(*this)) command = std::move(*c);
      dirty = true;
      return true;
    }
    // The spacing hint is drawn over the chart, under the toggles and the
    // chip: pressed, it goes as seen.
    if (view && hint_box && hint_box->x0 <= x && x <= hint_box->x1 && hint_box->y0 <= y && y <= hint_box->y1) {
      hint_pressed = true;
      hint_box.reset();
      dirty = true;
      return true;
    }
  }
  if (auto p = slide->slide_point(x, y)) slide->note_press(p->x, p->y);
  auto hit = slide->chart_at(x, y);
  // The slide's own answer comes first; outside_hit only fills in when no chart claims the point.
  if (!hit) hit = outside_hit(x, y);
  if (!hit) {
    // An empty place in the slide pane closes the view and clears the chart selection, but only if
    // there was one to clear.
    if (slide->in_slide_pane(x, y) && !slide->charts().empty()) {
      slide->clear();
      hover_frame.reset();
      if (view) view->opened = false;
    }
    if (slide->gap(x, y)) {
      clicked_key.reset();
      if (part_selection) dirty = true;
      part_selection.reset();
      move_state = std::monostate{};
      context_target.target = ContextTarget::Nothing{};
      hovered_chart.reset();
      if (right) {
        // A right press has its gap at once, with both ends the same; a left press waits for
        // on_release to add the second point.
        gap_press = GapPress{x, y, x, y};
      } else {
        press_target = PressTarget{PressTarget::Kind::Gap, {}, x, y};
      }
      return true;
    }
    // Still open at this point means the block above did not close it, so the press may belong to
    // a part or to clearing the part selection.
    if (view && view->opened && !slide->covered(x, y, view->chart_id)) {
      return right ? right_press(x, y) : click(x, y, platform::modifiers(platform));
    }
    clicked_key.reset();
    if (part_selection) {
      part_selection.reset();
      dirty = true;
    }
    return false;
  }
  const ChartId c = hit->id;
  const Mods mods = platform::modifiers(platform);
  const auto selected = slide->charts();
  const bool among = std::find(selected.begin(), selected.end(), c) != selected.end();
  const bool copy = copy_for(drag_keys_of(platform), mods);
  // With several charts selected and one of them pressed, the selection is kept for now: the
  // release decides between toggling and selecting, and the armed move can start meanwhile.
  if (selected.size() >= 2 && among) {
    if (!right) {
      anchor_chart = c;
      press_target = PressTarget{primary_or_shift(mods) ? PressTarget::Kind::ToggleChart : PressTarget::Kind::SelectChart,
                                 c, 0, 0};
      hovered_chart.reset();
      hover_frame.reset();
      pending_click.reset();
      press_handled = true;
      move_state = overlay_move::Armed{c, x, y, copy};
    } else {
      // A right press here leaves the selection as it is and names "match-size" instead of a part
      // as the context target.
      context_target = ContextTarget{x, y, std::string("match-size")};
    }
    return true;
  }
  const bool open = view && view->chart_id == c && view->opened && slide->contains(c);
  if (open) {
    // With primary or shift held on the open chart the click is meant for its parts, so the chart
    // selection is not rewritten.
    if (!primary_or_shift(mods)) slide->select(c);
  } else if (!right && primary_or_shift(mods) && !selected.empty()) {
    toggle_chart(c);
    // The slide's chart selection changed under the press: named as a
    // gesture, the chart session shows the charts now selected at once
    // instead of the one open before.
    gesture = "toggle";
    // The toggle may just have removed this chart from the selection; a move is armed only if it
    // is still in.
    if (slide->contains(c)) arm_move(c, x, y);
    return true;
  } else {
    slide->select(c);
  }
  hovered_chart.reset();
  empty_hover = margin_hover = background_hover = false;
  hover_frame.reset();
  press_handled = true;
  if (!right) {
    move_state = overlay_move::Armed{c, x, y, copy};
  } else {
    move_state = std::monostate{};
  }
  // The view already shows this chart, so the press can be passed to its parts at once. For any
  // other chart it is stored below as a pending click.
  if (view && view->chart_id == c) {
    view->opened = true;
    pending_click.reset();
    const bool handled = right ? right_press(x, y) : click(x, y, mods);
    // The click may have started a handle drag. The move armed above has to go then, or the same
    // motion would serve two gestures.
    if (drag) move_state = std::monostate{};
    if (!handled) dirty = true;
    return true;
  }
  part_selection.reset();
  // Button and modifiers are stored as they are at the press, because the keys may have been let
  // go by the time the click is used.
  pending_click = PendingClick{x, y, right, (mods & platform::kPrimary) != 0, (mods & platform::kShift) != 0,
                               (mods & platform::kAlternate) != 0};
  return true;
}

bool OverlayState::click(std::int32_t x, std::int32_t y, Mods mods) {
  if (drag) return false;
  // Handles are asked before the parts, so a grip lying over a part wins.
  if (handles->click(*this, x, y, mods)) return true;
  nudge_spacing.reset();
  if (!view) return false;
  if (mode.empty() && view->pixel_rect.contains(x, y)) {
    const SlidePoint p = view->point(x, y);
    const double now = platform::now_ms(platform);
    // An empty spot of the plot selects "plotArea" as a whole. Range anchor and clicked key are
    // cleared, so neither a shift range nor a double click can build on it.
    if (on_plot(p.x, p.y)) {
      range_anchor.reset();
      hover_key.reset();
      clicked_key.reset();
      click_ms = now;
      part_selection = std::pair{view->chart.key, Selection{Selection::Element{"plotArea"}}};
      dirty = true;
      selection_ms = now;
      return true;
    }
    const auto opened_break = opened();
    // With a break opened, only the break's own parts can be hit; the chart's other parts are out
    // of reach until it closes.
    const auto& placed = opened_break ? opened_break->placed : view->chart.placed;
    const overlay_geom::Placed* e = overlay_geom::hit_test(placed, p.x, p.y);
    if (!e) return clear_selection();
    const Selection* cur = own_selection();
    // A copy, so the pointers handed to the helpers do not refer to part_selection, which is
    // replaced further down.
    const std::optional<Selection> current = cur ? std::optional<Selection>(*cur) : std::nullopt;
    const Selection sel = overlay_geom::select_in(*e, current ? &*current : nullptr, view->chart.value_sides(),
                                                  view->chart.placed);
    std::optional<Selection> next;
    const bool shift = (mods & platform::kShift) != 0, primary = (mods & platform::kPrimary) != 0;
    // The legend case is tried first whatever keys are held; only when it gives nothing do plain
    // click, shift range and toggle get their turn.
    if (auto legend = overlay_geom::legend_series_click(current ? &*current : nullptr, sel, shift)) {
      next = std::move(legend);
      range_anchor = sel;
    } else if (!primary && !shift) {
      next = sel;
      range_anchor = sel;
    } else if (shift && !primary) {
      const plv_json::Value* o = plv_json::find(view->chart.document, "orientation");
      const bool horizontal = o && o->is_string() && o->get_ref<const std::string&>() == "horizontal";
      // An old anchor counts only while something is selected. Without it, range gets null and has
      // to begin anew from the clicked part.
      const Selection* anchor = range_anchor && current ? &*range_anchor : nullptr;
      auto [r, fresh] = overlay_geom::range(anchor, sel, view->chart.placed, horizontal);
      next = std::move(r);
      // The anchor moves only when the helper reports a fresh start, so repeated shift clicks keep
      // measuring from the same part.
      if (fresh) range_anchor = sel;
    } else {
      auto [t, fresh] = overlay_geom::toggle(current ? &*current : nullptr, sel);
      next = std::move(t);
      if (fresh) range_anchor = sel;
    }
    hover_key.reset();
    click_ms = now;
    clicked_key = e->id;
    click_point = p;
    // No next selection means the click took away what was selected, so the entry is dropped
    // instead of being kept empty.
    if (next) {
      part_selection = std::pair{view->chart.key, std::move(*next)};
    } else {
      part_selection.reset();
    }
    dirty = true;
    selection_ms = now;
    return true;
  }
  // Reached in a mode or outside the view's pixels: the part selection goes, and false tells the
  // caller that nothing was hit.
  clicked_key.reset();
  if (part_selection) {
    part_selection.reset();
    dirty = true;
  }
  return false;
}

bool OverlayState::right_press(std::int32_t x, std::int32_t y) {
  // Reset before any check, so a refused right press cannot leave the target of an earlier one
  // behind.
  context_target.target = ContextTarget::Nothing{};
  if (drag || !mode.empty() || !view || !view->pixel_rect.contains(x, y)) return false;
  const SlidePoint p = view->point(x, y);
  const auto opened_break = opened();
  // Outside the frame, a right press counts only on a part that sticks out, and not while a break
  // is open.
  if (!inside(frame_element(*view), p)) {
    if (opened_break || !overlay_geom::hit_test(view->chart.placed, p.x, p.y)) return false;
  }
  const auto& placed = opened_break ? opened_break->placed : view->chart.placed;
  const overlay_geom::Placed* e = overlay_geom::hit_test(placed, p.x, p.y);
  std::variant<ContextTarget::Nothing, ContextTarget::ChartItself, std::string> target = ContextTarget::ChartItself{};
  if (!e) {
    clicked_key.reset();
    part_selection.reset();
  } else {
    target = e->id;
    const auto keys = selected_keys();
    // A part that is already selected leaves the whole selection standing, so a menu can act on
    // all of it; only an unselected part changes the selection first.
    if (std::find(keys.begin(), keys.end(), e->id) == keys.end()) {
      const Selection* cur = own_selection();
      const std::optional<Selection> current = cur ? std::optional<Selection>(*cur) : std::nullopt;
      part_selection = std::pair{view->chart.key, overlay_geom::select_in(*e, current ? &*current : nullptr,
                                                                          view->chart.value_sides(), view->chart.placed)};
      clicked_key = e->id;
    }
  }
  hover_key.reset();
  context_target = ContextTarget{x, y, std::move(target)};
  dirty = true;
  return true;
}

// ---- Hover -----------------------------------------------------------------

void OverlayState::hover_at(std::int32_t x, std::int32_t y) {
  if (drag || press_target.kind == PressTarget::Kind::Gap) return;
  // Writes and marks dirty only on a real change, so motion within the same part does not cause a
  // repaint.
  auto set = [&](auto& field, auto value) {
    if (field != value) {
      field = value;
      dirty = true;
    }
  };
  set(orient_hover, handles->orientation_hit(*this, x, y));
  set(eye_hover, view && handles->eye_hit(*this, x, y));
  set(chip_hover, view && handles->chip_hit(*this, x, y, false));
  bracket_hover_at(x, y);
  auto hit = slide->chart_at(x, y);
  if (!hit) hit = outside_hit(x, y);
  bool on_open = view && hit && hit->id == view->chart_id;
  if (!view || !view->opened) {
    set(hover_frame, std::optional<Frame>{});
    const std::optional<ChartId> now = hit ? std::optional<ChartId>(hit->id) : std::nullopt;
    // While no chart is open, only the hovered chart is tracked. A change ends the call here, and
    // the checks further down run on the next motion.
    if (hovered_chart != now) {
      hovered_chart = now;
      hover_key.reset();
      hover_changed = true;
      dirty = true;
      return;
    }
    on_open = false;
  } else if (hit && !on_open) {
    // The veil is for charts that could still be picked; one that is already selected gets none.
    if (!slide->contains(hit->id)) {
      set(hover_frame, std::optional<Frame>(hit->frame));
    } else {
      set(hover_frame, std::optional<Frame>{});
    }
  } else {
    set(hover_frame, std::optional<Frame>{});
  }
  const bool interactive = mode.empty();
  const bool usable = on_open && interactive && others.empty();
  const SlidePoint p = view ? view->point(x, y) : SlidePoint{};
  const auto* f = view ? frame_element(*view) : nullptr;
  const bool in_rect = view && view->pixel_rect.contains(x, y);
  const bool has_break = usable && opened() != nullptr;
  const bool plot = view && on_plot(p.x, p.y);
  const overlay_geom::Placed* under = view ? overlay_geom::hit_test(view->chart.placed, p.x, p.y) : nullptr;
  std::optional<std::string> candidate;
  if (usable && in_rect && !has_break) {
    if (!plot) {
      if (under) {
        const auto keys = selected_keys();
        // A part that is selected already is not offered as a hover candidate, so it does not get
        // a second highlight.
        if (std::find(keys.begin(), keys.end(), under->id) == keys.end()) candidate = under->id;
      }
    } else if (!plot_selected()) {
      candidate = "plotArea";
    }
  }
  set(margin_hover, view && candidate && !inside(f, p));
  set(empty_hover, usable && view->opened && part_selection && inside(f, p) && !under && !plot);
  set(background_hover, usable && !has_break && in_rect && inside(f, p) && !under && !plot && inner_grip == 8);
  // The times restart only when the key changes, so resting on one part lets its hover age grow.
  // Leaving clears hover_ms but keeps hover_key_ms.
  if (candidate != hover_key) {
    hover_key = candidate;
    dirty = true;
    if (candidate) {
      hover_ms = hover_key_ms = platform::now_ms(platform);
    } else {
      hover_ms.reset();
    }
  }
  set(hovered_handle, usable ? handles->under(*this, x, y) : std::nullopt);
}

// ---- Keys and the chart selection --------------------------------------------

bool OverlayState::escape() {
  // Escape undoes one layer at a time: a move, then a resize, then the spacing nudge, then the
  // part selection. Only an interrupted gesture reaches the end, where capture is released.
  if (move_started()) {
    move_cancel();
  } else if (resize) {
    resize_cancel();
  } else if (!drag) {
    if (nudge_spacing) {
      nudge_spacing.reset();
      dirty = true;
      return true;
    }
    // A selected plot area is dropped, yet false is returned, so the same key press can still
    // serve the caller.
    if (plot_selected()) {
      part_selection.reset();
      clicked_key.reset();
      return false;
    }
    if (part_selection) {
      part_selection.reset();
      clicked_key.reset();
      dirty = true;
      return true;
    }
    return false;
  } else {
    nudge_spacing.reset();
    // A keyboard drag is ended through end, not cancelled; a pointer drag is cancelled, and the
    // gesture is named only if cancel reports that something was running.
    if (drag->keyboard) {
      handles->end(*this);
    } else {
      click_drag = {false, 0, 0};
      if (handles->cancel(*this)) gesture = "drag_cancel";
    }
  }
  capture = 0;
  return true;
}

// Widens the present part selection through expand. With no selection, or with the plot area
// selected, there is nothing to start from and the key is left to the caller.
bool OverlayState::select_all() {
  const Selection* own = own_selection();
  if (!own || plot_selected()) return false;
  part_selection->second = overlay_geom::expand(*own, view->chart.placed);
  nudge_spacing.reset();
  dirty = true;
  return true;
}

// Adding a chart makes it the new anchor, removing one leaves the anchor alone. Part selection and
// range anchor belong to the former chart set and are dropped either way.
bool OverlayState::toggle_chart(const ChartId& id) {
  auto ids = slide->charts();
  auto it = std::find(ids.begin(), ids.end(), id);
  if (it != ids.end()) {
    ids.erase(it);
  } else {
    ids.push_back(id);
    anchor_chart = id;
  }
  slide->select_many(ids);
  part_selection.reset();
  range_anchor.reset();
  nudge_spacing.reset();
  hover_frame.reset();
  dirty = true;
  return true;
}

// The result is false even when something was cleared, because no part was hit; click passes it
// on, and press then marks the overlay dirty itself.
bool OverlayState::clear_selection() {
  clicked_key.reset();
  if (part_selection) {
    part_selection.reset();
    dirty = true;
  }
  return false;
}

// ---- Handles: none until the drag families install theirs ------------------

Handles::~Handles() = default;
// The base answers let the overlay run without drag families: None sends the press on to chart and
// part selection.
HandlePress Handles::press(OverlayState&, std::int32_t, std::int32_t) { return HandlePress::None; }
bool Handles::click(OverlayState&, std::int32_t, std::int32_t, platform::Mods) { return false; }
bool Handles::start_from_press(OverlayState&, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
  return false;
}
void Handles::move(OverlayState&, std::int32_t, std::int32_t, bool) {}
// Ends by dropping the drag without writing a command; a family that has a result to store must
// override this.
void Handles::end(OverlayState& state) { state.drag.reset(); }
// True only if a drag was running, which on_leave uses to decide on releasing capture and escape
// to name the gesture.
bool Handles::cancel(OverlayState& state) { return std::exchange(state.drag, std::nullopt).has_value(); }
std::optional<std::size_t> Handles::under(const OverlayState&, std::int32_t, std::int32_t) { return std::nullopt; }
bool Handles::drawn_at(const OverlayState&, std::int32_t, std::int32_t) { return false; }
bool Handles::orientation_hit(const OverlayState& state, std::int32_t x, std::int32_t y) {
  return state.orient_at(x, y);
}
bool Handles::eye_hit(const OverlayState& state, std::int32_t x, std::int32_t y) { return state.eye_at(x, y); }
// The flag is handed on unchanged; press asks with the right edge included, hover without it.
bool Handles::chip_hit(const OverlayState& state, std::int32_t x, std::int32_t y, bool right_inclusive) {
  return state.series_chip_at(x, y, right_inclusive);
}
std::optional<plv_pptx_ui_model::commands::Command> Handles::chip_command(const OverlayState& state) {
  // Without a view there is no document to build a command from, so the chip press then writes
  // nothing.
  if (!state.view) return std::nullopt;
  return series_labels::swap_side(state.view->chart.document);
}

}  // namespace plv_pptx_ui::overlay_model
