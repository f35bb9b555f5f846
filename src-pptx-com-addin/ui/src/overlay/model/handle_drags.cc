// Handle drags on the overlay state: the handle list of the selection, hit
// testing, starting, moving, ending and cancelling the running drag.
#include "plv_pptx_ui/overlay/model/handle_drags.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plv_pptx_engine/chart/scene_paths.h"
#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "plv_pptx_ui/overlay/geom/hit.h"
#include "plv_pptx_ui/overlay/handles/part_handles.h"
#include "plv_pptx_ui/overlay/shadow_axis.h"

namespace plv_pptx_ui::overlay_model {

namespace oh = overlay_handles;
using oh::Handle;
using overlay_geom::Placed;
using overlay_geom::Selection;

namespace {

// Segments, points, lines and areas count. In a chart with none of them handles() offers nothing
// at all, not even for the legend or a text box.
bool has_parts_to_grip(const std::vector<Placed>& placed) {
  return std::any_of(placed.begin(), placed.end(), [](const Placed& p) {
    return p.kind == plv_pptx_scene::ElementKind::Segment || p.kind == plv_pptx_scene::ElementKind::Point ||
           p.hit_line || p.hit_area;
  });
}

// The pointers lead into the given selection, which has to outlive the result. A selection that is
// not made of parts yields itself, so callers need one loop for both cases.
std::vector<const Selection*> entries_of(const Selection& s) {
  std::vector<const Selection*> out;
  if (const auto* parts = std::get_if<Selection::Parts>(&s.value)) {
    for (const auto& e : parts->entries) out.push_back(&e);
  } else {
    out.push_back(&s);
  }
  return out;
}

// Whether corner-radius handles go with the selection: bar segments only, no totals.
bool radius_selection(const Selection& s) {
  // One entry that does not fit rules out the whole selection: a series together with
  // "segment-0-total" gets no radius handles.
  const auto entries = entries_of(s);
  return std::all_of(entries.begin(), entries.end(), [](const Selection* e) {
    if (std::holds_alternative<Selection::Series>(e->value)) return true;
    const auto* el = std::get_if<Selection::Element>(&e->value);
    return el && el->key.starts_with("segment-") && !el->key.ends_with("-total");
  });
}

const std::string* element_key(const std::optional<Selection>& s) {
  const auto* e = s ? std::get_if<Selection::Element>(&s->value) : nullptr;
  return e ? &e->key : nullptr;
}

void append(std::vector<Handle>& out, std::vector<Handle> more) {
  out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// Dividing a slide length by 0.75 gives chart pixels, as local() does. A box 30 high becomes 40
// pixels and its side grips min(32, 24) = 24; one 15 high becomes 20 pixels with grips of 16.
std::vector<Handle> text_box_handles(const View& v, const std::vector<Placed>& elements,
                                     const std::optional<Selection>& selection) {
  std::vector<Handle> out;
  const std::string* key = element_key(selection);
  const auto& f = v.chart.text_box_frame;
  // The prefix has 8 characters, so a key without anything after it is turned away here.
  if (!f || !key || key->size() <= 8 || !key->starts_with("textBox-")) return out;
  const overlay_textbox::Rectangles frame{f->left, f->top, f->width, f->height, f->chart_width, f->chart_height};
  for (const auto& e : elements) {
    if (e.id != *key) continue;
    const auto& b = e.bounds;
    const double h = b.h / 0.75;
    const double gh = std::min(0.8 * h, 24.0);
    out.push_back(Handle{oh::handle::TextBoxMove{*key, b, b.w / 0.75, h, frame}});
    const double mid = b.y + b.h / 2;
    // The side grips sit 5 chart pixels outside the box, clear of its body. The last value tells
    // the sides apart: 1 for left, 0 for right.
    out.push_back(Handle{oh::handle::TextBoxWidth{*key, b.x - 5 * 0.75, mid, 4, gh, frame, 1}});
    out.push_back(Handle{oh::handle::TextBoxWidth{*key, b.x + b.w + 5 * 0.75, mid, 4, gh, frame, 0}});
  }
  return out;
}

// The opened break named by a single selected break key of the open chart.
std::shared_ptr<const Opened> selected_break(const OverlayState& state) {
  if (!state.view || !state.view->opened) return nullptr;
  return state.opened();
}

// Chart pixels of an overlay pixel.
std::pair<double, double> local(const View& v, std::int32_t x, std::int32_t y) {
  const SlidePoint p = v.point(x, y);
  return {(p.x - v.chart.x) / 0.75, (p.y - v.chart.y) / 0.75};
}

// Squared lengths are compared, which saves the root. Points exactly on the rim count as hits, as
// do the borders in in_box.
bool near_disc(double dx, double dy, double r) { return dx * dx + dy * dy <= r * r; }
bool in_box(double dx, double dy, double w, double h) { return std::abs(dx) <= w && std::abs(dy) <= h; }

// Whether the part under an overlay pixel is none of the handle's own
// elements (`own` tells them by key) and is painted after the first of them,
// over it.
template <typename Own>
bool covered_by_another(const View& v, Own&& own, std::int32_t x, std::int32_t y) {
  // The test runs on the chart's placed elements, not on a drag's preview. An empty spot or one of
  // the handle's own elements never counts as covered.
  const SlidePoint sp = v.point(x, y);
  const Placed* under = overlay_geom::hit_test(v.chart.placed, sp.x, sp.y);
  if (!under || own(std::string_view(under->id))) return false;
  const auto& placed = v.chart.placed;
  const auto first = std::find_if(placed.begin(), placed.end(), [&](const Placed& p) { return own(std::string_view(p.id)); });
  // Comparing addresses compares paint order, since both pointers lead into the same vector and
  // later elements are painted on top. This holds only while hit_test is given that very vector.
  // If the handle has no element there, nothing covers it.
  return first != placed.end() && under > &*first;
}

// Needs state.view to be set; the callers test it first. Handle positions are in slide units and
// become overlay pixels through the origin and scale, while grip sizes follow the display scale,
// so a grip does not shrink when the slide is zoomed out.
bool hit(const OverlayState& state, const Handle& h, std::int32_t x, std::int32_t y) {
  const View& v = *state.view;
  // Grips are caught p pixels beyond their drawn size. At a display scale of 1 a disc of radius 6
  // answers up to 8 pixels away.
  const double s = v.display_scale(), p = 2 * s;
  const auto [ax, ay] = Handle::at(h);
  const double dx = x - (v.origin_x + ax * v.scale_x), dy = y - (v.origin_y + ay * v.scale_y);
  const auto rect_hit = [&](const oh::Rect& r) {
    const double l = v.origin_x + r.x * v.scale_x, t = v.origin_y + r.y * v.scale_y;
    const double rr = v.origin_x + (r.x + r.w) * v.scale_x, b = v.origin_y + (r.y + r.h) * v.scale_y;
    return x >= l && x <= rr && y >= t && y <= b;
  };
  // Width and height are full sizes, halved here because dx and dy are measured from the centre.
  // At scale 1, box(14, 8, 1.25) reaches 14 * 1.25 / 2 + 2 = 10.75 pixels sideways and 7 up or
  // down.
  const auto box = [&](double w, double hh, double factor) {
    return in_box(dx, dy, w * factor * s / 2 + p, hh * factor * s / 2 + p);
  };
  using namespace oh::handle;
  return std::visit(
      [&](const auto& e) -> bool {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, Gap> || std::is_same_v<T, CornerRadius> || std::is_same_v<T, ScatterSize>) {
          return near_disc(dx, dy, 6 * s + p);
        } else if constexpr (std::is_same_v<T, Pie>) {
          return e.kind == 2 ? box(16, 16, 1.5) : near_disc(dx, dy, 6 * s + p);
        } else if constexpr (std::is_same_v<T, AnnotationGrip>) {
          return near_disc(dx, dy, 4 * s + p);
        } else if constexpr (std::is_same_v<T, TickInterval> || std::is_same_v<T, Bound>) {
          return e.horizontal ? box(14, 8, 1.25) : box(8, 14, 1.25);
        } else if constexpr (std::is_same_v<T, Spacing>) {
          return e.vertical ? box(20, 12, 1.5) : box(12, 20, 1.5);
        } else if constexpr (std::is_same_v<T, TextBoxWidth>) {
          return box(e.grip_width, e.grip_height, 1.5);
        } else if constexpr (std::is_same_v<T, BreakEdge>) {
          return box(15, 15, 1.5);
        } else if constexpr (std::is_same_v<T, BreakMove>) {
          return rect_hit(e.band);
        } else if constexpr (std::is_same_v<T, LabelPlacement> || std::is_same_v<T, TextBoxMove>) {
          // The body of a selected label, text box or level line is caught
          // only where no other part is painted over it: a text box laid over
          // it takes its own press, as it does when nothing is selected.
          return rect_hit(e.rect) && !covered_by_another(v, [&](std::string_view k) { return k == e.key; }, x, y);
        } else if constexpr (std::is_same_v<T, Level>) {
          // The closing dash keeps the level "1" from taking the parts of level "12" for its own.
          const std::string line = "annotation-hll-line-" + e.id + "-", label = "annotation-hll-label-" + e.id + "-";
          return rect_hit(e.rect) &&
                 !covered_by_another(
                     v, [&](std::string_view k) { return k.starts_with(line) || k.starts_with(label); }, x, y);
        } else if constexpr (std::is_same_v<T, Region>) {
          // Edge 4 stands for the body of the region; other values are its edges, which are caught
          // even where bars lie over them.
          if (!rect_hit(e.box)) return false;
          const SlidePoint sp = v.point(x, y);
          const Placed* under = overlay_geom::hit_test(v.chart.placed, sp.x, sp.y);
          // A free text box is drawn over the region: where it lies, a press
          // near an edge is the box's, as a click on it selects the box.
          if (e.edge != 4) return !(under && under->kind == plv_pptx_scene::ElementKind::TextBox);
          // The body is caught only where the region itself is drawn.
          const auto id = under ? plv_pptx_engine::shaded_regions::region_id_of(under->id) : std::nullopt;
          // A bar drawn over the region has no region id or another one, so a press there goes to
          // the bar.
          return id && *id == e.id;
        } else if constexpr (std::is_same_v<T, Dock>) {
          // A selected legend or size key is dragged by its body only where
          // it is what is drawn on top: a text box laid over it takes its own
          // press.
          return rect_hit(e.rect) &&
                 !covered_by_another(v, [&](std::string_view k) { return k.starts_with(e.name); }, x, y);
        } else {
          // So is a selected pie label.
          static_assert(std::is_same_v<T, PieLabel>);
          const std::string key = "seriesLabel-" + std::to_string(e.slice);
          return rect_hit(e.rect) && !covered_by_another(v, [&](std::string_view k) { return k == key; }, x, y);
        }
      },
      h.value);
}

// Lays a document out afresh and places it where the chart stands, so the result can be compared
// with the chart's own elements. A failed layout gives nothing, and callers then keep what they
// had.
std::optional<std::vector<Placed>> laid_and_placed(const OverlayState& state, const plv_json::Value& document) {
  const View& v = *state.view;
  auto laid = platform::layout(state.platform, document);
  const auto* scene = std::get_if<plv_pptx_scene::Scene>(&laid);
  if (!scene) return std::nullopt;
  return overlay_geom::place(*scene, v.chart.x, v.chart.y);
}

}  // namespace

// Handles with a body over chart content are not immediate: a press on them may still turn out to
// be a plain click. press() starts the others at once and leaves these to click() or
// start_from_press().
bool immediate(const Handle& h) {
  using namespace oh::handle;
  return !(std::holds_alternative<Dock>(h.value) || std::holds_alternative<LabelPlacement>(h.value) ||
           std::holds_alternative<PieLabel>(h.value) || std::holds_alternative<TextBoxMove>(h.value) ||
           std::holds_alternative<Level>(h.value) || std::holds_alternative<BreakMove>(h.value) ||
           std::holds_alternative<Region>(h.value));
}

// The order of the appends is the hit order, since handle_at() and under() take the first handle
// that answers. Moving a group changes which handle wins where two overlap.
std::vector<Handle> handles(const OverlayState& state) {
  std::vector<Handle> out;
  if (!state.view || !state.view->opened) return out;
  const View& v = *state.view;
  const Chart& c = v.chart;
  if (!has_parts_to_grip(c.placed)) return out;
  // During a drag the handles are built on the preview elements so that they travel with the
  // shape. The selection's keys still come from the chart as it was placed.
  const auto& elements = state.drag ? state.drag->preview_elements : c.placed;
  const double ox = c.x, oy = c.y;
  // Keeps handle sizes steady on screen: with a display scale of 1, k is 1 at a slide scale of 2
  // and 2 at a slide scale of 1. The lower limit avoids a division by zero.
  const double k = v.display_scale() * 1.5 / std::max(v.scale_x * 0.75, 1e-9);
  std::optional<Selection> selection;
  if (const Selection* own = state.own_selection()) selection = *own;
  const bool dragging = state.drag && state.drag->active;
  // Points into the running drag and is null when there is none, so it must not outlive this call.
  const Handle* pressed = dragging && state.drag->handle ? &*state.drag->handle : nullptr;

  // Groups guarded by this test vanish while a drag runs, which leaves the handles that follow the
  // drag.
  if (!dragging) append(out, oh::spacing_handles(elements, selection, c.spacing, ox, oy, k));
  const oh::Bars bars = oh::Bars::of(c.document);
  const std::vector<std::string> keys = selection ? Selection::keys(*selection, c.placed) : std::vector<std::string>{};
  // Waterfall and mekko charts get no radius handles. During a drag they stay only if one of them
  // is being dragged.
  if (selection && !bars.waterfall && !bars.mekko && radius_selection(*selection) &&
      (!dragging || (pressed && std::holds_alternative<oh::handle::CornerRadius>(pressed->value)))) {
    append(out, oh::radius_handles(elements, keys, c.document, ox, oy));
  }
  const oh::ValueAxis* axis = c.axis_for(selection);
  const std::optional<oh::ValueAxis> axis_copy = axis ? std::optional<oh::ValueAxis>(*axis) : std::nullopt;
  append(out, oh::at_screen_size(oh::handles(elements, keys, selection, axis, c.labels ? &*c.labels : nullptr, bars,
                                             ox, oy),
                                 axis_copy, ox, oy, k));
  // A hidden value axis keeps its handles beside its ghost.
  if (const oh::ValueAxis* hidden = state.shadow_axis();
      hidden && overlay_shadow_axis::is_ghost(c.placed, *hidden)) {
    // The ghost can show while something else is selected, so a selection of its axis is made up
    // to ask for the axis handles. Keys and labels stay empty to keep other handles out.
    const std::optional<Selection> on_axis = Selection{Selection::Axis{hidden->side}};
    append(out,
           oh::at_screen_size(oh::handles(elements, {}, on_axis, hidden, nullptr, bars, ox, oy),
                              *hidden, ox, oy, k));
  }
  if (!dragging) {
    append(out, oh::pie_handles(c.pie ? std::optional(*c.pie) : std::nullopt, c.document, selection, ox, oy));
    append(out, oh::scatter_handles(elements, c.document, selection));
    append(out, oh::pie_label_handles(elements, c.pie ? std::optional(*c.pie) : std::nullopt, selection, ox, oy));
    append(out, oh::at_screen_size(text_box_handles(v, elements, selection), std::nullopt, ox, oy, k));
    append(out, oh::level_handles(elements, c.level ? std::optional(*c.level) : std::nullopt, selection));
    append(out, oh::annotation_handles(selection, c.annotations.get(), ox, oy));
    const auto axes = c.region_axes ? std::optional(*c.region_axes) : std::nullopt;
    append(out, oh::at_screen_size(oh::region_handles(c.document, axes, selection, ox, oy), std::nullopt, ox, oy, k));
  }
  if (const auto opened = selected_break(state); opened && c.breaks) {
    const std::string* key = element_key(selection);
    const auto index = key ? overlay_break::of_key(*key, *c.breaks) : std::nullopt;
    if (index) {
      std::optional<std::pair<double, double>> range;
      bool show = true;
      // While a drag runs, the break handles show only if that drag has a break range, and they
      // are then drawn at that range instead of the stored one.
      if (dragging) {
        range = state.drag->active->break_range();
        show = range.has_value();
      }
      if (show) append(out, oh::break_handles(*c.breaks, *index, range, ox, oy));
    }
  }
  // Axis handles follow the running axis drag.
  if (dragging && pressed) {
    // The drag gives its point in chart pixels; 0.75 and the chart's corner turn it into slide
    // units, which the handles use.
    if (const auto point = state.drag->active->axis_handle()) {
      const double hx = ox + 0.75 * point->first, hy = oy + 0.75 * point->second;
      const auto* bound = std::get_if<oh::handle::Bound>(&pressed->value);
      for (auto& h : out) {
        // A drag on a bound moves only the handle of the same bound, so the opposite end stays
        // put. Another axis drag moves the tick interval handles.
        if (auto* t = std::get_if<oh::handle::TickInterval>(&h.value); t && !bound) {
          t->x = hx;
          t->y = hy;
        } else if (auto* b = std::get_if<oh::handle::Bound>(&h.value); b && bound && b->bound == bound->bound) {
          b->x = hx;
          b->y = hy;
        }
      }
    }
  }
  return out;
}

std::optional<Handle> handle_at(const OverlayState& state, std::int32_t x, std::int32_t y) {
  if (!state.view || !state.view->pixel_rect.contains(x, y)) return std::nullopt;
  // The list is built anew for this call, so the handle found can be moved out of it.
  for (auto& h : handles(state)) {
    if (hit(state, h, x, y)) return std::move(h);
  }
  return std::nullopt;
}

std::optional<Handle> handle_before_text(const OverlayState& state, std::int32_t x,
                                         std::int32_t y) {
  auto h = handle_at(state, x, y);
  // A text box's body and a data label's placement handle cover the text
  // itself: a double click there is for the text (edited in place, or asked
  // for in the label's prompt), not for the handle.
  if (h && (std::holds_alternative<oh::handle::TextBoxMove>(h->value) ||
            std::holds_alternative<oh::handle::LabelPlacement>(h->value)))
    return std::nullopt;
  return h;
}

// Lets a legend be dragged without being selected first, as it looks at the drawn element and not
// at the handles. With a break opened, the opened placement is what the user sees and so what is
// tested.
std::optional<Handle> legend_press_at(const OverlayState& state, std::int32_t x, std::int32_t y) {
  if (!state.view || !state.view->pixel_rect.contains(x, y)) return std::nullopt;
  const View& v = *state.view;
  const SlidePoint p = v.point(x, y);
  const auto opened = selected_break(state);
  const auto& placed = opened ? opened->placed : v.chart.placed;
  const Placed* e = overlay_geom::hit_test(placed, p.x, p.y);
  if (!e) return std::nullopt;
  return oh::legend_press_handle(placed, e->id);
}

// ---- Starting --------------------------------------------------------------

void begin(OverlayState& state, const Handle& handle, std::int32_t px, std::int32_t py, bool keyboard) {
  // The drag is stored in the state only near the end, after the checks have passed. An early
  // return leaves state.drag as it was, which is why callers look at state.drag to learn whether a
  // drag began.
  if (!state.view) return;
  const View& v = *state.view;
  const Chart& c = v.chart;
  const auto [x, y] = local(v, px, py);
  std::optional<oh::Active> active;
  // A region drag needs the region axes. Without them, or if none can be made for this id and
  // edge, the general start below gets its turn.
  if (const auto* r = std::get_if<oh::handle::Region>(&handle.value); r && c.region_axes) {
    if (auto d = overlay_region::RegionDrag::make(c.document, r->id, r->edge, *c.region_axes, x, y)) {
      active = oh::Active::region(std::move(*d));
    }
  }
  const auto* dock_handle = std::get_if<oh::handle::Dock>(&handle.value);
  if (!active) {
    std::optional<Selection> selection;
    if (state.part_selection) selection = state.part_selection->second;
    const oh::ValueAxis* axis = c.axis_for(selection);
    // The size key and the legend share one handle type and differ by name, so the name picks the
    // setup that the drag starts from.
    const auto& dock = dock_handle && dock_handle->name == "sizeKey" ? c.size_key : c.legend;
    active = oh::Active::start_with(handle, c.document, axis, dock ? &*dock : nullptr,
                                    c.labels ? &*c.labels : nullptr, c.spacing, c.x, c.y, x, y,
                                    c.annotations.get());
  }
  if (!active) return;
  // The frame element gives the bounds to which the drag is clipped; a chart without one cannot be
  // dragged in.
  const auto frame = std::find_if(c.placed.begin(), c.placed.end(), [](const Placed& p) { return p.id == "frame"; });
  if (frame == c.placed.end()) return;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  const auto& f = frame->bounds;
  if (dock_handle) {
    const overlay_snapctx::Scene scene = state.slide_scene(c.key);
    // The snap distance is 7 overlay pixels in slide units: 3.5 at a scale of 2. The lower limit
    // of 0.01 guards the division.
    overlay_snap::SnapParams snap{scene.grid, 7 / std::max(v.scale_x, 0.01), scene.slide_w, scene.slide_h, true};
    active->over_slide(f, scene.rects, snap, c.x, c.y, scene.slide_w, scene.slide_h);
    // A legend or size key may be carried anywhere on the slide, so its area is the whole slide.
    // Other drags stay around the chart's frame.
    x0 = v.origin_x;
    y0 = v.origin_y;
    x1 = v.origin_x + scene.slide_w * v.scale_x;
    y1 = v.origin_y + scene.slide_h * v.scale_y;
  } else {
    x0 = v.origin_x + f.x * v.scale_x;
    y0 = v.origin_y + f.y * v.scale_y;
    x1 = v.origin_x + (f.x + f.w) * v.scale_x;
    y1 = v.origin_y + (f.y + f.h) * v.scale_y;
  }
  // Left and top round down and right and bottom round up, so pixels partly covered stay inside.
  // Going through float first drops tiny excess: 10.00000001 becomes 10 and not 11. The clamp has
  // to precede the cast, as a value outside the integer's range has no defined result.
  const auto whole = [](double d, bool up) {
    const float f32 = static_cast<float>(d);
    const double r = up ? std::ceil(f32) : std::floor(f32);
    return static_cast<std::int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
  };
  const PixelRect base{whole(x0, false), whole(y0, false), whole(x1, true), whole(y1, true)};
  const PixelRect& R = v.pixel_rect;
  const bool base_ok = base.right > base.left && base.bottom > base.top;
  PixelRect clip;
  if (!base_ok) return;
  // A bound can be pulled far beyond the frame, so it gets the whole overlay.
  if (std::holds_alternative<oh::handle::Bound>(handle.value) && R.right > R.left && R.bottom > R.top) {
    clip = R;
  } else {
    // Leaves a margin around the base for what is drawn outside it. At a display scale of 1.25 it
    // is ceil(107.5) = 108 pixels, so a base starting at 200 is clipped from 92. The sums run in
    // 64 bits because a clamped edge plus the margin could overflow.
    const auto m = static_cast<std::int32_t>(std::ceil(v.display_scale() * 86));
    clip.left = static_cast<std::int32_t>(std::max<std::int64_t>(R.left, std::int64_t{base.left} - m));
    clip.top = static_cast<std::int32_t>(std::max<std::int64_t>(R.top, std::int64_t{base.top} - m));
    clip.right = static_cast<std::int32_t>(std::min<std::int64_t>(R.right, std::int64_t{base.right} + m));
    clip.bottom = static_cast<std::int32_t>(std::min<std::int64_t>(R.bottom, std::int64_t{base.bottom} + m));
    // A base that lies wholly outside the overlay leaves nothing to draw in, and no drag begins.
    if (!(clip.right > clip.left && clip.bottom > clip.top)) return;
  }
  Drag d;
  if (active->is_bar_gap()) {
    const auto place_fn = [&](const plv_json::Value& doc) { return laid_and_placed(state, doc); };
    // A linear preview spares a full layout on each move. When none can be made, refresh_preview()
    // lays the chart out anew.
    d.linear_preview = oh::LinearPreview::make(c.placed, c.document, active->value(), place_fn);
    if (const auto* g = std::get_if<oh::handle::Gap>(&handle.value)) {
      // The slope tells how the dragged edge moves as the gap value changes, so that the edge can
      // stay under the pointer.
      std::optional<double> slope;
      if (d.linear_preview) {
        slope = d.linear_preview->edge_slope(g->gap.category, g->gap.side);
      } else {
        const auto at = [&](double padding) -> std::optional<std::vector<Placed>> {
          // The trial padding goes into a copy; the chart's document must not change before the
          // drag ends.
          plv_json::Value copy = c.document;
          if (!plv_pptx_engine::chart::set_path(copy, "bar.padding", plv_json::Value(padding)).ok())
            return std::nullopt;
          return laid_and_placed(state, copy);
        };
        // Without a linear preview the slope is measured from two trial layouts, at paddings 0 and
        // 0.85. If either fails, the drag keeps the rate it was made with.
        const auto low = at(0), high = at(0.85);
        if (low && high) slope = oh::slope_between(*low, *high, g->gap.category, g->gap.side);
      }
      if (slope) std::get<oh::active::BarGap>(active->drag).drag.edge_rate = slope;
    }
  }
  const auto opened = selected_break(state);
  // Has to come before the next line, which moves the drag out of "active".
  d.preview_elements = opened && active->is_break() ? opened->placed : c.placed;
  d.active = std::move(active);
  d.handle = handle;
  d.last_x = px;
  d.last_y = py;
  d.clip = clip;
  d.keyboard = keyboard;
  state.hover_key.reset();
  state.drag = std::move(d);
  // A keyboard drag has no pointer to hold on to, so it takes no capture.
  if (!keyboard) state.capture = 1;
  state.dirty = true;
}

void drag_start_with(OverlayState& state, const Handle& handle, std::int32_t x, std::int32_t y) {
  if (const auto* s = std::get_if<oh::handle::Spacing>(&handle.value)) {
    // Recorded even when the press turns out to be a double click, so the pressed gap stays the
    // one named for nudging.
    state.drag_started = true;
    state.nudge_spacing = std::pair{s->element, s->gap};
    const double now = platform::now_ms(state.platform);
    const double interval = state.platform ? state.platform->double_click_ms() : 500.0;
    // Taking the last press out makes a double click use it up. With an interval of 500 ms and
    // presses at 0, 200 and 400, the second resets the gap and the third starts a drag again.
    const auto last = std::exchange(state.last_spacing_press, std::nullopt);
    if (last && std::get<0>(*last) == s->element && std::get<1>(*last) == s->gap && now - std::get<2>(*last) <= interval) {
      // A double click puts the gap back to its default and begins no drag.
      if (state.view) {
        const auto& setups = state.view->chart.spacing;
        const auto setup =
            std::find_if(setups.begin(), setups.end(), [&](const auto& e) { return e.id == s->element; });
        if (setup != setups.end()) {
          auto writes = overlay_spacing::reset_side(*setup, s->gap, state.view->chart.document);
          if (!writes.empty()) {
            // A reset has no start or end value as a drag has, so both are marked as not a number.
            const double nan = std::numeric_limits<double>::quiet_NaN();
            state.writes = DragWrites{std::move(writes), "docked_spacing_reset", nan, nan};
          }
        }
      }
      // The second press is used up even when the gap had nothing to reset, so it never turns into
      // a drag.
      state.dirty = true;
      return;
    }
    state.last_spacing_press = std::tuple{s->element, s->gap, now};
  }
  begin(state, handle, x, y, false);
}

// ---- Moving ----------------------------------------------------------------

void refresh_preview(OverlayState& state) {
  // The linear preview goes first because it needs no layout. A break drag keeps the elements it
  // began with, and a failed layout leaves the last good preview on show.
  if (!state.view || !state.drag) return;
  Drag& d = *state.drag;
  const oh::Active& a = *d.active;
  if (d.linear_preview) {
    d.preview_elements = d.linear_preview->at(a.value());
    return;
  }
  if (a.is_break()) return;
  if (auto placed = laid_and_placed(state, a.preview(state.view->chart.document))) d.preview_elements = std::move(*placed);
}

// Gives the drag's value once the pointer has moved, and nothing when the event was ignored.
// Keyboard drags ignore the pointer, so a stray mouse move cannot disturb them.
std::optional<double> drag_to(OverlayState& state, std::int32_t x, std::int32_t y, bool alternate) {
  if (!state.view || !state.drag || state.drag->keyboard) return std::nullopt;
  Drag& d = *state.drag;
  // Repeated events at one spot stop here, before they cost a layout.
  if (x == d.last_x && y == d.last_y) return std::nullopt;
  d.last_x = x;
  d.last_y = y;
  d.active->set_alternate(alternate);
  const auto [lx, ly] = local(*state.view, x, y);
  // Has to be read before on_move(), which may change it; the comparison below finds a change of
  // zone.
  const auto slot = d.active->dock_position();
  // The drag took no new value, so the preview still fits and is not rebuilt.
  if (!d.active->on_move(lx, ly)) return d.active->value();
  if (slot && d.active->dock_position() != slot) {
    // A legend that changed zone moves the plot: follow the new layout.
    if (auto laid = platform::solved(state.platform, d.active->preview(state.view->chart.document))) {
      const auto& plot = laid->solved.plot;
      // The frame wants the margins on the right and below, not the plot's size. With a canvas 400
      // wide and a plot at 40 that is 300 wide, the right margin is 60.
      const double w = laid->chart.canvas_width, h = laid->chart.canvas_height;
      d.active->reproject_legend(plv_pptx_handles::dock::Frame{w, h, plot.x, w - plot.x - plot.w,
                                                               plot.y, h - plot.y - plot.h},
                                 lx, ly);
    }
  }
  refresh_preview(state);
  // Bounds are settled against a solved layout of the preview, so this has to follow on_move(),
  // which sets the value that the preview is built from.
  if (d.handle && std::holds_alternative<oh::handle::Bound>(d.handle->value)) {
    const plv_json::Value preview = d.active->preview(state.view->chart.document);
    if (auto laid = platform::solved(state.platform, preview)) d.active->settle_bounds(*laid, preview);
  }
  return d.active->value();
}

// ---- Ending ----------------------------------------------------------------

void drag_end(OverlayState& state) {
  // The drag leaves the state before anything else happens. The click replayed below depends on
  // it, as HandleDrags::click() does nothing while a drag is set.
  auto d = std::exchange(state.drag, std::nullopt);
  if (!d) return;
  state.capture = 0;
  if (d->keyboard) state.timer_requests.push_back(TimerRequest{kKeyboardDragTimer, false, 0});
  // A region drag ends in a command for the whole change and not in single writes, so it is
  // finished here and skips the rest.
  if (auto* r = std::get_if<oh::active::Region>(&d->active->drag)) {
    if (!state.view) return;
    const auto finish = r->drag.finish(state.view->chart.document);
    if (finish.command) {
      if (finish.select) {
        state.part_selection = std::pair{state.view->chart.key, Selection{Selection::Element{*finish.select}}};
      } else {
        // The command left no region to select, so the old selection must not go on naming one.
        state.part_selection.reset();
      }
      state.command = *finish.command;
    } else {
      if (finish.select) {
        state.part_selection = std::pair{state.view->chart.key, Selection{Selection::Element{*finish.select}}};
      }
      state.gesture = "drag_end";
    }
    state.dirty = true;
    return;
  }
  auto writes = d->active->writes();
  // Cleared whether or not it is used, so that a click from this drag cannot be replayed after the
  // next one.
  const auto [clicked, cx, cy] = std::exchange(state.click_drag, std::tuple{false, 0, 0});
  if (!writes.empty()) {
    state.writes = DragWrites{std::move(writes), std::string(d->active->kind()), d->active->initial(),
                              d->active->value()};
  } else {
    if (clicked) {
      // A legend click that never moved selects, as a click does.
      state.replaying_click = true;
      state.click(cx, cy, platform::modifiers(state.platform));
      state.replaying_click = false;
    }
    state.gesture = "drag_end";
  }
  state.dirty = true;
}

// Nothing is written, and the preview goes away with the drag. The result is false when no drag
// was running, and then no gesture is reported.
bool drag_cancel(OverlayState& state) {
  state.click_drag = {false, 0, 0};
  if (!std::exchange(state.drag, std::nullopt)) return false;
  state.gesture = "drag_cancel";
  state.dirty = true;
  return true;
}

// ---- Pointer routing -------------------------------------------------------

HandlePress HandleDrags::press(OverlayState& state, std::int32_t x, std::int32_t y) {
  // ThroughPress means that a handle is there but the press goes on as usual; click() or
  // start_from_press() may start its drag later.
  const auto h = handle_at(state, x, y);
  if (!h) return HandlePress::None;
  if (!immediate(*h)) return HandlePress::ThroughPress;
  drag_start_with(state, *h, x, y);
  return HandlePress::Started;
}

// Returns true only if a drag began, so that on false the click can go on to select. A click
// during a drag is left alone.
bool HandleDrags::click(OverlayState& state, std::int32_t x, std::int32_t y, platform::Mods mods) {
  if (state.drag) return false;
  const bool command_or_shift = (mods & (platform::kPrimary | platform::kShift)) != 0;
  if (auto h = handle_at(state, x, y)) {
    using namespace oh::handle;
    const auto* dock = std::get_if<Dock>(&h->value);
    bool starts = std::holds_alternative<LabelPlacement>(h->value) || std::holds_alternative<PieLabel>(h->value) ||
                  std::holds_alternative<TextBoxMove>(h->value) || std::holds_alternative<Level>(h->value) ||
                  std::holds_alternative<BreakMove>(h->value);
    // A replayed click must select the legend and not grab it again, so the legend is held back
    // then. The size key has no such replay, since click_drag is marked for the legend alone.
    if (dock) starts = (dock->name == "legend" && !state.replaying_click) || dock->name == "sizeKey";
    // With a modifier held, a click on a region is meant for the selection and does not pick the
    // region up.
    if (std::holds_alternative<Region>(h->value)) starts = !command_or_shift;
    if (!starts) return false;
    drag_start_with(state, *h, x, y);
    // begin() can refuse, and a double click on a gap starts nothing, so the state is asked before
    // the click counts as taken.
    if (!state.drag) return false;
    // The first value marks a legend click. If the drag then ends without writes, drag_end()
    // replays the click at this point.
    state.click_drag = {dock && dock->name == "legend", x, y};
    return true;
  }
  // The legend can be grabbed unselected only by a plain click with no mode active. In a replay
  // this path would start the drag that has just ended.
  if (state.replaying_click || command_or_shift || !state.mode.empty()) return false;
  if (auto h = legend_press_at(state, x, y)) {
    drag_start_with(state, *h, x, y);
    if (!state.drag) return false;
    state.click_drag = {true, x, y};
    return true;
  }
  return false;
}

bool HandleDrags::start_from_press(OverlayState& state, std::int32_t px, std::int32_t py, std::int32_t,
                                   std::int32_t) {
  // Looks for the handle at the point of the press and not where the pointer is by now, so the
  // drag belongs to what was pressed. Immediate handles were already started by press() and are
  // refused.
  const auto h = handle_at(state, px, py);
  if (!h || immediate(*h)) return false;
  begin(state, *h, px, py, false);
  return state.drag.has_value();
}

void HandleDrags::move(OverlayState& state, std::int32_t x, std::int32_t y, bool alternate) {
  if (drag_to(state, x, y, alternate)) state.dirty = true;
}

void HandleDrags::end(OverlayState& state) { drag_end(state); }

bool HandleDrags::cancel(OverlayState& state) { return drag_cancel(state); }

// The index refers to the list that handles() builds for this same state. Once the selection or
// the drag changes, it may name another handle.
std::optional<std::size_t> HandleDrags::under(const OverlayState& state, std::int32_t x, std::int32_t y) {
  if (!state.view || !state.view->pixel_rect.contains(x, y)) return std::nullopt;
  const auto list = handles(state);
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (hit(state, list[i], x, y)) return i;
  }
  return std::nullopt;
}

// Handles that cover a body, such as a text box, do not count here even though handle_at() finds
// them.
bool HandleDrags::drawn_at(const OverlayState& state, std::int32_t x, std::int32_t y) {
  const auto h = handle_at(state, x, y);
  return h && immediate(*h);
}

std::vector<Handle> HandleDrags::list(const OverlayState& state) { return handles(state); }

// Takes overlay pixels as a pointer press would. The drag then ignores drag_to() and moves through
// nudge() or move_to().
bool HandleDrags::begin_keyboard(OverlayState& state, const Handle& handle, std::int32_t x, std::int32_t y) {
  begin(state, handle, x, y, true);
  return state.drag.has_value();
}

bool HandleDrags::nudge(OverlayState& state, double steps) {
  if (!state.drag) return false;
  // Only whole steps are taken, as the cast cuts toward zero: 1.9 counts as 1 and 0.5 as 0. A
  // nudge that the drag refuses leaves the preview alone.
  if (!state.drag->active->nudge(static_cast<int>(steps))) return false;
  refresh_preview(state);
  return true;
}

// The point is in chart pixels, as on_move() expects, and not in overlay pixels as in move(). It
// also works for keyboard drags, which drag_to() turns away.
void HandleDrags::move_to(OverlayState& state, double x, double y) {
  if (!state.drag || !state.drag->active->on_move(x, y)) return;
  refresh_preview(state);
}

std::optional<std::string> HandleDrags::readout(const OverlayState& state) {
  if (!state.drag) return std::nullopt;
  return state.drag->active->readout();
}

std::optional<AxisLabel> HandleDrags::axis_label(const OverlayState& state) {
  // The label is worked out from the chart's document and position, so it needs the view as well
  // as the drag.
  if (!state.drag || !state.view) return std::nullopt;
  return state.drag->active->axis_label(state.view->chart.document, state.view->chart.x, state.view->chart.y);
}

}  // namespace plv_pptx_ui::overlay_model
