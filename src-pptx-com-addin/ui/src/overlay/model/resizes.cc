// Corner resizes of chart frames: the grips of the selected frames, the grip
// under a point, and the resize from press to release with snapping,
// followers and throttled layout previews.
#include <algorithm>
#include <cmath>

#include "plv_pptx_ui/overlay/inner_plot.h"
#include "plv_pptx_ui/overlay/model/state.h"

namespace plv_pptx_ui::overlay_model {

using overlay_resize::Corner;

namespace {

// The order matters: each chart's grips are emitted in it, so index 0 and index 3 are opposite
// corners that span the frame, the first four are true corners and the last four are edges. Grip
// numbers from hit tests index this order and are also cast to Corner.
constexpr std::array<Corner, 8> kCorners{Corner::TopLeft,     Corner::TopRight, Corner::BottomLeft,
                                         Corner::BottomRight, Corner::Top,      Corner::Bottom,
                                         Corner::Left,        Corner::Right};

// Rounds outwards so the pixel rectangle covers the whole box: edges 10.4 and 20.2 become 10 and
// 21.
PixelRect pixels(const paint::Box& b) {
  return PixelRect{to_pixel(std::floor(b.x0)), to_pixel(std::floor(b.y0)),
                   to_pixel(std::ceil(b.x1)), to_pixel(std::ceil(b.y1))};
}

std::optional<Frame> frame_of_scene(const View& v) { return v.chart.frame(); }

// Each component is compared separately and strictly, so a difference of exactly `by` in one of
// them already makes the frames different.
bool same_frame(const Frame& a, const Frame& b, double by) {
  return std::abs(a.x - b.x) < by && std::abs(a.y - b.y) < by && std::abs(a.w - b.w) < by &&
         std::abs(a.h - b.h) < by;
}

}  // namespace

// Lists eight grips per chart, the shown chart first if it has a frame, then the others; frames_px
// relies on these unbroken runs of eight. Outside editing, a part selection empties the list,
// which leaves room for the grey frame instead.
std::vector<CornerAt> OverlayState::corners_px() const {
  std::vector<CornerAt> out;
  if (!view || !(view->opened || mode == "editing")) return out;
  if (mode != "editing" && part_selection) return out;
  std::vector<std::pair<std::string, Frame>> charts;
  if (auto f = frame_of_scene(*view)) charts.emplace_back(view->chart.key, *f);
  for (const auto& o : others) charts.emplace_back(o.key, o.frame);
  for (auto& [key, frame] : charts) {
    // During a resize the frames come from the drag, not from the view, so the grips travel with
    // the pointer before the document has changed.
    if (resize) {
      if (key == resize->key) frame = resize->current;
      for (const auto& f : resize->others) {
        if (f.key == key) frame = f.current;
      }
    }
    for (Corner c : kCorners) {
      // Slide to pixels: with an origin of 100 and a scale of 2, a grip at slide position 40 lands
      // at pixel 180.
      const auto [gx, gy] = overlay_resize::grip_point(frame, c);
      out.push_back(CornerAt{key, frame, view->origin_x + gx * view->scale_x,
                             view->origin_y + gy * view->scale_y, false, c});
    }
  }
  return out;
}

// Cuts the flat grip list back into one group per chart. Grips 0 and 3, top left and bottom right,
// give the rectangle, and the full group stays attached so that a grip number can index it
// directly.
std::vector<std::pair<PixelRect, std::vector<CornerAt>>> OverlayState::frames_px() const {
  std::vector<std::pair<PixelRect, std::vector<CornerAt>>> out;
  const auto all = corners_px();
  for (std::size_t i = 0; i + 8 <= all.size(); i += 8) {
    std::vector<CornerAt> group(all.begin() + static_cast<std::ptrdiff_t>(i),
                                all.begin() + static_cast<std::ptrdiff_t>(i + 8));
    const PixelRect r{to_pixel(group[0].x), to_pixel(group[0].y), to_pixel(group[3].x),
                      to_pixel(group[3].y)};
    out.emplace_back(r, std::move(group));
  }
  return out;
}

// Offers the shown chart's frame on background hover when it is not selected as a whole. It yields
// nothing as soon as frames_px has a frame, so the two kinds of frame never appear together, and
// nothing while a gesture or a mode is active.
std::optional<std::tuple<PixelRect, Frame, std::vector<Corner>>> OverlayState::grey_frame() const {
  if (!view || !mode.empty() || drag || move_started() || resize) return std::nullopt;
  if (view->opened && !part_selection) return std::nullopt;
  if (!background_hover || !frames_px().empty()) return std::nullopt;
  const auto f = view->chart.frame();
  if (!f) return std::nullopt;
  const paint::Box b = view->rect(*f);
  std::vector<Corner> offered(kCorners.begin(), kCorners.end());
  if (const auto inner = inner_plot_px()) {
    // Edge grips only where the plot's edge leaves room for the plot's own.
    const double room = 11 * display_scale();
    const auto& i = inner->inner;
    // The four corners are kept in every case; an edge must earn its place. At display scale 1 a
    // plot top 8 pixels below the frame top drops the Top grip, while 12 pixels keeps it.
    // plot_handles applies the same distance the other way round.
    offered.assign(kCorners.begin(), kCorners.begin() + 4);
    if (std::abs(i[1] - b.y0) > room) offered.push_back(Corner::Top);
    if (std::abs(b.y1 - i[3]) > room) offered.push_back(Corner::Bottom);
    if (std::abs(i[0] - b.x0) > room) offered.push_back(Corner::Left);
    if (std::abs(b.x1 - i[2]) > room) offered.push_back(Corner::Right);
  }
  return std::tuple{pixels(b), *f, std::move(offered)};
}

// Tests the selected frames in list order and takes the first hit, so the shown chart wins where
// frames overlap. The grey frame is tried last and accepts just the grips grey_frame offered. All
// distances grow with the display scale.
std::optional<CornerAt> OverlayState::frame_grip_at(std::int32_t x, std::int32_t y) const {
  const double s = display_scale();
  const double arm = 13 * s, bar = 16 * s, tolerance = 5 * s;
  const std::vector<std::uint8_t> order{0, 1, 2, 3, 4, 5, 6, 7};
  for (const auto& [rect, grips] : frames_px()) {
    const overlay_inner_plot::Corners r{grips[0].x, grips[0].y, grips[3].x, grips[3].y};
    const auto g = overlay_inner_plot::frame_handle_at(r, order, x, y, arm, bar, tolerance);
    if (g != overlay_inner_plot::kNoGrip) return grips[g];
  }
  if (auto grey = grey_frame()) {
    const auto& [rect, frame, corners] = *grey;
    const paint::Box b = view->rect(frame);
    const overlay_inner_plot::Corners r{b.x0, b.y0, b.x1, b.y1};
    std::vector<std::uint8_t> offered;
    for (Corner c : corners) offered.push_back(static_cast<std::uint8_t>(c));
    const auto g = overlay_inner_plot::frame_handle_at(r, offered, x, y, arm, bar, tolerance);
    if (g != overlay_inner_plot::kNoGrip) {
      // The grey frame has no prepared CornerAt group to index, so the grip number is turned into
      // a Corner and its position is computed here.
      const Corner c = static_cast<Corner>(g);
      const auto [gx, gy] = overlay_resize::grip_point(frame, c);
      return CornerAt{view->chart.key,
                      frame,
                      view->origin_x + gx * view->scale_x,
                      view->origin_y + gy * view->scale_y,
                      false,
                      c};
    }
  }
  return std::nullopt;
}

// Decides which grip a press or hover at this pixel would take, on the frame or on the inner plot;
// a running drag or an absent view gives none.
std::optional<CornerAt> OverlayState::corner_at(std::int32_t x, std::int32_t y) {
  if (drag || !view) return std::nullopt;
  if (mode == "editing") {
    if (auto f = slide->edited_frame(x, y)) {
      const paint::Box b = view->rect(*f);
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Inside the frame being edited no grip is reported, even where one overlaps it. The borders
      // count as inside.
      if (fx >= b.x0 && fx <= b.x1 && fy >= b.y0 && fy <= b.y1) return std::nullopt;
    }
  }
  // With the plot area selected its own grips come first, so a grip that
  // lies on both resizes the plot area; otherwise the frame's grips win.
  auto inner = [&]() -> std::optional<CornerAt> {
    const auto hit = inner_at(x, y);
    const auto place = inner_plot_px();
    if (!hit || !place) return std::nullopt;
    const auto& i = place->inner;
    const Corner c = static_cast<Corner>(hit->grip);
    // The plot's corners are already in pixels, so the grip point needs no origin or scale, unlike
    // those of the chart frames. The frame passed along is still the chart's, in slide units.
    const auto [gx, gy] =
        overlay_resize::grip_point(Frame{i[0], i[1], i[2] - i[0], i[3] - i[1]}, c);
    return CornerAt{hit->key, hit->frame, gx, gy, true, c};
  };
  if (plot_selected()) {
    if (auto g = inner()) return g;
    return frame_grip_at(x, y);
  }
  if (auto g = frame_grip_at(x, y)) return g;
  return inner();
}

// Sets up the whole gesture at the press: selection, start frames, followers, snapping scene and
// preview. It returns false, without starting a resize, when no grip lies under the point.
bool OverlayState::resize_start(std::int32_t x, std::int32_t y) {
  const auto g = corner_at(x, y);
  if (!g) return false;
  auto open_for_parts = [&] {
    if (!view->opened) {
      slide->select(view->chart_id);
      view->opened = true;
    }
  };
  // An inner grip can be hit while the plot area is merely hovered, so the press first makes it
  // the selection. From then on the hover keys are no longer needed to keep its grips alive.
  if (g->inner && view) {
    if (!plot_selected()) {
      open_for_parts();
      part_selection =
          std::pair{g->key, overlay_geom::Selection{overlay_geom::Selection::Element{"plotArea"}}};
      hover_key.reset();
      // Both hover and click marks are dropped because the part selection now carries the target.
      clicked_key.reset();
    }
  } else if (frames_px().empty() && view) {
    // With no selected frames, a frame grip can only have come from the grey frame. Opening the
    // chart and clearing the part selection turns it into a regularly selected frame.
    open_for_parts();
    part_selection.reset();
    hover_key.reset();
    clicked_key.reset();
  }
  if (!view) return false;
  const double t0 = platform::now_ms(platform);
  Resize r;
  r.inner = g->inner;
  if (r.inner) {
    // The plot area is resized inside the frame it keeps its margins in.
    if (!view->chart.paddings) return false;
    const auto& p = *view->chart.paddings;
    r.paddings = p;
    // Paddings run left, top, right, bottom. A frame at 100, 50 of 400 by 300 with paddings 40,
    // 20, 10, 30 gives a plot at 140, 70 of 350 by 250.
    r.inner_start = r.inner_current = Frame{g->frame.x + p[0], g->frame.y + p[1],
                                            g->frame.w - p[0] - p[2], g->frame.h - p[1] - p[3]};
  }
  std::vector<ResizeOther> followers;
  // The shown chart is not among `others`, so it has to be added by hand when the gripped frame
  // belongs to another chart. A plot-area resize has no followers, since inner_plot_px requires
  // `others` to be empty.
  if (auto f = view->chart.frame(); f && !r.inner && g->key != view->chart.key)
    followers.push_back({view->chart.key, *f, *f});
  for (const auto& o : others) {
    if (o.key != g->key) followers.push_back({o.key, o.frame, o.frame});
  }
  Blueprint record;
  double reused_ms = 0;
  auto add = [&](const std::string& key) {
    // The shown chart's preview starts from the scene the view shows, as a
    // move's does: a large chart is not laid out again on the press. The
    // time its layout took still decides how often the preview follows.
    if (key == view->chart.key && view->chart.scene) {
      auto shared = std::make_shared<blueprint::Blueprint>(
          blueprint::Blueprint::of_laid(view->chart.document, view->chart.scene, platform));
      record.charts.push_back(
          BlueprintChart{key, shared, shared->scene(), shared->scene_w(), shared->scene_h()});
      // The reused layout cost nothing now but will on the first size change, so its earlier
      // duration is counted in.
      reused_ms += view->chart.laid_ms;
      return;
    }
    if (auto b = slide->blueprint(key)) {
      auto shared = std::make_shared<blueprint::Blueprint>(std::move(*b));
      record.charts.push_back(
          BlueprintChart{key, shared, shared->scene(), shared->scene_w(), shared->scene_h()});
    }
  };
  add(g->key);
  for (const auto& f : followers) add(f.key);
  const double t1 = platform::now_ms(platform);
  std::vector<std::string> keys{g->key};
  for (const auto& f : followers) keys.push_back(f.key);
  // The snapping scene is fetched once here, for the gripped chart and its followers, and every
  // update of the drag snaps against this same copy.
  r.scene = slide->scene(keys);
  r.key = g->key;
  r.others = std::move(followers);
  // `proposed` holds the frame the pointer asks for and `current` the one after snapping; both
  // start out equal to the untouched frame.
  r.start = r.current = r.proposed = g->frame;
  r.press = view->point(x, y);
  r.last_x = x;
  r.last_y = y;
  r.corner = g->corner;
  resize = std::move(r);
  if (!record.charts.empty()) {
    // A press that took 3 ms with a scene that once took 40 ms to lay out records 43 ms, which
    // puts the preview straight into the delayed mode of blueprint_layout.
    record.last_layout_ms = t1 - t0 + reused_ms;
    record.laid_at_ms = platform::now_ms(platform);
    blueprint = std::move(record);
  } else {
    blueprint.reset();
  }
  capture = 1;
  dirty = true;
  return true;
}

// Recomputes everything from the start frame and the press point, never from the previous update,
// so rounding and snapping do not build up along the drag.
void OverlayState::resize_update(std::int32_t x, std::int32_t y, platform::Mods m) {
  if (!view || !resize) return;
  Resize& r = *resize;
  const SlidePoint p = view->point(x, y);
  const double dx = p.x - r.press.x, dy = p.y - r.press.y;
  // Signs are turned so that positive always means larger: pulling a left grip 10 units to the
  // left gives dx = -10 and dxp = 10.
  const double dxp = overlay_resize::moves_left(r.corner) ? -dx : dx;
  const double dyp = overlay_resize::moves_top(r.corner) ? -dy : dy;
  const bool alt = (m & platform::kAlternate) != 0, shift = (m & platform::kShift) != 0;
  const bool centred = (m & platform::kPrimary) != 0;
  overlay_snap::SnapParams params;
  params.snap_on = !alt;
  params.grid = alt ? std::nullopt : r.scene.grid;
  // Seven screen pixels expressed in slide units, 3.5 at a scale of 2. The lower bound on the
  // scale keeps the division finite.
  params.tolerance = 7 / std::max(view->scale_x, 0.01);
  params.slide_w = r.scene.slide_w;
  params.slide_h = r.scene.slide_h;
  r.last_x = x;
  r.last_y = y;
  if (!r.inner) {
    // When centred, both sides move, so the size changes by twice the pointer's way: 100 wide and
    // pulled by 10 gives 120, with x moved back by 10.
    const double f = centred ? 2 : 1;
    const Frame& s = r.start;
    double w = overlay_resize::keeps_width(r.corner)
                   ? s.w
                   : std::max(s.w + f * dxp, overlay_resize::kMinSize);
    double h = overlay_resize::keeps_height(r.corner)
                   ? s.h
                   : std::max(s.h + f * dyp, overlay_resize::kMinSize);
    // Keeps the aspect ratio by the larger of the two factors: 200 by 100 pulled to 220 by 150
    // scales by 1.5 to 300 by 150. The third term stops the shorter side from falling below the
    // minimum, and the zero checks protect the divisions.
    if (shift && overlay_resize::is_true_corner(r.corner) && s.w > 0 && s.h > 0) {
      const double B = std::max({w / s.w, h / s.h, overlay_resize::kMinSize / std::min(s.w, s.h)});
      w = s.w * B;
      h = s.h * B;
    }
    Frame proposed{s.x, s.y, w, h};
    if (centred) {
      proposed.x = s.x + (s.w - w) / 2;
      proposed.y = s.y + (s.h - h) / 2;
    } else {
      // The edge opposite the grip stays put: x 100 and width 200 widened to 220 from the left
      // gives x 80. Taking the clamped width here keeps that true at the minimum size as well.
      if (overlay_resize::moves_left(r.corner)) proposed.x = s.x + s.w - w;
      if (overlay_resize::moves_top(r.corner)) proposed.y = s.y + s.h - h;
    }
    r.proposed = proposed;
    auto [current, guides] =
        overlay_snap::snap_resize(s, r.corner, shift, centred, proposed, params, r.scene.rects);
    r.current = current;
    r.guides = std::move(guides);
    // Followers get the change after snapping, applied to their own start frames, so they stay in
    // step with what the gripped chart really does.
    const double dw = r.current.w - s.w, dh = r.current.h - s.h;
    for (auto& o : r.others) o.current = overlay_resize::follow(o.start, r.corner, centred, dw, dh);
    blueprint_layout(false);
  } else {
    const Frame& s = r.inner_start;
    const double w =
        overlay_resize::keeps_width(r.corner) ? s.w : std::max(s.w + dxp, overlay_resize::kMinSize);
    const double h = overlay_resize::keeps_height(r.corner)
                         ? s.h
                         : std::max(s.h + dyp, overlay_resize::kMinSize);
    Frame proposed{s.x, s.y, w, h};
    if (overlay_resize::moves_left(r.corner)) proposed.x = s.x + s.w - w;
    if (overlay_resize::moves_top(r.corner)) proposed.y = s.y + s.h - h;
    auto [current, guides] =
        overlay_snap::snap_resize(s, r.corner, false, false, proposed, params, r.scene.rects);
    r.inner_current = current;
    r.guides = std::move(guides);
    const auto box = [](const Frame& f) { return overlay_inner_plot::Box{f.x, f.y, f.w, f.h}; };
    const auto frame = [](const overlay_inner_plot::Box& b) {
      return Frame{b[0], b[1], b[2], b[3]};
    };
    const auto grip = static_cast<std::uint8_t>(r.corner);
    // The pointer drags the plot, but the document stores the chart frame, so both the unsnapped
    // and the snapped plot are converted to frames with the margins known so far.
    r.proposed =
        frame(overlay_inner_plot::frame_for(box(r.start), grip, box(proposed), r.paddings));
    r.current = frame(overlay_inner_plot::frame_for(box(r.start), grip, box(current), r.paddings));
    // Layout comes first, as inner_follow_layout only accepts margins measured at the current
    // frame size.
    blueprint_layout(false);
    inner_follow_layout();
  }
  dirty = true;
}

// Finishes the drag: settles a plot resize, clears the gesture state, and only then writes the
// gripped chart and its followers in one call.
void OverlayState::resize_end() {
  if (!resize) return;
  if (resize->inner && !same_frame(resize->inner_current, resize->inner_start, 1e-9)) {
    // Titles, axes and the legend take their own room around the plot at the
    // new size; a few rounds let the frame settle on the real margins.
    for (int round = 0; round < 4; ++round) {
      // Forced, because a throttled layout could be postponed and leave the margins outdated. The
      // loop ends early once the frame no longer changes, or when there is no preview to measure.
      blueprint_layout(true);
      if (!inner_follow_layout()) break;
    }
  }
  Resize r = std::move(*resize);
  resize.reset();
  blueprint.reset();
  capture = 0;
  // Withdraws timer 5, which blueprint_layout requests for postponed previews.
  timer_requests.push_back(TimerRequest{5, false, 0});
  // A plain click on a grip, or a drag of less than a quarter unit in every component, leaves the
  // document untouched and reports no result.
  if (same_frame(r.current, r.start, 0.25)) {
    dirty = true;
    return;
  }
  std::vector<NewFrame> frames{NewFrame{r.key, r.current.x, r.current.y, r.current.w, r.current.h}};
  for (const auto& o : r.others)
    frames.push_back(NewFrame{o.key, o.current.x, o.current.y, o.current.w, o.current.h});
  auto done = slide->resize_many(frames);
  if (auto* e = std::get_if<DocError>(&done))
    warn(platform, "corner resize failed: " + e->message + " (" + std::string(e->code) + ")");
  result = DragResult{plv_json::Value(r.key), "corner_resize"};
  dirty = true;
}

// Drops the gesture without writing to the slide, as the dragged frames live only in `resize`. A
// call with no resize running does nothing.
void OverlayState::resize_cancel() {
  if (std::exchange(resize, std::nullopt)) {
    blueprint.reset();
    dirty = true;
  }
}

// Brings the preview scenes to the dragged sizes. Unforced calls may put the work off and set
// `pending`; a forced one does it at once.
void OverlayState::blueprint_layout(bool forced) {
  if (!resize || !blueprint) return;
  std::vector<std::pair<std::string, Frame>> targets{{resize->key, resize->current}};
  for (const auto& o : resize->others) targets.emplace_back(o.key, o.current);
  auto target_of = [&](const std::string& key) -> const Frame* {
    for (const auto& [k, f] : targets) {
      if (k == key) return &f;
    }
    return nullptr;
  };
  // Size alone counts: a chart that merely moved keeps its scene, as does one whose width and
  // height are both within 0.05 of the laid size.
  auto stale = [&](const BlueprintChart& c) {
    const Frame* t = target_of(c.key);
    return t && (std::abs(c.laid_w - t->w) >= 0.05 || std::abs(c.laid_h - t->h) >= 0.05);
  };
  const double t = platform::now_ms(platform);
  Blueprint& b = *blueprint;
  if (std::none_of(b.charts.begin(), b.charts.end(), stale)) {
    b.pending = false;
    return;
  }
  if (!forced) {
    // Above 24 ms a layout is too slow to run inside pointer updates, so it is left to the timer
    // entirely.
    if (b.last_layout_ms > 24) {
      b.pending = true;
      timer_requests.push_back(TimerRequest{5, true, 90});
      return;
    }
    // Faster layouts run directly but are spaced out: after one of 10 ms the next waits until 20
    // ms have passed, and the wait is at least 4 ms. While one is pending no second timer is
    // requested.
    if (t - b.laid_at_ms < std::max(2 * b.last_layout_ms, 4.0)) {
      if (!b.pending) {
        b.pending = true;
        timer_requests.push_back(TimerRequest{5, true, 12});
      }
      return;
    }
  }
  for (auto& c : b.charts) {
    if (!stale(c)) continue;
    const Frame* target = target_of(c.key);
    // If the layout fails, the old scene and its laid size stay, so the chart remains stale and is
    // tried again on a later call.
    auto laid = c.blueprint->at_size(target->w, target->h);
    if (auto* scene = std::get_if<plv_pptx_scene::Scene>(&laid)) {
      c.scene = std::make_shared<const plv_pptx_scene::Scene>(std::move(*scene));
      c.laid_w = target->w;
      c.laid_h = target->h;
    } else {
      warn(platform, "blueprint: layout failed: " + std::get<std::string>(laid));
    }
  }
  b.last_layout_ms = platform::now_ms(platform) - t;
  // The time stored is the start of this pass, so the spacing above includes the time the pass
  // itself took.
  b.laid_at_ms = t;
  b.pending = false;
}

bool OverlayState::inner_follow_layout() {
  // A plot-area resize moves the chart frame so that, once titles, axes and
  // legend are placed around the plot, the plot area lands where it was
  // dragged: the frame follows the margins the up-to-date preview measured.
  if (!resize || !resize->inner || !blueprint) return false;
  Resize& r = *resize;
  const auto entry = std::find_if(blueprint->charts.begin(), blueprint->charts.end(),
                                  [&](const BlueprintChart& c) { return c.key == r.key; });
  if (entry == blueprint->charts.end() || !entry->scene) return false;
  // Margins depend on the size, so a preview laid out for another size must not move the frame.
  if (std::abs(entry->laid_w - r.current.w) > 0.05 || std::abs(entry->laid_h - r.current.h) > 0.05)
    return false;
  const auto measured = overlay_inner_plot::margins(*entry->scene);
  if (!measured) return false;
  const auto box = [](const Frame& f) { return overlay_inner_plot::Box{f.x, f.y, f.w, f.h}; };
  const auto [frame, changed] =
      overlay_inner_plot::settle(box(r.start), static_cast<std::uint8_t>(r.corner),
                                 box(r.inner_current), box(r.current), *measured);
  // The measured margins replace the old ones, so the next resize_update converts the plot to a
  // frame with these.
  r.paddings = *measured;
  r.current = Frame{frame[0], frame[1], frame[2], frame[3]};
  return changed;
}

}  // namespace plv_pptx_ui::overlay_model
