// Kit panels: a window per verb, its round trips with the helper, its
// picture drawn from the answer's ops, its accessibility elements and the
// actions an answer carries (close, insert, install, a connection command).
#include "plvmac/kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>

#include "plvmac/bridge.h"
#include "plvmac/canvas.h"
#include "plvmac/draw.h"
#include "plvmac/plvmac.h"
#include "plvmac/sheet.h"

namespace plvmac::kit {
namespace {

// Two units meet here. The ops, title_h and the nodes' x0 to y1 are device pixels from the panel's
// top-left; the panel's frame and a node's screen box are points with y going up. scale is the
// pixels per point between them. A timer of 0 means none is set, a focus of -1 that nothing has
// it.
struct View {
  std::string verb, name;
  int panel = 0;
  std::vector<std::string> ops;
  std::vector<Node> nodes;
  double scale = 1, title_h = 0;
  long focus = -1;
  long timer = 0;
  bool animating = false, reduced = false;
  std::vector<std::uint32_t> pixels;
};

// Built once per verb and kept for the life of the process; closing only
// orders a panel out.
std::map<std::string, std::unique_ptr<View>>& views() {
  static std::map<std::string, std::unique_ptr<View>> v;
  return v;
}

// Timers and completions keep the verb and look the view up here when they run, so one that
// outlives its view finds null instead of a dangling pointer.
View* view_of(const std::string& verb) {
  auto it = views().find(verb);
  return it == views().end() ? nullptr : it->second.get();
}

View* view_of_panel(int panel) {
  for (auto& [verb, v] : views())
    if (v->panel == panel) return v.get();
  return nullptr;
}

// Takes a field that is a finite number from end to end: "12" gives 12, while "", "12px", "inf"
// and "nan" give none.
std::optional<double> number(std::string_view field) {
  const std::string text(field);
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The fields point into the line and must not outlive its text. Empty fields are kept: "a\t\tb"
// gives three.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return out;
    start = tab + 1;
  }
}

bool begins(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }
bool ends(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::string rect_text(const platform::Rect& r) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "{{%g, %g}, {%g, %g}}", r.x, r.y, r.w, r.h);
  return buf;
}

void stop_timer(View& v) {
  if (v.timer) platform::timer_cancel(v.timer);
  v.timer = 0;
}

// The view's whole picture, drawn at the panel's device pixels.
void redisplay(View& v) {
  const auto frame = platform::kit_frame(v.panel);
  if (!frame) return;
  // Points times scale, capped at kMaxSide before the cast to int: a panel 400 points wide at
  // scale 2 is drawn 800 pixels wide.
  const int w = static_cast<int>(std::lround(std::min(frame->w * v.scale, kMaxSide)));
  const int h = static_cast<int>(std::lround(std::min(frame->h * v.scale, kMaxSide)));
  if (w <= 0 || h <= 0) return;
  // Cleared to transparent for each drawing, so nothing of the picture before shows through.
  v.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  if (auto canvas = bitmap_canvas(v.pixels.data(), w, h, /*pieces=*/false))
    (void)draw_ops(*canvas, v.ops);
  platform::kit_display(v.panel, v.pixels.data(), w, h);
}

const char* role_name(Node::Role r) {
  switch (r) {
    case Node::Role::Button:
      return "button";
    case Node::Role::CheckBox:
      return "checkbox";
    case Node::Role::Radio:
      return "radio";
    case Node::Role::Text:
      break;
  }
  return "text";
}

// The accessibility role names the trace file shows, as VoiceOver knows them.
const char* ax_role(Node::Role r) {
  switch (r) {
    case Node::Role::Button:
      return "AXButton";
    case Node::Role::CheckBox:
      return "AXCheckBox";
    case Node::Role::Radio:
      return "AXRadioButton";
    case Node::Role::Text:
      break;
  }
  return "AXStaticText";
}

// Labels and values travel one line each to the host: line breaks and tabs
// inside them become blanks.
std::string flat(std::string s) {
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s;
}

// One line per node: role, enabled, state, the box's x, y, width and height, and the label. The
// state is "1" or "0" and stays empty for a node that has none, so the fields keep their places.
std::string node_lines(const std::vector<Node>& nodes) {
  std::string out;
  char box[160];
  for (const Node& n : nodes) {
    std::snprintf(box, sizeof box, "%g\t%g\t%g\t%g", n.screen.x, n.screen.y, n.screen.w,
                  n.screen.h);
    out += std::string(role_name(n.role)) + "\t" + (n.enabled ? "1" : "0") + "\t" +
           (n.on ? (*n.on ? "1" : "0") : "") + "\t" + box + "\t" + flat(n.label) + "\n";
  }
  return out;
}

void write_trace(const View& v, const platform::Rect& frame) {
  char line[64];
  std::snprintf(line, sizeof line, "focus %ld\n", v.focus);
  std::string text = "frame " + rect_text(frame) + "\n" + line;
  // The trace counts y from the top of the screen: with a screen 900 high, a node at y 100 and 20
  // high has its centre at 900 - 110 = 790.
  const double screen_h = platform::first_screen_height();
  for (const Node& n : v.nodes) {
    char centre[96];
    std::snprintf(centre, sizeof centre, "\t%.0f\t%.0f\t", n.screen.x + n.screen.w / 2,
                  screen_h - (n.screen.y + n.screen.h / 2));
    text += std::string(ax_role(n.role)) + centre + (n.label.empty() ? n.value : n.label);
    if (n.role == Node::Role::CheckBox)
      text += std::string("\t") + (n.on.value_or(false) ? "1" : "0");
    text += "\n";
  }
  (void)write_atomic("kit-" + v.verb + ".txt", text);
}

void tick(const std::string& verb);

// Fires once; tick() has to clear v.timer and a later call sets the next one.
void start_timer(View& v) {
  const std::string verb = v.verb;
  v.timer = platform::timer_after(v.reduced ? kReducedTickMs : kTickMs, [verb] { tick(verb); });
}

// The view keeps its ops and nodes, and the next open() with this verb uses it again.
void close_view(View& v) {
  log_event("\"ev\":\"kit_window_close\",\"verb\":\"" + json_safe(v.verb) + "\"");
  stop_timer(v);
  platform::kit_hide(v.panel);
}

void ca_done(const std::string& verb, const std::string& command,
             const std::vector<std::string>& fields, int code) {
  std::string output;
  for (std::size_t i = 0; i < fields.size(); ++i) output += (i ? "\t" : "") + fields[i];
  // The text begins with the quote that ends the command's string. Of the script's output just the
  // length is logged.
  char tail[96];
  std::snprintf(tail, sizeof tail, "\",\"code\":%d,\"len\":%zu", code, output.size());
  log_event("\"ev\":\"kit_ca_run\",\"cmd\":\"" + json_safe(command) + tail);
  // The panel may have gone meanwhile: the completion holds it by its verb.
  if (view_of(verb)) (void)send(verb, ca_reply(command, fields, code));
}

// Takes over a parsed answer in a fixed order: the size first, then the nodes, which are placed by
// the new frame, then the picture, then the actions. A closing answer ends early, with nothing
// drawn. Inserts are carried out just for an answer that also closes the panel.
void apply(View& v, const Answer& a) {
  if (a.head.close) {
    for (const std::string& type : a.inserts) {
      // The type is set and the VBA called in the same block, so with two inserts the second type
      // cannot replace the first before its call.
      platform::queue_main([type] {
        set_insert_type(type);
        if (has_callback()) (void)call_vba(21, 0);
      });
    }
    close_view(v);
    return;
  }
  // The answer's size, kept at its top edge and brought back on screen.
  auto frame = platform::kit_frame(v.panel).value_or(platform::Rect{});
  // The head gives pixels, the frame needs points: 800 at scale 2 is 400.
  const double w = a.head.width / v.scale, h = a.head.height / v.scale;
  // Differences up to half a point are left alone, so rounding does not resize the panel on each
  // answer.
  if (std::abs(frame.w - w) > 0.5 || std::abs(frame.h - h) > 0.5) {
    // y is the lower edge, so it moves by the change in height: from y 100 and height 300 to
    // height 200 it becomes 200, and the top stays at 400.
    platform::Rect next{frame.x, frame.y + frame.h - h, w, h};
    if (const auto visible = platform::kit_screen_frame(v.panel)) next = clamp(next, *visible);
    platform::kit_set_frame(v.panel, next);
    frame = next;
  }
  v.ops = a.ops;
  v.nodes = a.nodes;
  // With the frame at y 100, 300 high, and scale 2, a node whose lower edge is pixel 40 gets the
  // screen y 100 + 300 - 20 = 380.
  for (Node& n : v.nodes) {
    // Placed by the frame the panel has now, so a resize moves no control
    // away from where it is drawn.
    n.screen = {frame.x + n.x0 / v.scale, frame.y + frame.h - n.y1 / v.scale,
                (n.x1 - n.x0) / v.scale, (n.y1 - n.y0) / v.scale};
  }
  v.title_h = a.head.title_h;
  if (tracing()) write_trace(v, frame);
  // Compared before v.focus is replaced, so the host learns whether the focus moved.
  const bool focus_changed = a.head.focus != v.focus;
  v.focus = a.head.focus;
  platform::kit_nodes(v.panel, node_lines(v.nodes), v.focus, focus_changed);
  redisplay(v);
  if (a.install_update) {
    // Queued, so the VBA is called after this answer has been dealt with and not in the middle of
    // it.
    platform::queue_main([] {
      if (has_callback()) (void)call_vba(20, 0);
    });
  }
  for (const std::string& command : a.ca_runs) {
    const std::string verb = v.verb;
    // The command is the handler's argument: data for the script, never a
    // command line of our own. Its outcome goes back on a later turn of the
    // main queue, also when the script could not even start, so a helper
    // that answers every outcome with another command cannot hold the
    // main thread or nest round trips.
    run_script_in("PlotvaneStart.scpt", "connectAi", command,
                  [verb, command](std::vector<std::string> fields, int code) {
                    (void)platform::timer_after(
                        1, [verb, command, fields, code] { ca_done(verb, command, fields, code); });
                  });
  }
  v.animating = a.head.animating;
  // Any answer can come here, also one to a mouse move; a timer already running is kept, so there
  // is one per view at most.
  if (!v.animating)
    stop_timer(v);
  else if (!v.timer)
    start_timer(v);
}

// An answer that does not begin with "A" and a tab is logged and changes nothing: the panel keeps
// its last picture.
void take_answer(View& v, const std::optional<std::string>& answer) {
  if (!answer || !begins(*answer, "A\t")) {
    std::string first =
        answer ? answer->substr(0, std::min(answer->find('\n'), std::size_t{200})) : "-";
    // Control characters become blanks, so the logged text stays on one line.
    for (char& c : first)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    log_event("\"ev\":\"kit_window\",\"verb\":\"" + json_safe(v.verb) + "\",\"line\":\"" +
              json_safe(first) + "\"");
    return;
  }
  const auto a = answer_of(*answer);
  if (!a) return;  // a short head line
  apply(v, *a);
}

// One step of the animation: asks for a new picture and sets the next timer. The view is looked up
// again after the round trip, and the timer is set there if the answer did not set it, so one
// missed answer does not stop the animation.
void tick(const std::string& verb) {
  View* v = view_of(verb);
  if (!v) return;
  // This timer has fired; left as it was, apply() would take it for one still running and set no
  // other.
  v->timer = 0;
  (void)send(verb, "paint");
  // The answer decides whether the animation goes on.
  if (View* again = view_of(verb); again && again->animating && !again->timer) start_timer(*again);
}

// From the panel's points to the pixels the helper lays out in: 10.5 at scale 2 is sent as "21.0".
std::string at(const View& v, const plvmac_event& e) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.1f\t%.1f", e.x * v.scale, e.y * v.scale);
  return buf;
}

}  // namespace

// Reads "A", width, height, animating, close, focus and title height, as in
// "A\t640\t480\t1\t0\t2\t56". A size that is missing, negative or above kMaxSide rejects the line,
// and with it the whole answer; a bad focus or title height just falls back to -1 or 0.
std::optional<Head> head_of(std::string_view line) {
  const auto f = fields_of(line);
  if (f.size() < 7 || f[0] != "A") return std::nullopt;
  const auto w = number(f[1]), h = number(f[2]), t = number(f[6]);
  if (!w || !h || *w < 0 || *h < 0 || *w > kMaxSide || *h > kMaxSide) return std::nullopt;
  Head head;
  head.width = *w;
  head.height = *h;
  head.animating = f[3] == "1";
  head.close = f[4] == "1";
  const auto focus = number(f[5]);
  // The range is checked before the cast, which is undefined for a double that does not fit. A
  // fraction such as 2.5 counts as no focus.
  head.focus = focus && *focus >= 0 && *focus < 1e9 && *focus == std::trunc(*focus)
                   ? static_cast<long>(*focus)
                   : -1;
  head.title_h = t && *t > 0 ? std::min(*t, kMaxSide) : 0;
  return head;
}

// Reads "a", kind, the four edges and the text. State and enabling are part of the kind:
// "check1off" is a checkbox that is on but disabled, "tab0" a radio button that is off. One edge
// that is not a number drops the node.
std::optional<Node> node_of(std::string_view line) {
  const auto f = fields_of(line);
  if (f.size() < 7 || f[0] != "a") return std::nullopt;
  double box[4];
  for (int i = 0; i < 4; ++i) {
    const auto v = number(f[static_cast<std::size_t>(i) + 2]);
    if (!v) return std::nullopt;
    // Edges far outside are pulled in and the node is kept.
    box[i] = std::clamp(*v, -kMaxSide, 2 * kMaxSide);
  }
  Node n;
  std::string_view kind = f[1];
  // Taken off first, so that the last character left is the state digit tested below.
  if (ends(kind, "off")) {
    kind.remove_suffix(3);
    n.enabled = false;
  }
  if (begins(kind, "check"))
    n.role = Node::Role::CheckBox;
  else if (begins(kind, "tab"))
    n.role = Node::Role::Radio;
  else if (kind == "button")
    n.role = Node::Role::Button;
  if (n.role == Node::Role::CheckBox || n.role == Node::Role::Radio) n.on = ends(kind, "1");
  (kind == "text" ? n.value : n.label) = std::string(f[6]);
  n.x0 = box[0];
  n.y0 = box[1];
  n.x1 = box[2];
  n.y1 = box[3];
  return n;
}

// Splits an answer into its head, drawing ops, nodes and actions. Without a valid head there is no
// answer at all; a bad node line is left out and the rest still counts.
std::optional<Answer> answer_of(const std::string& text) {
  const std::size_t first_end = text.find('\n');
  const auto head = head_of(std::string_view(text).substr(0, first_end));
  if (!head) return std::nullopt;
  Answer a;
  a.head = *head;
  a.ops = ops_of(text);
  // Ops beyond the limit are cut off, so a huge answer cannot make each redraw endless.
  if (a.ops.size() > kMaxOps) a.ops.resize(kMaxOps);
  if (first_end == std::string::npos) return a;
  std::size_t start = first_end + 1;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (begins(line, "a\t")) {
      // Skips the node but reads on, since inserts and commands may follow it.
      if (a.nodes.size() >= kMaxNodes) continue;
      if (auto n = node_of(line)) a.nodes.push_back(std::move(*n));
    } else if (begins(line, "I\t")) {
      a.inserts.emplace_back(line.substr(2));
    } else if (begins(line, "X\tca-run\t")) {
      // 9 is the length of "X\tca-run\t": one letter, a tab, six characters and a tab.
      a.ca_runs.emplace_back(line.substr(9));
    }
  }
  // The line breaks on both sides make this match a whole line, not the same words inside a label
  // or a command.
  a.install_update = text.find("\nX\tinstall-update\n") != std::string::npos;
  return a;
}

// Moves the frame into the visible area without changing its size. A panel too wide keeps the left
// margin and runs over on the right; one too tall gives up the lower margin but goes no lower than
// the area's edge. An area without width or height leaves that direction alone.
platform::Rect clamp(platform::Rect f, const platform::Rect& vis) {
  if (vis.w > 0) {
    if (f.x + f.w > vis.x + vis.w - kMargin)
      f.x = std::max(vis.x + kMargin, vis.x + vis.w - kMargin - f.w);
    if (f.x < vis.x + kMargin) f.x = vis.x + kMargin;
  }
  if (vis.h > 0) {
    if (f.y < vis.y + kMargin) f.y = vis.y + kMargin;
    if (f.y + f.h > vis.y + vis.h - kMargin) f.y = std::max(vis.y, vis.y + vis.h - kMargin - f.h);
  }
  return f;
}

// Whole points: a width of 401 on an area from 0 to 1440 gives 519.5, rounded to 520.
platform::Rect centred(double width, double height, const platform::Rect& on) {
  return {std::round(on.x + (on.w - width) / 2), std::round(on.y + (on.h - height) / 2), width,
          height};
}

// Key codes are the Mac's virtual ones, which name a key's place and not its character. Return
// (36) and the keypad's Enter (76) send the same name. Other keys give none, and input() then
// leaves them to the host. The last field tells whether Shift was down.
std::optional<std::string> key_line(int key_code, unsigned mods) {
  const char* name = nullptr;
  switch (key_code) {
    case 48:
      name = "tab";
      break;
    case 36:
    case 76:
      name = "enter";
      break;
    case 49:
      name = "space";
      break;
    case 53:
      name = "escape";
      break;
    case 126:
      name = "up";
      break;
    case 125:
      name = "down";
      break;
    default:
      return std::nullopt;
  }
  return std::string("key\t") + name + "\t" + ((mods & PLVMAC_SHIFT) ? "1" : "0");
}

// Turns a script's outcome into the line for the helper. Code 0 with output "done" gives
// "result\tdone"; an output of "ERR no access" gives "fail", the command and "no access", whatever
// the code; code 5 with no such text gives "script error 5".
std::string ca_reply(const std::string& command, const std::vector<std::string>& fields, int code) {
  std::string output;
  for (std::size_t i = 0; i < fields.size(); ++i) output += (i ? "\t" : "") + fields[i];
  for (char& c : output)
    if (c == '\r' || c == '\n') c = ' ';
  // The command goes back as one field of the line.
  const std::string cmd = one_line(command);
  if (code != 0) {
    const std::string message =
        begins(output, "ERR ") ? output.substr(4) : "script error " + std::to_string(code);
    return "fail\t" + cmd + "\t" + message;
  }
  // A code of 0 is not enough: an empty output or "0" counts as a script that did not run.
  if (output.empty() || output == "0" || begins(output, "ERR ")) {
    const std::string message =
        begins(output, "ERR ") ? output.substr(4) : std::string("PlotvaneStart.scpt did not run");
    return "fail\t" + cmd + "\t" + message;
  }
  return "result\t" + output;
}

// Builds the panel on the first call for a verb and uses it again later. It is asked for its
// content, placed and painted before it is shown, so it does not appear empty or jump. Returns 1
// when shown, -2 when there is no panel or nothing to draw.
long long open(const std::string& verb, const std::string& title) {
  View* v = view_of(verb);
  if (!v) {
    auto made = std::make_unique<View>();
    made->verb = verb;
    made->name = title;
    made->panel = platform::kit_create(kBuildWidth, kBuildHeight, title, input);
    // The view is not stored, so the next call tries again from the start.
    if (!made->panel) {
      log_event("\"ev\":\"kit_window_none\",\"verb\":\"" + json_safe(verb) + "\"");
      return -2;
    }
    platform::kit_set_frame(made->panel, {0, 0, kBuildWidth, kBuildHeight});
    v = made.get();
    // Must be stored before the request below: send() finds the view by its verb and would
    // otherwise do nothing.
    views()[verb] = std::move(made);
  }
  // A timer left from before would keep its old interval; scale and reduced motion are read anew
  // since either may have changed.
  stop_timer(*v);
  v->scale = platform::backing();
  v->reduced = platform::reduced_motion();
  char line[64];
  // The last field says that motion is allowed, the opposite of v->reduced.
  std::snprintf(line, sizeof line, "open\t%.2f\t%d", v->scale, v->reduced ? 0 : 1);
  (void)send(verb, line);
  // Empty when the helper has not yet sent a picture. A panel used before still has its last one
  // and is shown with that.
  if (v->ops.empty()) return -2;
  const auto frame = platform::kit_frame(v->panel).value_or(platform::Rect{});
  const auto visible = platform::visible_frame();
  const auto parent = platform::window_frame();
  platform::Rect placed = frame;
  // Centred on the document window, or on the visible area without one; with neither it stays
  // where it is.
  if (parent || visible) placed = centred(frame.w, frame.h, parent ? *parent : *visible);
  if (const auto screen = visible ? visible : platform::kit_screen_frame(v->panel))
    placed = clamp(placed, *screen);
  platform::kit_set_frame(v->panel, placed);
  // The controls' places follow the panel to where it now stands.
  const double dx = placed.x - frame.x, dy = placed.y - frame.y;
  for (Node& n : v->nodes) {
    n.screen.x += dx;
    n.screen.y += dy;
  }
  // The controls have moved but the focus has not, hence the false.
  platform::kit_nodes(v->panel, node_lines(v->nodes), v->focus, false);
  (void)send(verb, "paint");
  platform::kit_show(v->panel);
  // Read again, since the answer to the paint may have resized the panel.
  const auto shown = platform::kit_frame(v->panel).value_or(placed);
  char where[160];
  std::snprintf(where, sizeof where, "\",\"frame\":\"%g %g %g %g\"", shown.x, shown.y, shown.w,
                shown.h);
  log_event("\"ev\":\"kit_window_open\",\"verb\":\"" + json_safe(verb) + where);
  return 1;
}

// Waits for the answer, up to kLimitMs. False means that no view has this verb; a request that
// failed or got no answer still returns true. No view is held across the wait: take() looks it up
// again.
bool send(const std::string& verb, const std::string& line) {
  if (!view_of(verb)) return false;
  std::optional<std::string> answer;
  try {
    answer = req_within(verb + "\t" + line, kLimitMs);
  } catch (const std::exception& e) {
    log_event("\"ev\":\"kit_window_error\",\"verb\":\"" + json_safe(verb) + "\",\"why\":\"" +
              json_safe(e.what()) + "\"");
    return true;
  }
  return take(verb, answer);
}

bool take(const std::string& verb, const std::optional<std::string>& answer) {
  View* v = view_of(verb);
  if (!v) return false;
  // Exceptions end here, since timers and host callbacks come this way and have nobody to catch
  // them.
  try {
    take_answer(*v, answer);
  } catch (const std::exception& e) {
    log_event("\"ev\":\"kit_window_error\",\"verb\":\"" + json_safe(verb) + "\",\"why\":\"" +
              json_safe(e.what()) + "\"");
  }
  return true;
}

void close(const std::string& verb) {
  if (View* v = view_of(verb)) close_view(*v);
}

// Returns 1 for an event the panel has used and 0 for one the host should handle itself.
int input(int panel, const plvmac_event* event) {
  View* v = view_of_panel(panel);
  if (!v || !event) return 0;
  const plvmac_event& e = *event;
  switch (e.type) {
    case PLVMAC_MOUSE_MOVED:
      (void)send(v->verb, "move\t" + at(*v, e));
      return 1;
    // A point outside the panel, so that no control stays marked as under the pointer.
    case PLVMAC_MOUSE_EXITED:
      (void)send(v->verb, "move\t-1\t-1");
      return 1;
    case PLVMAC_LEFT_UP:
      (void)send(v->verb, "click\t" + at(*v, e));
      return 1;
    case PLVMAC_LEFT_DOWN: {
      // Nothing is sent until the release; a press in the title strip that
      // is not on a button drags the panel.
      const double px = e.x * v->scale, py = e.y * v->scale;
      // Pixels count from the top, so below the title strip means py at or past title_h.
      if (py >= v->title_h) return 1;
      for (const Node& n : v->nodes)
        if (n.role == Node::Role::Button && px >= n.x0 && px <= n.x1 && py >= n.y0 && py <= n.y1)
          return 1;
      platform::kit_drag(v->panel);
      return 1;
    }
    case PLVMAC_KEY_DOWN: {
      const auto line = key_line(e.key, e.mods);
      if (!line) return 0;
      (void)send(v->verb, *line);
      return 1;
    }
    case PLVMAC_KIT_CANCEL:
      (void)send(v->verb, "key\tescape\t0");
      return 1;
    // Here e.key is sent on as a number and not looked up as a key code.
    case PLVMAC_KIT_PRESS:
      (void)send(v->verb, "press\t" + std::to_string(e.key));
      return 1;
    default:
      return 0;
  }
}

std::optional<Status> status(const std::string& verb) {
  const View* v = view_of(verb);
  if (!v) return std::nullopt;
  Status s;
  s.visible = platform::kit_visible(v->panel);
  // True while a timer is set, which can differ from the animating flag of the last answer.
  s.animating = v->timer != 0;
  s.focus = v->focus;
  s.scale = v->scale;
  s.title_h = v->title_h;
  s.ops = v->ops.size();
  s.nodes = v->nodes;
  return s;
}

void reset() {
  // Timers are cancelled while the views still hold their numbers.
  for (auto& [verb, v] : views()) stop_timer(*v);
  views().clear();
}

}  // namespace plvmac::kit

extern "C" {

long long plvmac_settings(void) {
  // An exception must not leave a C export, so it becomes -1, apart from the -2 of open().
  try {
    return plvmac::kit::open("st", "Settings");
  } catch (...) {
    return -1;
  }
}

long long plvmac_connect_ai(void) {
  try {
    return plvmac::kit::open("ca", "Connect AI agents");
  } catch (...) {
    return -1;
  }
}

}  // extern "C"
