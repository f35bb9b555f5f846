// The overlay's placement over the slide view, the geometry told to the
// helper, the paint into the overlay picture and the diagnostic target map.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "plvmac/bridge.h"
#include "plvmac/draw.h"
#include "plvmac/excel.h"
#include "plvmac/overlay.h"
#include "plvmac/popups.h"
#include "plvmac/tc.h"

namespace plvmac {
namespace {

using platform::Rect;

std::string rect_text(const Rect& r) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f %.2f", r.x, r.y, r.w, r.h);
  return buf;
}

// The slide view's bounds in points (the overlay's own frame).
std::optional<Rect> view_bounds() {
  auto f = platform::slide_view_frame();
  if (!f) return std::nullopt;
  return Rect{0, 0, f->w, f->h};
}

// One canvas over the overlay's picture while its size stays: the canvas
// keeps its fonts, and the overlay repaints on every pointer move. It goes
// before the picture it draws into.
std::unique_ptr<Canvas>& picture_canvas() {
  static std::unique_ptr<Canvas> canvas;
  return canvas;
}

bool chart_overlay_drawn() {
  const Overlay& o = ov();
  return (o.sel || o.editing || o.map_n > 0) && o.ops.has_value();
}

// The overlay picture's size in pixels for the view's bounds.
std::pair<int, int> picture_size(const Rect& bounds) {
  // The cap of 8192 a side matches what bitmap_canvas() accepts. A view of 800 by 600 points at a
  // backing of 2 gives 1600 by 1200 pixels.
  const double b = platform::backing();
  return {static_cast<int>(std::clamp(bounds.w * b, 0.0, 8192.0)),
          static_cast<int>(std::clamp(bounds.h * b, 0.0, 8192.0))};
}

}  // namespace

Overlay& ov() {
  static Overlay o;
  return o;
}

void reset_overlay() {
  // Timers are cancelled while their ids are still held; assigning a fresh Overlay below forgets
  // them.
  for (auto& [id, t] : ov().timers) platform::timer_cancel(t);
  if (ov().tip_timer) platform::timer_cancel(ov().tip_timer);
  picture_canvas().reset();
  ov() = Overlay{};
  elements().clear();
}

// Takes the smallest visible layer by area that is at least 50 wide: of 1000x700 and 800x450 it
// picks the second. With no candidate the result is an empty Rect, and its zero width is what
// callers test for.
Rect slide_rect() {
  const double t0 = platform::now_ms();
  std::optional<Rect> best;
  for (const auto& l : platform::slide_layers()) {
    if (l.hidden || !(l.bounds.w >= 50) || !(l.bounds.h > 0)) continue;
    if (!best || l.bounds.w * l.bounds.h < best->w * best->h) best = l.bounds;
  }
  ov().totals.rect += platform::now_ms() - t0;
  return best.value_or(Rect{});
}

double view_pixels() {
  auto bounds = view_bounds();
  if (!bounds) return 0;
  const double b = platform::backing();
  return bounds->w * bounds->h * b * b;
}

Rect to_overlay(const Rect& r) {
  auto f = platform::slide_view_frame();
  if (!f) return Rect{};
  return Rect{r.x - f->x, r.y - f->y, r.w, r.h};
}

// Turns a window point, y up, into overlay pixels, y down from the view's top. With the view at y
// 100, 600 high and a backing of 2, wy 650 gives (600 - 550) * 2 = 100. The clamp keeps the cast
// to long defined, and a value that is not finite becomes 0.
std::pair<long, long> overlay_pixels(double wx, double wy) {
  auto f = platform::slide_view_frame();
  if (!f) return {0, 0};
  const double b = platform::backing();
  const double x = (wx - f->x) * b, y = (f->h - (wy - f->y)) * b;
  auto clamp = [](double v) {
    return static_cast<long>(std::isfinite(v) ? std::clamp(v, -1e9, 1e9) : 0);
  };
  return {clamp(x), clamp(y)};
}

// The zoom is the shown width over the slide's own width. For a slide at 100,50 sized 480x270 and
// a slide_width of 960, z is 0.5 and the point 340,185 maps to 480,270. Without a usable zoom the
// answer lies far outside any slide.
std::pair<double, double> to_slide(double wx, double wy) {
  const Rect r = slide_rect();
  const double z = ov().slide_width > 0 ? r.w / ov().slide_width : 0;
  if (!(z > 0)) return {-1e9, -1e9};
  return {(wx - r.x) / z, (r.y + r.h - wy) / z};
}

void fit_overlay_frame() {
  Overlay& o = ov();
  auto bounds = view_bounds();
  if (!bounds) return;
  // Only marks the change; paint() does the resizing, so the picture and its canvas are replaced
  // together.
  if (picture_size(*bounds) != std::pair{o.picture_w, o.picture_h}) o.needs_display = true;
}

void ov_show() {
  Overlay& o = ov();
  auto bounds = view_bounds();
  // Dropping the ops makes chart_overlay_drawn() false, so the next paint leaves the chart overlay
  // out.
  if (!bounds || state().enabled == 0) {
    o.ops.reset();
    return;
  }
  fit_overlay_frame();
  const Rect r = slide_rect(), rv = to_overlay(r);
  const double b = platform::backing(), h = bounds->h;
  if (!(rv.w > 0) || !(o.slide_width > 0)) {
    o.ops.reset();
    return;
  }
  char buf[200];
  // Sends the slide's left and top in pixels from the view's top left, pixels per slide unit, the
  // view's pixel size and the backing. For a view of 800x600, a slide at 100,75 sized 600x450,
  // slide_width 960 and backing 2, that is 200, 150, 1.25, 1600, 1200 and 2.
  std::snprintf(buf, sizeof buf, "ov\t-\t-\t%.3f\t%.3f\t%.3f\t%ld\t%ld\t%.3f", rv.x * b,
                b * (h - (rv.y + rv.h)), b * rv.w / o.slide_width, static_cast<long>(bounds->w * b),
                static_cast<long>(bounds->h * b), b);
  const double t0 = platform::now_ms();
  auto answer = req_within(buf, 250);
  o.totals.show_req += platform::now_ms() - t0;
  ++o.ov_sent;
  // Recorded whatever the answer was, so place_overlay() asks again only once the placement or
  // backing differs.
  o.shown_at = Placed{r, rv, *bounds, b, true};
  // Snapshots of the running totals: drawing and tracing done from here to the end are also booked
  // as part of showing.
  const double draw0 = o.totals.draw, trace0 = trace_ms();
  ov_answer(answer, "shared", t0);
  log_event("\"ev\":\"shared_ov\",\"helper\":" + std::to_string(state().req_ms) +
            ",\"ops\":" + std::to_string(o.ops ? o.ops->size() : 0) +
            ",\"sel\":" + (o.sel ? "1" : "0") + ",\"mapped\":" + std::to_string(o.map_n));
  o.totals.show_draw += o.totals.draw - draw0;
  o.totals.show_trace += trace_ms() - trace0;
}

void place_overlay() {
  Overlay& o = ov();
  auto bounds = view_bounds();
  if (!bounds) return;
  fit_overlay_frame();
  const Rect r = slide_rect(), rv = to_overlay(r);
  if ((o.sel || o.map_n > 0) && o.ops && !o.showing) {
    // The backing is copied from shown_at so that this comparison is about geometry alone; the
    // backing is compared separately below.
    const Placed now{r, rv, *bounds, o.shown_at.backing, true};
    const bool same = o.shown_at.valid && now == o.shown_at;
    if (!same || platform::backing() != o.shown_at.backing) {
      // Keeps a placement reached from inside ov_show() from asking the helper again.
      o.showing = true;
      ov_show();
      o.showing = false;
    }
  }
  // The Excel marker sits under the selected chart: it moves with the slide
  // and follows the selection, but stays put while the user drags. A marker
  // left from a chart no longer selected is dropped the same way.
  if (!platform::left_button_down() && (o.sel || !xl_ops().empty()) && xl_layout_due()) xl_layout();
  // The conversion button follows the slide the same way.
  if (!platform::left_button_down() && tc_layout_due()) tc_layout();
  const bool xl_shown = xl_pressed() || !platform::left_button_down();
  // A fingerprint of what paint() would draw; an equal one skips the repaint. An input of paint()
  // that is not listed here needs needs_display set by whoever changes it.
  std::vector<std::string> st;
  auto joined = [](const std::optional<std::vector<std::string>>& v) {
    std::string s;
    if (v)
      for (const auto& l : *v) s += l + "\n";
    return s;
  };
  st.push_back(joined(o.ops));
  st.push_back(joined(xl_ops()));
  // A held button counts as empty because paint() skips it then, so holding and letting go each
  // change the fingerprint.
  st.push_back(tc_held() ? std::string() : joined(tc_ops()));
  st.push_back(chart_overlay_drawn() ? "1" : "0");
  st.push_back(xl_shown ? "1" : "0");
  st.push_back(rect_text(*bounds));
  st.push_back(std::to_string(platform::backing()));
  if (!o.drawn_once || st != o.drawn_state || exists("draw-same")) {
    o.drawn_state = std::move(st);
    o.drawn_once = true;
    o.needs_display = true;
  }
}

void paint() {
  Overlay& o = ov();
  auto bounds = view_bounds();
  if (!bounds) return;
  const auto [w, h] = picture_size(*bounds);
  auto& canvas = picture_canvas();
  if (w != o.picture_w || h != o.picture_h ||
      o.picture.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
    // The canvas draws straight into these pixels, and assign() may move them.
    canvas.reset();
    o.picture.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0u);
    o.picture_w = w;
    o.picture_h = h;
    if (w > 0 && h > 0) canvas = bitmap_canvas(o.picture.data(), w, h);
  } else if (canvas) {
    canvas->clear();  // only where the last paint drew
  } else {
    // The size is unchanged but there is no canvas to clear with, so the pixels are wiped
    // directly.
    std::fill(o.picture.begin(), o.picture.end(), 0u);
  }
  const double t0 = platform::now_ms();
  const bool drawn = chart_overlay_drawn() && canvas;
  if (drawn) {
    ++o.paints;
    draw_ops(*canvas, *o.ops);
  }
  // The marker hides while the user drags, unless it is the marker being
  // pressed.
  if (drawn && !xl_ops().empty() && (xl_pressed() || !platform::left_button_down()))
    draw_ops(*canvas, xl_ops());
  // The conversion button stands over a chart of the other add-in, with or
  // without a chart of ours selected; not while a press that began elsewhere
  // is down.
  if (canvas && !tc_held() && !tc_ops().empty()) draw_ops(*canvas, tc_ops());
  // An open popup lies over the chart overlay and the Excel marker.
  if (canvas && popup_open()) draw_ops(*canvas, popup_view().ops);
  const double ms = platform::now_ms() - t0;
  o.totals.draw += ms;
  // Counted even when nothing was drawn: redraw() compares this count to learn that paint() ran,
  // and an emptied picture must reach the host too.
  ++o.totals.rects;
  o.totals.px += static_cast<double>(w) * static_cast<double>(h);
  auto kinds = take_kind_ms();
  if (exists("draw-kinds")) {
    std::string table;
    for (const auto& [kind, v] : kinds) {
      char one[160];
      std::snprintf(one, sizeof one, "%s\"%s\":[%.3f,%ld]", table.empty() ? "" : ",",
                    json_safe(kind).c_str(), v.first, v.second);
      table += one;
    }
    char head[160];
    std::snprintf(head, sizeof head,
                  "\"ev\":\"draw_kinds\",\"ms\":%.3f,\"w\":%d,\"h\":%d,\"kinds\":\"", ms, w, h);
    // json_safe() turns the table's double quotes into single ones, so the whole table fits in one
    // JSON string: {"a":[1.250,3]} is logged as {'a':[1.250,3]}.
    log_event(head + json_safe("{" + table + "}") + "\"");
    static long dumped = 0;
    if (dumped < 8 && o.ops) {
      std::string text;
      for (const auto& l : *o.ops) text += (text.empty() ? "" : "\n") + l;
      (void)write_atomic("ops-" + std::to_string(dumped) + ".txt", text);
      ++dumped;
    }
  }
}

void redraw() {
  Overlay& o = ov();
  ++o.redraws;
  double t = platform::now_ms();
  // Each call books the time since the previous one and restarts the clock, so no part of the
  // redraw is counted in two phases.
  auto phase = [&t](double& total) {
    const double now = platform::now_ms();
    total += now - t;
    t = now;
  };
  // The host's picture is brought up to date before this redraw's changes.
  if (exists("flush-first") && !o.picture.empty())
    platform::overlay_display(o.picture.data(), o.picture_w, o.picture_h);
  phase(o.totals.pre);
  place_overlay();
  phase(o.totals.place);
  const long painted = o.totals.rects;
  if (o.needs_display) {
    // Cleared before painting, so a request raised during paint() survives to the next redraw.
    o.needs_display = false;
    paint();
  }
  phase(o.totals.display);
  if (o.totals.rects != painted)
    platform::overlay_display(o.picture.data(), o.picture_w, o.picture_h);
  phase(o.totals.flush);
}

void tick() {
  Overlay& o = ov();
  if (!o.link_running) return;
  auto bounds = view_bounds();
  const Rect r = slide_rect();
  // The backing is fixed at 0 here, which leaves only the geometry to decide whether a tick
  // redraws.
  const Placed now{r, bounds ? to_overlay(r) : Rect{}, bounds.value_or(Rect{}), 0, true};
  if (bounds && !(now == o.ticked_at)) {
    o.ticked_at = now;
    redraw();
  }
  // Ticks go on until 500 ms after the last changed() call; the target map is written once, as
  // they stop.
  if (platform::now_ms() > o.wake_until) {
    o.link_running = false;
    write_targets();
  }
}

// Several notifications in a row cost one redraw: each queues a callback, the first to run clears
// dirty and the others return. Clearing it before redraw() lets a change made meanwhile get a
// redraw of its own.
void changed(const std::string& notification) {
  Overlay& o = ov();
  if (!o.link_running) log_event("\"ev\":\"wake\",\"name\":\"" + json_safe(notification) + "\"");
  o.wake_until = platform::now_ms() + 500;
  o.link_running = true;
  o.dirty = true;
  // Stands in for the run-loop observer: placed once before the host waits.
  platform::queue_main([] {
    if (!ov().dirty) return;
    ov().dirty = false;
    redraw();
  });
}

void activated(const std::string& notification) {
  Overlay& o = ov();
  const double now = platform::now_ms();
  // Dropped activations do not extend the wait: of calls at 1000, 1300 and 1600 ms the second is
  // dropped and the third passes.
  if (now - o.last_activation < 500) return;
  o.last_activation = now;
  if (!o.sel || !has_callback()) return;
  log_event("\"ev\":\"reload\",\"why\":\"" + json_safe(notification) + "\"");
  (void)call_vba(2, 0);
}

void write_targets() {
  if (!tracing() || platform::document_window() == 0) return;
  const double t0 = platform::now_ms();
  const Overlay& o = ov();
  const Rect r = slide_rect();
  const double z = o.slide_width > 0 ? r.w / o.slide_width : 0;
  auto in_window = [&](const Rect& s) {
    // Element boxes are in slide units with y down, so the box's bottom edge becomes the window y.
    // With the slide at 100,50 sized 480x270 and z 0.5, a box at 200,100 sized 80x40 becomes
    // 200,250 sized 40x20.
    return Rect{r.x + s.x * z, r.y + r.h - (s.y + s.h) * z, s.w * z, s.h * z};
  };
  std::string t;
  for (const auto& e : elements())
    if (e.name == "frame") t += "frame " + rect_text(in_window(e.rect)) + "\n";
  for (const auto& e : elements())
    if (e.name != "frame") t += e.name + " " + rect_text(in_window(e.rect)) + "\n";
  if (o.ops)
    for (const auto& c : o.card) t += "card-" + c.id + " " + rect_text(c.rect) + "\n";
  const PopupView& pop = popup_view();
  if (popup_open()) t += "popup " + rect_text(pop.rect) + "\n";
  if (const auto box = xl_window_box()) t += "xl-marker " + rect_text(*box) + "\n";
  for (const auto& [name, box] : tc_window_boxes()) t += name + " " + rect_text(box) + "\n";
  if (popup_open()) {
    for (const auto& target : pop.targets)
      t += "pop-" + target.name + " " + rect_text(target.rect) + "\n";
  }
  char zoom[48];
  std::snprintf(zoom, sizeof zoom, "zoom %.4f\n", z);
  t += zoom;
  if (!state().id.empty()) t += "chart " + state().id + "\n";
  // The slide's top left corner, where slide coordinates start, as a box without size.
  t += "slide0 " + rect_text(Rect{r.x, r.y + r.h, 0, 0}) + "\n";
  t += "slide " + rect_text(r) + "\n";
  t += "ovslide " + rect_text(to_overlay(r)) + "\n";
  t += "shown " + (state().id.empty() ? std::string("-") : state().id) + " " + (o.sel ? "1" : "0") +
       "\n";
  t += "selected " + o.sel_ids.value_or("-") + "\n";
  t += "parts " + o.parts.value_or("-") + "\n";
  long n = 0;
  for (const auto& hline : o.handles) {
    auto f = split_at(hline, '\t');
    // Short lines are skipped before n advances, so the numbering has no gaps.
    if (f.size() < 4) continue;
    // Handle points are overlay pixels; the map gives window points.
    auto frame = platform::slide_view_frame();
    const double b = platform::backing();
    const double px = std::atof(f[2].c_str()) / b, py = std::atof(f[3].c_str()) / b;
    // Undoes the flip of overlay_pixels(). With the frame at 10,20, 600 high and backing 2, a
    // handle at 100,80 lands on 60,580 and is written as a 2x2 box around it.
    const double wx = (frame ? frame->x : 0) + px, wy = (frame ? frame->y + frame->h : 0) - py;
    t += "shared-" + f[1] + "-" + std::to_string(n++) + " " +
         rect_text(Rect{wx - 1, wy - 1, 2, 2}) + "\n";
  }
  (void)write_atomic("targets.txt", t);
  // Building the map is booked as tracing cost, like writing an event.
  add_trace_ms(platform::now_ms() - t0);
}

}  // namespace plvmac
