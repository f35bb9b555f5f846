// The other add-in's charts in PowerPoint: "tcfind" and "tcmap" for the VBA,
// whose answers go to tc.txt and write.txt, and the conversion button.
#include "plvmac/tc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/plvmac.h"

namespace plvmac {
namespace {

using platform::Rect;

constexpr long long kTcWatch = 11;    // the VBA looks for the other add-in's charts again
constexpr long long kTcConvert = 12;  // the VBA converts the chart under the button

struct Circle {
  double x = 0, y = 0, r = 0;  // overlay pixels from the top-left
  // A radius of zero, the default, takes no point, so a part that was not drawn needs no flag of
  // its own. A point exactly on the rim counts as inside.
  bool contains(double px, double py) const { return r > 0 && std::hypot(px - x, py - y) <= r; }
};

// Everything the button's place on the overlay depends on. tc_layout keeps the values it drew with
// and tc_layout_due compares them exactly with fresh ones, so a move, a zoom or a change of
// display scale makes a new layout due.
struct TcPlaced {
  Rect slide, slide_in_view, bounds;
  double backing = 0;
  friend bool operator==(const TcPlaced&, const TcPlaced&) = default;
};

// The one state behind the button. A box with a width means that a button is wanted; non-empty ops
// mean that it is drawn. The two differ when the helper gives no usable answer.
struct Tc {
  Rect box;  // slide points, zero without a button
  double slide_h = 0;
  std::vector<std::string> ops;
  Circle convert, dismiss;
  // Index 0 belongs to convert and 1 to dismiss; each place that reads or fills this uses the same
  // mapping.
  std::string tips[2];
  std::string side;
  std::optional<std::string> hover, down;
  // A left press that began off the button is still down. Until its release tc_part finds nothing,
  // so a drag passing over the button neither hovers nor clicks it.
  bool held = false;
  bool on_slide = false;
  bool missed = false;  // the last left press on the slide hit no part of the button
  std::optional<TcPlaced> placed;
};
Tc& tc() {
  static Tc t;
  return t;
}

std::string three(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// Never zero, because callers divide by it.
double scale() { return platform::backing() > 0 ? platform::backing() : 1; }

// Without a slide view the bounds stay a zero rectangle, so the comparison still notices when the
// view appears or goes.
TcPlaced tc_now() {
  TcPlaced now;
  now.slide = slide_rect();
  now.slide_in_view = to_overlay(now.slide);
  if (const auto f = platform::slide_view_frame()) now.bounds = Rect{0, 0, f->w, f->h};
  now.backing = platform::backing();
  return now;
}

// Drawing and hit circles go together, so that no press lands on a button that is no longer drawn.
// The box stays: whoever wants the button gone clears it as well.
void drop_lines() {
  Tc& t = tc();
  t.ops.clear();
  t.convert = t.dismiss = Circle{};
}

void after_change() {
  redraw();
  write_targets();
}

}  // namespace

const std::vector<std::string>& tc_ops() { return tc().ops; }
bool tc_held() { return tc().held; }

bool tc_layout_due() {
  const Tc& t = tc();
  return t.box.w > 0 && (!t.placed || !(*t.placed == tc_now()));
}

// Asks the helper for the button's drawing and hit circles at the current geometry. The old ones
// are dropped first, so each early return leaves no button rather than one in the wrong place.
void tc_layout() {
  Tc& t = tc();
  fit_overlay_frame();
  drop_lines();
  const TcPlaced now = tc_now();
  // Noted before the early returns: a layout that fails is then not due again until the geometry
  // changes, instead of being asked for at each check.
  t.placed = now;
  const Overlay& o = ov();
  const auto frame = platform::slide_view_frame();
  if (t.box.w <= 0 || !frame || o.slide_width <= 0) return;
  const Rect& in_view = now.slide_in_view;
  if (in_view.w <= 0) return;
  const double s = scale();
  const double height = frame->h;
  // The slide's place goes out in pixels from the top-left, while the view measures y upwards.
  // With a view 600 high, a slide at y 50 with height 400 and a scale of 2, its top is 2 * (600 -
  // 450) = 300. The factor after it is pixels per slide point.
  const std::string line =
      "tcbtn\t" + three(t.box.x) + "\t" + three(t.box.y) + "\t" + three(t.box.w) + "\t" +
      three(t.box.h) + "\t" + three(o.slide_width) + "\t" + three(t.slide_h) + "\t" +
      three(in_view.x * s) + "\t" + three(s * (height - (in_view.y + in_view.h))) + "\t" +
      three(s * in_view.w / o.slide_width) + "\t" + three(s) + "\t" + t.hover.value_or("-");
  const auto answer = req_within(line, 250);
  if (!answer || answer->rfind("o\t", 0) != 0) return;
  for (const auto& l : split_at(*answer, '\n')) {
    if (l.rfind("o\t", 0) == 0) {
      t.ops.push_back(l);
      continue;
    }
    const auto f = split_at(l, '\t');
    // Six fields are required because the tip is read from the last one.
    if (f.size() >= 6 && f[0] == "T" && (f[1] == "convert" || f[1] == "dismiss")) {
      const Circle c{std::atof(f[2].c_str()), std::atof(f[3].c_str()), std::atof(f[4].c_str())};
      // "inf" and "nan" read as numbers: such a circle takes no click.
      const Circle kept =
          std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.r) ? c : Circle{};
      (f[1] == "convert" ? t.convert : t.dismiss) = kept;
      t.tips[f[1] == "convert" ? 0 : 1] = f[5];
    } else if (f.size() >= 3 && f[0] == "T" && f[1] == "side") {
      t.side = f[2];
    }
  }
}

std::optional<std::string> tc_part(double wx, double wy) {
  const Tc& t = tc();
  const auto frame = platform::slide_view_frame();
  if (t.ops.empty() || t.held || !frame) return std::nullopt;
  const double s = scale();
  // Window points, with y upwards, become overlay pixels with y downwards. For a frame at (100,
  // 50), 600 high, and a scale of 2, the point (150, 600) gives px 100 and py 2 * (600 - 550) =
  // 100.
  const double px = (wx - frame->x) * s, py = s * (frame->h - (wy - frame->y));
  // Dismiss is tried first and so wins where the two circles overlap.
  if (t.dismiss.contains(px, py)) return std::string("dismiss");
  if (t.convert.contains(px, py)) return std::string("convert");
  return std::nullopt;
}

std::vector<std::pair<std::string, Rect>> tc_window_boxes() {
  std::vector<std::pair<std::string, Rect>> out;
  const Tc& t = tc();
  const auto frame = platform::slide_view_frame();
  if (t.ops.empty() || !frame) return out;
  const double s = scale();
  for (const auto& [name, c] :
       {std::pair{"tc-convert", t.convert}, std::pair{"tc-dismiss", t.dismiss}}) {
    if (c.r <= 0) continue;
    // The square inside the circle: its middle is the circle's centre.
    const double half = c.r / std::sqrt(2.0) / s;
    // The reverse of the conversion in tc_part: pixels from the top become window points from the
    // bottom. A radius of 10 pixels at scale 2 gives a half side of about 3.54 points.
    const double cx = frame->x + c.x / s, cy = frame->y + frame->h - c.y / s;
    out.emplace_back(name, Rect{cx - half, cy - half, 2 * half, 2 * half});
  }
  return out;
}

namespace {

// A press beside the offer may have selected the other add-in's chart or
// left it: once the press is over the VBA describes the slide again
// (operation 2), unless a chart of ours took the selection meanwhile.
void reload_after_press(bool was_held) {
  platform::timer_after(120, [was_held] {
    if (!was_held && !state().id.empty()) return;
    if (has_callback()) (void)call_vba(2, 0);
  });
}

}  // namespace

// Returns true for the events the button keeps for itself. A press on a part sets down and its
// release decides the click; a press elsewhere sets held and is passed on, as is its release.
bool tc_pointer(const plvmac_event& e) {
  Tc& t = tc();
  const bool offered = t.on_slide || !t.ops.empty();
  // Done before the return for an empty drawing: on a slide marked by plvmac_tc_slide a press must
  // be noted even while no button is drawn, or its release would not reload the slide.
  if (offered && e.type == PLVMAC_LEFT_DOWN) t.missed = !tc_part(e.x, e.y);
  if (offered && e.type == PLVMAC_LEFT_UP && !t.down &&
      (t.held || (t.on_slide && t.missed && state().id.empty())))
    reload_after_press(t.held);
  if (t.ops.empty()) return false;
  if (e.type == PLVMAC_LEFT_DOWN) {
    tip_for(std::nullopt, "", e.x, e.y);
    if (const auto part = tc_part(e.x, e.y)) {
      t.down = part;
      return true;
    }
    t.held = true;
    redraw();
    return false;
  }
  if (e.type == PLVMAC_LEFT_UP) {
    if (t.held) {
      // The press that began elsewhere is over: the button takes the pointer again.
      t.held = false;
      redraw();
      return false;
    }
    if (!t.down) return false;
    const std::string pressed = *t.down;
    t.down.reset();
    // A release off the pressed part cancels the click and leaves the button standing. The event
    // is still kept, since its press was.
    if (tc_part(e.x, e.y) != pressed) return true;
    // The box goes before the action runs, so tc_layout_due stays false and the clicked button is
    // not laid out again.
    t.box = Rect{};
    drop_lines();
    t.hover.reset();
    after_change();
    if (pressed == "dismiss") {
      const auto answer = req_within("tcsuggest\t0", 250);
      const bool saved = answer && answer->rfind("N", 0) == 0;
      log_event(std::string("\"ev\":\"tc_click\",\"part\":\"dismiss\",\"saved\":") +
                (saved ? "1" : "0"));
    } else {
      log_event("\"ev\":\"tc_click\",\"part\":\"convert\"");
      // Queued, so that the conversion starts after this handler has returned and not inside the
      // pointer event.
      platform::queue_main([] {
        if (has_callback()) (void)call_vba(kTcConvert, 0);
      });
    }
    return true;
  }
  if (e.type != PLVMAC_MOUSE_MOVED && e.type != PLVMAC_LEFT_DRAGGED) return false;
  // While a part is pressed, moves belong to the button and the hover stays as it was.
  if (t.down) return true;
  const auto part = tc_part(e.x, e.y);
  // The hovered part is a field of the layout request, so a change needs a new drawing from the
  // helper and not just a repaint.
  if (!t.held && part != t.hover) {
    t.hover = part;
    tc_layout();
    redraw();
    if (part)
      tip_for("tc-" + *part, t.tips[*part == "convert" ? 0 : 1], e.x, e.y);
    else
      tip_for(std::nullopt, "", e.x, e.y);
  }
  return part.has_value();
}

// Forgets the button and any press on it without repainting. The on_slide mark stays, as it is set
// separately through plvmac_tc_slide.
void tc_stop() {
  Tc& t = tc();
  t.box = Rect{};
  drop_lines();
  t.hover.reset();
  t.down.reset();
  t.held = false;
  t.placed.reset();
}

}  // namespace plvmac

// Returns the number of "O" lines, which may be 0, or -1 without an answer and -3 when the helper
// reports an error. The error's first line is then in tc.txt in place of the result.
extern "C" long long plvmac_tc_find(long long slide, const char* ids) {
  using namespace plvmac;
  const double t0 = platform::now_ms();
  const auto answer = req_within("tcfind\t" + std::to_string(slide) + "\t" +
                                     one_line(ids ? ids : "") + "\t" + path_of("tc-copy.pptx"),
                                 20000);
  if (!answer) return -1;
  if (answer->rfind("E\t", 0) == 0) {
    (void)write_atomic("tc.txt", answer->substr(0, answer->find('\n')));
    return -3;
  }
  (void)write_atomic("tc.txt", *answer);
  long long count = 0;
  for (const auto& l : split_at(*answer, '\n'))
    if (l.rfind("O\t", 0) == 0) ++count;
  char ev[120];
  std::snprintf(ev, sizeof ev, "\"ev\":\"tc_find\",\"shapes\":%lld,\"ms\":%.1f", count,
                platform::now_ms() - t0);
  log_event(ev);
  return count;
}

// Returns 1 when write.txt is ready for the VBA, -1 without an answer, -2 when write.txt could not
// be written and -3 on an error from the helper.
extern "C" long long plvmac_tc_convert(double left, double top, double width, double height) {
  using namespace plvmac;
  auto three = [](double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return std::string(buf);
  };
  const double t0 = platform::now_ms();
  const auto answer = req_within(
      "tcmap\t" + three(left) + "\t" + three(top) + "\t" + three(width) + "\t" + three(height),
      5000);
  if (!answer) return -1;
  if (answer->rfind("E\t", 0) == 0) {
    (void)write_atomic("tc.txt", answer->substr(0, answer->find('\n')));
    return -3;
  }
  std::string notes, writes;
  for (const auto& l : split_at(*answer, '\n')) {
    if (l.empty()) continue;
    // Lines marked "y" or "n" are for tc.txt; the rest form the write itself.
    if (l.rfind("y\t", 0) == 0 || l.rfind("n\t", 0) == 0)
      notes += l + "\n";
    else
      writes += l + "\n";
  }
  // Both whole or not at all: the VBA reads them the moment the call returns.
  (void)write_atomic("tc.txt", notes);
  if (!write_atomic("write.txt", writes)) return -2;
  parse(writes);
  ov().ops.reset();
  char ev[80];
  std::snprintf(ev, sizeof ev, "\"ev\":\"tc_convert\",\"ms\":%.1f", platform::now_ms() - t0);
  log_event(ev);
  return 1;
}

extern "C" long long plvmac_tc_watch(void) {
  using namespace plvmac;
  // All three delays count from this call, so the looks come 0.6, 1.5 and 3 seconds after it. The
  // VBA gets the delay as its argument, and the callback is checked when each one fires.
  for (const double ms : {600.0, 1500.0, 3000.0}) {
    platform::timer_after(ms, [ms] {
      platform::queue_main([ms] {
        if (has_callback()) (void)call_vba(kTcWatch, static_cast<long long>(ms));
      });
    });
  }
  return 1;
}

// Shows the button for a box in slide points, or removes it when the width or height is not
// positive. Returns 1 only if the helper's drawing arrived.
extern "C" long long plvmac_tc_button(double x, double y, double w, double h, double slide_h) {
  using namespace plvmac;
  Tc& t = tc();
  t.box = w > 0 && h > 0 ? Rect{x, y, w, h} : Rect{};
  t.slide_h = slide_h;
  t.hover.reset();
  t.down.reset();
  // The VBA can call this in the middle of a press. With the button still down, held must survive
  // so that this press's release is not taken for the end of a click.
  if (!platform::left_button_down()) t.held = false;
  tc_layout();
  redraw();
  write_targets();
  log_event(std::string("\"ev\":\"tc_button\",\"shown\":") + (t.ops.empty() ? "0" : "1") +
            ",\"side\":\"" + json_safe(t.ops.empty() || t.side.empty() ? "-" : t.side) +
            "\",\"held\":" + (t.held ? "1" : "0"));
  return t.ops.empty() ? 0 : 1;
}

extern "C" long long plvmac_tc_press(double* px, double* py) {
  using namespace plvmac;
  const Overlay& o = ov();
  if (px != nullptr) *px = o.press_x;
  if (py != nullptr) *py = o.press_y;
  return o.press_n;
}

extern "C" long long plvmac_tc_slide(long long flag) {
  plvmac::tc().on_slide = flag != 0;
  return 1;
}

extern "C" long long plvmac_tc_suggest(long long flag) {
  using namespace plvmac;
  const auto answer = req_within(flag != 0 ? "tcsuggest\t1" : "tcsuggest\t0", 250);
  return answer && answer->rfind("N", 0) == 0 ? 1 : -1;
}
