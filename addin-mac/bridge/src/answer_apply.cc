// The overlay answer applier: one routine turns the helper's overlay lines
// into the drawn ops, the toolbar card, the selection state, the pointer
// capture, the cursor and the helper's timers, and hands frame moves, gaps
// and whole chart writes to the VBA.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "plvmac/bridge.h"
#include "plvmac/draw.h"
#include "plvmac/overlay.h"

namespace plvmac {
namespace {

using platform::Rect;

bool starts(const std::string& s, std::string_view p) { return s.rfind(p, 0) == 0; }

// Whether the text begins with the line or holds it after a line feed.
bool has_line_start(const std::string& text, const std::string& prefix) {
  return starts(text, prefix) || text.find("\n" + prefix) != std::string::npos;
}

// Text that ends in a line feed splits with one empty piece at the end, and only that piece is
// dropped: "a\nb\n" gives two lines, while an empty line in the middle stays.
std::vector<std::string> lines_of(const std::string& text) {
  auto out = split_at(text, '\n');
  if (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// Text that is no number reads as 0, and so do "nan" and "inf", so no rectangle or timer delay is
// computed from a non-finite value.
double number(const std::string& s) {
  const double v = std::atof(s.c_str());
  return std::isfinite(v) ? v : 0;
}

// Overlay pixels (x0, y0, x1, y1) as a window rectangle.
Rect window_rect(double x0, double y0, double x1, double y1) {
  // Overlay pixels count down from the top of the view, window points count up, so the lower edge
  // y1 gives the rectangle's y. With backing 2 and a view 800 high, (100, 100, 300, 200) becomes x
  // 50, y 800 - 100 = 700, w 100, h 50, before the view's origin is added.
  const double b = platform::backing();
  auto f = platform::slide_view_frame();
  const double h = f ? f->h : 0;
  const Rect in_overlay{x0 / b, h - y1 / b, (x1 - x0) / b, (y1 - y0) / b};
  return Rect{in_overlay.x + (f ? f->x : 0), in_overlay.y + (f ? f->y : 0), in_overlay.w,
              in_overlay.h};
}

// Keeps at most one timer per id: a new delay replaces the pending timer, and the delay "-" only
// cancels it.
void set_timer(const std::string& id, const std::string& delay) {
  Overlay& o = ov();
  if (auto it = o.timers.find(id); it != o.timers.end()) {
    platform::timer_cancel(it->second);
    o.timers.erase(it);
  }
  if (delay != "-") {
    // Delays of 1 or less, and text that is no number, wait 1.
    const double m = number(delay);
    const double after = m > 1 ? m : 1;
    o.timers[id] = platform::timer_after(after, [id] {
      // The entry goes before the helper is asked, because the answer may set a timer of the same
      // id again; erasing afterwards would lose track of that new timer.
      ov().timers.erase(id);
      const double t0 = platform::now_ms();
      ov_answer(req_within("ot\t" + id, 250), "shared_timer", t0);
    });
  }
  log_event("\"ev\":\"ov_timer\",\"id\":\"" + json_safe(id) + "\",\"ms\":\"" + json_safe(delay) +
            "\",\"n\":" + std::to_string(o.timers.size()));
}

// Asks the VBA to act on a file just written, after the event returned.
void hand_over(long long op, const std::string& what, const std::string& shown) {
  // Both values are taken now, since the step below runs later and the shared state may by then
  // hold the time of another request.
  const double start = platform::now_ms(), helper_ms = state().req_ms;
  platform::queue_main([op, what, shown, start, helper_ms] {
    const double t0 = platform::now_ms();
    const long long r = call_vba(op, 0);
    const double t1 = platform::now_ms();
    char buf[192];
    if (what == "gap") {
      std::snprintf(buf, sizeof buf, "\"ms\":%.3f,\"r\":%lld", t1 - t0, r);
      log_event("\"ev\":\"gap\",\"line\":\"" + json_safe(shown) + "\"," + buf);
    } else {
      // The same record as a chart write's commit: the helper's answer,
      // the wait in the queue, the VBA's time and the whole.
      std::snprintf(buf, sizeof buf,
                    "\"helper\":%.3f,\"queued\":%.3f,\"vba\":%.3f,\"total\":%.3f,\"r\":%lld",
                    helper_ms, t0 - start, t1 - t0, t1 - start, r);
      log_event("\"ev\":\"commit\",\"what\":\"" + json_safe(what) + "\"," + buf);
    }
    refresh_slide();
    ov_show();
    redraw();
  });
}

// Reads up to f[9] unchecked, so the caller must pass at least ten fields; the eleventh and
// twelfth are optional.
void apply_state_line(const std::vector<std::string>& f, const std::string& answer) {
  Overlay& o = ov();
  State& s = state();
  const bool sel_before = o.sel;
  const std::string id_before = s.id;
  // Another chart's answer is parsed whole first, which also refills the element table. The fields
  // of this line are stored after it and so win over the id, version and frame that parse may have
  // set.
  if (f[2] != "-" && f[2] != s.id) (void)parse(answer);
  // With "-" as the id, the last chart's id, version and frame stay as they were.
  if (f[2] != "-") {
    s.id = f[2];
    s.version = f[3];
    o.frame = Rect{number(f[5]), number(f[6]), number(f[7]), number(f[8])};
  }
  // Selected needs both a count above 0 and the flag "1".
  o.sel = std::atol(f[1].c_str()) > 0 && f[4] == "1";
  o.sel_ids = f[9] == "-" ? std::nullopt : std::optional<std::string>(f[9]);
  o.parts = f.size() >= 11 ? std::optional<std::string>(f[10]) : std::nullopt;
  o.missed = f.size() >= 12 && f[11] == "1";
  if (o.sel != sel_before || s.id != id_before)
    log_event("\"ev\":\"shared_state\",\"n\":" + std::to_string(std::atol(f[1].c_str())) +
              ",\"id\":\"" + json_safe(f[2]) + "\",\"sel\":\"" + json_safe(f[4]) + "\"");
  const std::string chart = o.sel && !s.id.empty() ? s.id : std::string();
  // The file is written only when its text changes. A failed write leaves the remembered text
  // alone, so the next state line tries again.
  if (!o.chart_txt || *o.chart_txt != chart)
    if (write_atomic("chart.txt", chart)) o.chart_txt = chart;
}

}  // namespace

// Accepts three lengths: ten fields give the basic button, eleven add the tip, and sixteen add
// role, enabled, pressed, name and focus. With eleven to fifteen fields only the tip is taken and
// the name stays the label.
std::optional<CardButton> card_button(const std::string& line) {
  auto f = split_at(line, '\t');
  if (f.size() < 10 || f[0] != "C") return std::nullopt;
  CardButton c;
  c.id = f[1];
  c.label = f[2];
  c.kind = f[3];
  c.current = f[4];
  if (!f[5].empty()) c.options = split_at(f[5], '\x1f');
  c.rect = window_rect(number(f[6]), number(f[7]), number(f[8]), number(f[9]));
  // The pixel corners are also kept as sent, because run_card_button passes them on to pop_list as
  // text.
  c.px = f[6] + "\t" + f[7] + "\t" + f[8] + "\t" + f[9];
  if (f.size() >= 11) c.tip = f[10];
  c.name = c.label;
  if (f.size() >= 16) {
    c.role = f[11];
    c.enabled = f[12];
    c.pressed = f[13];
    c.name = f[14];
    c.focused = f[15];
  }
  return c;
}

void ov_answer(const std::optional<std::string>& answer, const std::string& reason,
               double start_ms) {
  Overlay& o = ov();
  if (!answer || starts(*answer, "E\t")) {
    // A failed answer drops the drawn ops and has parse ask for a reload; handles, card, capture
    // and timers stay as they were.
    o.ops.reset();
    (void)parse(answer);
    redraw();
    return;
  }
  const std::string& a = *answer;
  std::string rest;
  o.ops = ops_of(a, &rest);
  // These leading lines are skipped because the test for a whole write below wants "D" at the very
  // start of the rest.
  while (starts(rest, "k\t") || starts(rest, "R\t")) {
    auto nl = rest.find('\n');
    rest = nl == std::string::npos ? std::string() : rest.substr(nl + 1);
  }
  const auto lines = lines_of(a);
  o.handles.clear();
  std::vector<CardButton> card;
  for (const auto& l : lines) {
    if (starts(l, "t\t")) o.handles.push_back(l);
    if (starts(l, "C\t"))
      if (auto c = card_button(l)) card.push_back(std::move(*c));
  }
  if (card != o.card) {
    // The accessibility nodes are rebuilt only when a control changed:
    // answers come with every pointer move.
    std::string focused_before;
    for (const auto& c : o.card)
      if (c.focused == "1") focused_before = c.id;
    o.card = std::move(card);
    ++o.card_builds;
    std::string focused_now;
    for (const auto& c : o.card)
      if (c.focused == "1") focused_now = c.id;
    if (!focused_now.empty() && focused_now != focused_before)
      log_event("\"ev\":\"card_focus\",\"id\":\"" + json_safe(focused_now) + "\"");
    // What the card offers, for a reader of the log: its live controls.
    std::string live;
    // Any value but "0" counts as live.
    for (const auto& c : o.card)
      if (c.enabled != "0") live += (live.empty() ? "" : " ") + c.id;
    log_event("\"ev\":\"card\",\"buttons\":" + std::to_string(o.card.size()) + ",\"live\":\"" +
              json_safe(live) + "\"");
  }
  for (const auto& l : lines) {
    if (!starts(l, "s\t")) continue;
    auto f = split_at(l, '\t');
    if (f.size() >= 10) apply_state_line(f, a);
  }
  // When an answer holds several gap lines, the last one is handed over.
  std::optional<std::string> gap;
  for (const auto& l : lines) {
    if (l == "c\t1")
      o.capture = true;
    else if (l == "c\t0")
      o.capture = false;
    else if (starts(l, "z\t")) {
      // "arrow" becomes the empty name, which want_cursor turns into a null cursor for the
      // platform.
      want_cursor(l.substr(2) == "arrow" ? std::string() : l.substr(2));
      log_event("\"ev\":\"cursor\",\"name\":\"" + json_safe(l.substr(2)) + "\"");
    } else if (l == "h\t1")
      o.to_host = true;
    else if (starts(l, "q\t")) {
      auto f = split_at(l, '\t');
      if (f.size() >= 3) set_timer(f[1], f[2]);
    } else if (starts(l, "x\t"))
      log_event("\"ev\":\"shared_unsupported\"");
    else if (starts(l, "L\tgap\t"))
      gap = l;
  }
  write_targets();
  if (gap) {
    // The log gets spaces for tabs, while gap.txt keeps the tabs.
    std::string shown = *gap;
    for (char& c : shown)
      if (c == '\t') c = ' ';
    if (write_atomic("gap.txt", *gap + "\n")) hand_over(15, "gap", shown);
  }
  // A move is handed over with all its "F" lines and ends here, so the same answer is not also
  // committed as a chart write.
  if (has_line_start(rest, "F\tmove\t")) {
    std::string frames;
    for (const auto& l : lines_of(rest))
      if (starts(l, "F\t")) frames += l + "\n";
    if (write_atomic("frame.txt", frames)) hand_over(5, "move", "");
    redraw();
    return;
  }
  // The same four marks that commit checks. It gets the rest without the ops, since it too expects
  // "D" first, and it takes over the redrawing.
  if (starts(rest, "D\t") && rest.find("\nI\t") != std::string::npos &&
      rest.find("\nV\t") != std::string::npos && rest.find("\nM\t") != std::string::npos) {
    commit(rest, reason, start_ms);
    return;
  }
  redraw();
}

}  // namespace plvmac
