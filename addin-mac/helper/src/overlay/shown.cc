// The overlay session of the shown slide: events into the interaction state,
// its outbox out as lines and requests for the dispatcher.
#include "plv_pptx_mac_helper/overlay/shown.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/overlay/hit.h"
#include "plv_pptx_mac_helper/overlay/lines.h"
#include "plv_pptx_ui/document.h"
#include "plv_pptx_ui/enabled.h"
#include "plv_pptx_ui/menu_model/delete_for.h"
#include "plv_pptx_ui/overlay/inner_plot.h"
#include "plv_pptx_ui/overlay/model/handle_drags.h"
#include "plv_pptx_ui/overlay/region.h"
#include "plv_pptx_ui/overlay/resize.h"
#include "plv_pptx_ui/same_scale.h"

namespace plv_pptx_mac_helper::overlay {
namespace {

namespace pf = plv_pptx_ui::platform;

// A pointer position off every chart and handle, where nothing is hovered.
constexpr std::int32_t kAway = -10000;
using om::OverlayState;

std::string one_d(double v) { return one(static_cast<float>(v)); }

std::string three_d(double v) { return three(static_cast<float>(v)); }

std::string frame_field(const Box& b) {
  return three_d(b.x) + "," + three_d(b.y) + "," + three_d(b.w) + "," + three_d(b.h);
}

// The "L" line that selects listed shapes by position, or clears with none.
std::string gap_line(const std::vector<std::pair<std::size_t, Box>>& shapes) {
  if (shapes.empty()) return "L\tgap\t-\t-\n";
  std::string indexes, frames;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    indexes += (i ? " " : "") + std::to_string(shapes[i].first);
    frames += (i ? " " : "") + frame_field(shapes[i].second);
  }
  return "L\tgap\t" + indexes + "\t" + frames + "\n";
}

std::string_view grip_cursor(plv_pptx_ui::overlay_resize::Corner c) {
  using plv_pptx_ui::overlay_resize::Corner;
  switch (c) {
    case Corner::TopLeft:
    case Corner::BottomRight:
      return "nwse";
    case Corner::TopRight:
    case Corner::BottomLeft:
      return "nesw";
    case Corner::Top:
    case Corner::Bottom:
      return "ns";
    case Corner::Left:
    case Corner::Right:
      return "ew";
  }
  return "arrow";
}

bool is_corner(plv_pptx_ui::overlay_resize::Corner c) {
  return static_cast<std::uint8_t>(c) <=
         static_cast<std::uint8_t>(plv_pptx_ui::overlay_resize::Corner::BottomRight);
}

// Key codes of the bridge's arrow key names; 0 for any other key.
int arrow_code(std::string_view name) {
  if (name == "left") return 37;
  if (name == "up") return 38;
  if (name == "right") return 39;
  if (name == "down") return 40;
  return 0;
}

}  // namespace

Shown::Shown(std::function<std::string()> ids) : known_(std::make_shared<Known>()) {
  known_->ids = std::move(ids);
  state_.slide = std::make_unique<MacSlide>(known_);
  state_.slide_scene = [slide = state_.slide.get()](std::string_view key) {
    return slide->scene({std::string(key)});
  };
}

void Shown::bind(protocol::Shown& slot) { known_->slot = &slot; }

void Shown::set_map(double origin_x, double origin_y, double scale, std::int32_t width,
                    std::int32_t height) {
  known_->map = Map{origin_x, origin_y, scale, 0, 0, std::max(width, 0), std::max(height, 0)};
}

std::string Shown::current() const { return known_->slot ? known_->slot->current : std::string(); }

// ---- Views -------------------------------------------------------------------

namespace {

// The views built ahead for this thread (the main thread's: only it shows
// charts), newest first.
thread_local std::vector<ViewAhead> t_offered;

bool same_state(const ViewAhead& v, std::string_view key, std::string_view text, double x,
                double y) {
  return v.key == key && v.x == x && v.y == y && v.text == text;
}

// The view built ahead of the chart as it stands, taken; none when there is
// none (the caller builds it).
std::optional<std::variant<om::Chart, std::string_view>> taken_view(const chart::Chart& chart) {
  for (auto it = t_offered.begin(); it != t_offered.end(); ++it) {
    if (!it->built ||
        !same_state(*it, chart.id, chart.committed, chart.anchor_left, chart.anchor_top))
      continue;
    std::optional<std::variant<om::Chart, std::string_view>> out = std::move(*it->built);
    t_offered.erase(it);
    return out;
  }
  return std::nullopt;
}

}  // namespace

ViewAhead build_view_ahead(std::string key, std::string text, double x, double y) {
  ViewAhead v{std::move(key), std::move(text), x, y, nullptr};
  v.built = std::make_shared<std::variant<om::Chart, std::string_view>>(
      om::build_chart(v.key, v.text, x, y));
  return v;
}

void offer_view(ViewAhead view) {
  std::erase_if(t_offered, [&](const ViewAhead& v) { return v.key == view.key; });
  t_offered.insert(t_offered.begin(), std::move(view));
  if (t_offered.size() > 2) t_offered.resize(2);
}

bool view_offered(std::string_view key, std::string_view text, double x, double y) {
  return std::any_of(t_offered.begin(), t_offered.end(),
                     [&](const ViewAhead& v) { return same_state(v, key, text, x, y); });
}

void drop_offered_views() { t_offered.clear(); }

bool Shown::views(const chart::Chart& chart) const {
  return state_.view && state_.view->chart.key == chart.id &&
         state_.view->chart.text == chart.committed && state_.view->chart.x == chart.anchor_left &&
         state_.view->chart.y == chart.anchor_top;
}

std::variant<om::View, std::string> view_of(const chart::Chart& chart,
                                            std::optional<om::View> previous,
                                            const om::ChartId& key, const Map& map, bool opened) {
  om::View view;
  const bool same = previous && previous->chart.key == chart.id &&
                    previous->chart.text == chart.committed &&
                    previous->chart.x == chart.anchor_left && previous->chart.y == chart.anchor_top;
  if (same) {
    view = std::move(*previous);
  } else {
    auto built = taken_view(chart);
    if (!built)
      built = om::build_chart(chart.id, chart.committed, chart.anchor_left, chart.anchor_top);
    if (auto* why = std::get_if<std::string_view>(&*built)) return std::string(*why);
    view.chart = std::get<om::Chart>(std::move(*built));
  }
  view.origin_x = map.origin_x;
  view.origin_y = map.origin_y;
  view.scale_x = view.scale_y = map.scale;
  view.pixel_rect = om::PixelRect{map.pane_x0, map.pane_y0, map.pane_x1, map.pane_y1};
  view.chart_id = key;
  view.opened = opened;
  const double dpi = std::round(std::clamp(map.scale, 0.0, 1000.0) * 96);
  view.dpi = static_cast<std::uint32_t>(std::max(dpi, 1.0));
  return view;
}

void Shown::sync(const protocol::Helper& helper) {
  protocol::Shown* slot = known_->slot;
  if (!slot) return;
  // 1. Charts no longer framed on the slide leave the selection.
  std::vector<om::ChartId> keep;
  for (const auto& key : known_->selection()) {
    const auto id = known_->id_of(key);
    const bool framed = id && std::any_of(slot->known.frames.begin(), slot->known.frames.end(),
                                          [&](const protocol::Frame& f) { return f.id == *id; });
    if (framed) keep.push_back(key);
  }
  if (keep.size() != slot->selected.size()) known_->set_selection(keep);
  // 2. The chart to open.
  std::optional<om::ChartId> chosen;
  bool by_selection = true;
  const auto anchor = state_.anchor_chart;
  if (keep.size() == 1) {
    chosen = keep.front();
  } else if (keep.size() > 1) {
    chosen = anchor && std::find(keep.begin(), keep.end(), *anchor) != keep.end() ? *anchor
                                                                                  : keep.back();
    state_.anchor_chart = chosen;
  } else if (anchor) {
    const auto id = known_->id_of(*anchor);
    if (id && std::any_of(slot->known.frames.begin(), slot->known.frames.end(),
                          [&](const protocol::Frame& f) { return f.id == *id; })) {
      chosen = anchor;
      by_selection = false;
    }
  }
  // 3. Its view.
  std::optional<om::View> view;
  const chart::Chart* held = nullptr;
  if (chosen && known_->map) {
    if (auto id = known_->id_of(*chosen)) held = helper.held(*id);
  }
  if (held) {
    std::optional<om::View> previous;
    if (state_.view) previous = std::move(*state_.view);
    auto made = view_of(*held, std::move(previous), *chosen, *known_->map, by_selection);
    if (auto* v = std::get_if<om::View>(&made)) view = std::move(*v);
  }
  if (!view) {
    state_.view.reset();
    state_.others.clear();
    state_.part_selection.reset();
    return;
  }
  // 4. The part selection stays only on the chart it was made on.
  if (state_.part_selection && state_.part_selection->first != view->chart.key)
    state_.part_selection.reset();
  // 5. The other selected charts.
  state_.others.clear();
  if (keep.size() > 1) {
    for (const auto& key : keep) {
      if (key == *chosen) continue;
      const auto id = known_->id_of(key);
      const chart::Chart* other = id ? helper.held(*id) : nullptr;
      if (!other) continue;
      om::Other o;
      o.key = *id;
      o.frame =
          om::Frame{other->anchor_left, other->anchor_top, other->scene.width, other->scene.height};
      o.linkable = plv_pptx_ui::same_scale::Linkable::of(*id, other->document);
      const plv_json::Value* type = plv_json::find(other->document, "chartType");
      const bool round = type && type->is_string() &&
                         (type->get_ref<const std::string&>() == "pie" ||
                          type->get_ref<const std::string&>() == "donut");
      if (!round) {
        if (auto m = plv_pptx_ui::overlay_inner_plot::margins(other->scene)) {
          o.paddings = *m;
          o.kind = 1;
        }
      }
      state_.others.push_back(std::move(o));
    }
  }
  // 6. Installed, keeping the selection on drawn parts.
  state_.view = std::move(view);
  state_.keep_selection_drawn();
}

// ---- Pointer, keys, timers ---------------------------------------------------

bool Shown::on_card(std::int32_t x, std::int32_t y) const {
  return card_box_ && card_box_->x0 <= x && x <= card_box_->x1 && card_box_->y0 <= y &&
         y <= card_box_->y1;
}

bool Shown::pointer(std::uint8_t kind, std::int32_t x, std::int32_t y, pf::Mods mods) {
  (void)mods;  // the model reads the held modifiers through the platform
  hovering_ = kind == 0;
  // The toolbar card is drawn over the slide and its charts. The add-in
  // runs the card's controls itself; a press between them, and the drag
  // and release that end it, are the card's too, not the chart part's
  // drawn beneath, and the pointer over the card shows no part beneath it
  // as hovered.
  const bool over_card = on_card(x, y);
  card_right_ = kind == 4 && over_card;
  if (kind == 2) card_pressed_ = over_card;
  if (card_pressed_ || card_right_) {
    if (kind == 3 || kind == 5) card_pressed_ = false;
    pending_cursor_ = "arrow";
    return true;
  }
  if (kind == 0 && over_card) x = y = kAway;
  pointer_ = Point{static_cast<double>(x), static_cast<double>(y)};
  bool taken = false;
  switch (kind) {
    case 0:
    case 1:
      state_.on_motion(x, y, kind == 0);
      break;
    case 2: {
      state_.resize_cancel();
      state_.move_cancel();
      if (state_.drag && !state_.drag->keyboard) state_.handles->cancel(state_);
      if (state_.resize_start(x, y)) {
        taken = true;
      } else {
        switch (state_.handles->press(state_, x, y)) {
          case om::HandlePress::Started:
            taken = true;
            break;
          case om::HandlePress::ThroughPress:
          case om::HandlePress::None:
            taken = state_.press(x, y, false);
            break;
        }
      }
      state_.dirty = true;
      break;
    }
    case 3:
      state_.on_release(x, y);
      state_.dirty = true;
      break;
    case 4:
      taken = state_.press(x, y, true);
      state_.dirty = true;
      break;
    default:
      state_.on_leave();
      break;
  }
  if (!state_.move_started()) pending_cursor_ = cursor_name(x, y);
  return taken;
}

// The element under the pointer, else the first selected part of the open
// chart: the one an accessibility client should hear about, and the one a
// right press opens the menu of. A press on an axis's line or tick mark
// selects the whole axis, whose first selected part is one of its labels:
// that label's menu acts on one tick, so the press names the axis line, and
// a press on a label of the axis that label, as the toolbar card does. The pointer always moves onto a part before it is
// right-clicked, so that press must name it again.
std::optional<std::string> Shown::take_element_report(bool always) {
  // A right press on the toolbar card opens no element's menu.
  if (std::exchange(card_right_, false)) return std::nullopt;
  std::string now;
  const auto* pressed = always ? std::get_if<std::string>(&state_.context_target.target) : nullptr;
  const auto* own = state_.own_selection();
  const auto* axis = own ? std::get_if<plv_pptx_ui::overlay_geom::Selection::Axis>(&own->value) : nullptr;
  const auto on_axis = [&](const std::string& key) {
    return key == "axisLine-" + axis->side || key.starts_with("tickMark-" + axis->side + "-");
  };
  if (pressed && *pressed == "match-size") {
    now = *pressed;  // one of several selected charts: their sizes' menu
  } else if (pressed && axis && on_axis(*pressed)) {
    now = "axisLine-" + axis->side;
  } else if (pressed && axis && pressed->starts_with("axisLabel-" + axis->side + "-")) {
    now = *pressed;  // the label pressed, not the axis's first
  } else if (state_.hover_key) {
    now = *state_.hover_key;
  } else if (const auto keys = state_.selected_keys(); !keys.empty()) {
    now = keys.front();
  }
  if (now == reported_ && !always) return std::nullopt;
  reported_ = now;
  return now;
}

bool Shown::key(std::string_view name, pf::Mods mods) {
  if (name == "esc") {
    if (state_.escape()) return true;
    if (!state_.drag && !known_->selection().empty()) {
      known_->set_selection({});
      state_.anchor_chart.reset();
      state_.gesture = "escape";
      state_.dirty = true;
      return true;
    }
    return false;
  }
  if (name == "all") {
    if (state_.select_all()) return true;
    return !known_->selection().empty();
  }
  if (name == "dup") {
    const auto selected = known_->selection();
    if (selected.empty()) return false;
    std::vector<std::string> ids;
    for (const auto& k : selected) {
      if (auto id = known_->id_of(k)) ids.push_back(*id);
    }
    Copies c{12, 12, {}};
    std::vector<om::ChartId> copies;
    for (const auto& id : ids) {
      std::string fresh = known_->ids ? known_->ids() : id + "-copy";
      copies.push_back(known_->pick(fresh));
      c.pairs.emplace_back(id, std::move(fresh));
    }
    known_->set_selection(copies);
    if (!copies.empty()) state_.anchor_chart = copies.front();
    known_->pending = std::move(c);
    state_.gesture = "duplicate";
    return true;
  }
  if (const int code = arrow_code(name)) return arrow(code, mods);
  if (name == "del") return delete_parts();
  return false;
}

// Delete over selected parts of the open chart deletes them in one command;
// without parts (or with only the plot area) the key is PowerPoint's, which
// deletes the chart itself; while a text is edited in place it is the
// text's.
bool Shown::delete_parts() {
  if (!state_.view || !plv_pptx_ui::enabled::is_on() || !state_.mode.empty() || state_.drag ||
      !state_.own_selection() || state_.plot_selected()) {
    return false;
  }
  const auto& document = state_.view->chart.document;
  std::vector<std::string> ids, breaks;
  for (const auto& key : state_.selected_keys()) {
    std::string id = key;
    if (auto b = plv_pptx_ui::overlay_geom::break_of(key)) {
      // A break is drawn as several elements and deleted once.
      if (std::find(breaks.begin(), breaks.end(), *b) != breaks.end()) continue;
      breaks.push_back(*b);
    } else if (plv_pptx_engine::shaded_regions::region_id_of(key)) {
      if (auto d = plv_pptx_ui::overlay_region::engine_delete_key(document, key))
        id = std::move(*d);
    }
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
  }
  auto laid = plv_pptx_ui::platform::layout(state_.platform, document);
  const auto* scene = std::get_if<plv_pptx_scene::Scene>(&laid);
  if (!scene) return false;
  if (auto command = plv_pptx_ui::menu_model::delete_for(document, *scene, ids))
    state_.command = std::move(*command);
  state_.part_selection.reset();
  state_.dirty = true;
  return true;
}

// Arrow keys: the open chart's parts first; else the selected chart frames
// move by a screen pixel, applied 600 ms after the last key, or with Shift
// resize about their centres at once.
bool Shown::arrow(int code, pf::Mods mods) {
  const bool shift = (mods & pf::kShift) != 0, fine = (mods & pf::kPrimary) != 0;
  if (state_.arrow(code, shift)) return true;
  const auto selected = known_->selection();
  if (selected.empty()) return false;
  std::vector<std::string> ids;
  std::vector<plv_pptx_ui::document::Frame> frames;
  for (const auto& k : selected) {
    const auto id = known_->id_of(k);
    const auto* f = id ? frame_of(*known_, *id) : nullptr;
    if (!f) continue;
    ids.push_back(*id);
    frames.push_back({f->left, f->top, f->width, f->height});
  }
  if (frames.empty()) return false;
  const bool horizontal = code == 37 || code == 39;
  if (shift) {
    const auto next =
        plv_pptx_ui::document::resized_by_key(frames, horizontal, code == 38 || code == 39, fine);
    Resizes r;
    for (std::size_t i = 0; i < next.size(); ++i)
      r.frames.push_back(Resize{ids[i], next[i].x, next[i].y, next[i].w, next[i].h});
    known_->pending = std::move(r);
    return true;
  }
  // One pixel of the slide view; the slide description names no grid, so
  // moves do not snap to one.
  double zoom = 1;
  if (state_.view) zoom = state_.view->scale_x / std::max(state_.view->dpi / 96.0, 1.0);
  const double d =
      plv_pptx_ui::document::nudge_pt(frames, horizontal, code == 39 || code == 40, fine, false, 0,
                                      kSlideWidth, kSlideHeight, zoom, zoom);
  (horizontal ? known_->nudge_x : known_->nudge_y) += d;
  state_.timer_requests.push_back(om::TimerRequest{40, true, 600});
  return true;
}

void Shown::timer(std::uint64_t id) {
  timers_.push_back(timer_line(id, std::nullopt));
  if (id == 5) {
    state_.blueprint_layout(true);
    state_.inner_follow_layout();
    state_.dirty = true;
  } else if (id == om::kKeyboardDragTimer) {
    // The keys have stopped: the keyboard drag writes what they did.
    if (state_.drag && state_.drag->keyboard) state_.handles->end(state_);
  } else if (id == 40) {
    const double dx = std::exchange(known_->nudge_x, 0), dy = std::exchange(known_->nudge_y, 0);
    const auto selected = known_->selection();
    if ((dx != 0 || dy != 0) && !selected.empty()) {
      Moves m{dx, dy, {}};
      for (const auto& k : selected) {
        if (auto i = known_->id_of(k)) m.ids.push_back(*i);
      }
      known_->pending = std::move(m);
    }
  }
}

bool Shown::slide_tab(bool backwards) {
  const auto selected = known_->selection();
  if (selected.empty()) return false;
  const auto id = known_->id_of(selected.back());
  const auto items = known_->items();
  auto at = std::find_if(items.begin(), items.end(),
                         [&](const Listed& l) { return id && l.chart == id; });
  if (at == items.end()) return false;
  const std::size_t n = items.size(), i = static_cast<std::size_t>(at - items.begin());
  const std::size_t next = backwards ? (i + n - 1) % n : (i + 1) % n;
  if (items[next].chart) {
    known_->set_selection({known_->pick(*items[next].chart)});
  } else {
    known_->set_selection({});
    gap_request_ = next;
  }
  state_.part_selection.reset();
  state_.anchor_chart.reset();
  state_.gesture = "tab";
  state_.dirty = true;
  return true;
}

std::string Shown::cursor_name(std::int32_t x, std::int32_t y) {
  if (state_.handles->orientation_hit(state_, x, y) || state_.handles->eye_hit(state_, x, y) ||
      (state_.view && state_.handles->chip_hit(state_, x, y, true))) {
    return "hand";
  }
  if (state_.resize) return std::string(grip_cursor(state_.resize->corner));
  if (auto grip = state_.frame_grip_at(x, y)) return std::string(grip_cursor(grip->corner));
  // The running drag's handle keeps its cursor wherever the pointer goes;
  // otherwise the handle under the point shows it. Only cursors that say
  // which way a handle moves are shown: any other is the plain arrow.
  std::optional<plv_pptx_ui::overlay_handles::Handle> handle;
  if (state_.drag && state_.drag->handle) {
    handle = state_.drag->handle;
  } else if (state_.view) {
    handle = om::handle_at(state_, x, y);
  }
  if (handle) {
    const std::string_view c = plv_pptx_ui::overlay_handles::Handle::cursor(*handle);
    if (c == "ns" || c == "ew" || c == "nwse" || c == "nesw" || c == "move") return std::string(c);
  }
  return "arrow";
}

// ---- Lines -------------------------------------------------------------------

void Shown::write_cursor(const std::string& name, std::string& answer) {
  if (name == cursor_) return;
  cursor_ = name;
  answer += "z\t" + name + "\n";
}

void Shown::slide_click(const om::GapPress& press, std::string& answer) {
  auto from = state_.slide->slide_point(press.press_x, press.press_y);
  auto to = state_.slide->slide_point(press.release_x, press.release_y);
  if (!from || !to) return;
  const auto items = known_->items();
  const bool click = std::abs(press.release_x - press.press_x) < 4 &&
                     std::abs(press.release_y - press.press_y) < 4;
  if (click) {
    for (std::size_t i = items.size(); i-- > 0;) {
      const Listed& l = items[i];
      const bool in =
          l.boxes.empty()
              ? hit(ShapeFrame{l.frame.x, l.frame.y, l.frame.w, l.frame.h, l.rotation, l.ellipse},
                    to->x, to->y)
              : std::any_of(l.boxes.begin(), l.boxes.end(),
                            [&](const Box& b) { return in_box(b.x, b.y, b.w, b.h, to->x, to->y); });
      if (!in) continue;
      if (l.chart) {
        state_.slide->select(known_->pick(*l.chart));
        state_.anchor_chart.reset();
        state_.gesture = "release";
      } else {
        answer += gap_line({{i, l.frame}});
      }
      return;
    }
    answer += gap_line({});
    return;
  }
  const double x0 = std::min(from->x, to->x), x1 = std::max(from->x, to->x);
  const double y0 = std::min(from->y, to->y), y1 = std::max(from->y, to->y);
  std::vector<std::pair<std::size_t, Box>> inside;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Box& f = items[i].frame;
    if (f.x >= x0 && f.y >= y0 && f.x + f.w <= x1 && f.y + f.h <= y1) inside.emplace_back(i, f);
  }
  answer += gap_line(inside);
}

Requests Shown::flush(std::string& answer) {
  if (state_.capture != 2) answer += std::string("c\t") + (state_.capture == 1 ? "1" : "0") + "\n";
  state_.capture = 2;
  if (state_.move_cursor != 2) {
    const bool copying = state_.move_started() &&
                         std::get<plv_pptx_ui::overlay_move::Started>(state_.move_state).copy;
    write_cursor(state_.move_cursor == 1 ? (copying ? "drag-copy" : "move") : "arrow", answer);
    state_.move_cursor = 2;
    pending_cursor_.reset();
  } else if (pending_cursor_) {
    write_cursor(*pending_cursor_, answer);
    pending_cursor_.reset();
  }
  for (const auto& line : timers_) answer += line;
  timers_.clear();
  for (const auto& t : state_.timer_requests) {
    answer += timer_line(t.id, t.on ? std::optional<std::uint64_t>(t.delay_ms) : std::nullopt);
  }
  state_.timer_requests.clear();
  if (gap_request_) {
    const auto items = known_->items();
    if (*gap_request_ < items.size())
      answer += gap_line({{*gap_request_, items[*gap_request_].frame}});
    gap_request_.reset();
  }
  if (auto press = std::exchange(state_.gap_press, std::nullopt)) slide_click(*press, answer);
  // The painter keeps the hinted element itself; a press on a docked-spacing
  // handle is what counts as having seen the hint.
  if (std::exchange(state_.drag_started, false)) {
    MacHost host;
    state_.see_hint(host);
  }
  Requests out;
  out.frame = std::exchange(known_->pending, std::nullopt);
  if (auto command = std::exchange(state_.command, std::nullopt)) {
    out.command =
        Command{"overlay", [c = std::move(*command)](chart::Chart& chart, const chart::Cx& cx) {
                  return chart.run_command(c, cx);
                }};
  }
  if (auto writes = std::exchange(state_.writes, std::nullopt)) {
    out.writes = Writes{writes->name, std::move(writes->writes)};
  }
  if (auto gesture = std::exchange(state_.gesture, std::nullopt))
    out.reason = std::string(*gesture);
  state_.result.reset();
  out.click_pending = state_.pending_click.has_value();
  return out;
}

void Shown::paint(std::string& answer) {
  state_.dirty = false;
  card_box_.reset();
  MacHost host(known_->slot);
  const auto painted = state_.ops(host);
  if (!painted || painted->ops.empty() || !painted->dirty) {
    answer += bounds_line(0, 0, 0, 0);
    return;
  }
  const auto& d = *painted->dirty;
  answer += bounds_line(d.left, d.top, d.right, d.bottom);
  if (state_.view) {
    // The handles of the selection, named by the drag each starts.
    const auto& v = *state_.view;
    for (const auto& h : plv_pptx_ui::overlay_model::handles(state_)) {
      const auto [hx, hy] = plv_pptx_ui::overlay_handles::Handle::at(h);
      answer += "t\t" + std::string(plv_pptx_ui::overlay_handles::Handle::drag_kind(h)) + "\t" +
                one_d(v.origin_x + hx * v.scale_x) + "\t" + one_d(v.origin_y + hy * v.scale_y) +
                "\n";
    }
    for (const auto& c : state_.corners_px()) {
      if (!is_corner(c.corner)) continue;
      answer += "t\tcorner_" + std::string(plv_pptx_ui::overlay_resize::name(c.corner)) + "\t" +
                one_d(c.x) + "\t" + one_d(c.y) + "\n";
    }
    if (const auto chip = state_.series_chip()) {
      answer += "t\tseries_label_side\t" +
                one_d(v.origin_x + (chip->x + chip->width / 2) * v.scale_x) + "\t" +
                one_d(v.origin_y + (chip->y + chip->height / 2) * v.scale_y) + "\n";
    }
  }
  for (const auto& op : painted->ops) op_line(answer, op);
}

void Shown::card(chart::Chart& chart, std::string& answer) {
  const std::int32_t width = known_->map ? known_->map->pane_x1 : 0;
  const std::int32_t height = known_->map ? known_->map->pane_y1 : 0;
  MacHost host;
  const std::size_t before = answer.size();
  overlay::card(state_, chart, width, height, answer, card_scale_, host.now_ms());
  if (answer.size() > before) card_box_ = chart.card.rect;
}

// ---- Replays for the settle step -----------------------------------------------

std::optional<Point> Shown::last_pointer() const { return pointer_; }

void Shown::hover_at(double x, double y) { state_.hover_at(om::to_pixel(x), om::to_pixel(y)); }

void Shown::cursor_at(double x, double y, std::string& answer) {
  write_cursor(cursor_name(om::to_pixel(x), om::to_pixel(y)), answer);
}

std::optional<Click> Shown::take_click() {
  auto p = std::exchange(state_.pending_click, std::nullopt);
  if (!p) return std::nullopt;
  std::uint32_t mods = 0;
  if (p->primary) mods |= pf::kPrimary;
  if (p->shift) mods |= pf::kShift;
  if (p->alternate) mods |= pf::kAlternate;
  return Click{static_cast<double>(p->x), static_cast<double>(p->y), p->right, mods};
}

void Shown::click(const Click& c) {
  state_.click(om::to_pixel(c.x), om::to_pixel(c.y), c.modifiers);
}

void Shown::right_press(double x, double y) {
  state_.right_press(om::to_pixel(x), om::to_pixel(y));
}

Interaction Shown::interaction() const {
  Interaction i;
  if (state_.view) i.view_chart = state_.view->chart.key;
  i.engaged = state_.view && state_.view->opened;
  if (state_.plot_selected()) {
    // The plot area is selected though nothing of it is a drawn part: it
    // is named as itself, not as an empty selection.
    i.target = "plotArea";
  } else if (state_.part_selection) {
    const auto keys = state_.selected_keys();
    std::string t;
    for (const auto& k : keys) t += (t.empty() ? "" : " ") + k;
    i.target = t.empty() ? std::string("-") : t;
  }
  return i;
}

}  // namespace plv_pptx_mac_helper::overlay
