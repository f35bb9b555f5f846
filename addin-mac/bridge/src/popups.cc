/*
 * Drives the popup drawn in the overlay by sending tab-separated requests to the helper and
 * keeping its answer in one shared PopupView. Most requests end in pop_answer, which replaces the
 * whole view and repaints; a view without draw lines is a closed popup. Presses and Return may
 * instead commit a chart write, hand over to the overlay, or open a colour panel or text prompt,
 * which reports back later through a callback. The button awaiting a colour is kept apart from the
 * view, so it outlives the popup.
 */
#include "plvmac/popups.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "plv_base/ascii.h"
#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/text_edit.h"

namespace plvmac {
namespace {

PopupView& pop_state() {
  static PopupView v;
  return v;
}

bool pop_starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::optional<double> pop_number(const std::string& f) {
  if (f.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(f.c_str(), &end);
  // The whole field must be one finite number: "12.5" passes, while "12px", "inf" and an
  // overflowing "1e999" are refused.
  if (*end || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string pop_point_text(double wx, double wy) {
  const auto [x, y] = overlay_pixels(wx, wy);
  return std::to_string(x) + "\t" + std::to_string(y);
}

// The overlay's own size in pixels with its backing scale: the area a popup
// stays inside.
std::string pop_work_text() {
  const auto f = platform::slide_view_frame();
  const double b = platform::backing();
  // Fractions of a pixel are cut off. A view of 800 by 600 at scale 2 gives
  // "0\t0\t1600\t1200\t2.000"; without a slide view the size is 0 by 0.
  const long w = f ? static_cast<long>(f->w * b) : 0, h = f ? static_cast<long>(f->h * b) : 0;
  char scale[32];
  std::snprintf(scale, sizeof scale, "%.3f", b);
  return "0\t0\t" + std::to_string(w) + "\t" + std::to_string(h) + "\t" + scale;
}

void pop_refresh() { pop_answer(req_within("pr\t" + id_version(), 250)); }

// A pick's result: the colour panel or a text prompt the helper asks for,
// or a chart write to commit; then the helper says whether the popup stays.
void pop_after(const std::optional<std::string>& answer, double t0) {
  if (answer && pop_starts(*answer, "Q\t")) {
    // Only the first line of the reply is read. "Q\tcolour\tb7\t#3366CC" opens the panel for
    // button b7 with that starting colour.
    const auto f = split_at(split_at(*answer, '\n').front(), '\t');
    if (f.size() >= 4 && f[1] == "colour") {
      pop_colour_panel(f[2], f[3]);
    } else if (f.size() >= 5 && f[1] == "text") {
      // The helper writes line breaks of the starting text as backslash-n.
      std::string start;
      for (std::size_t i = 0; i < f[4].size(); ++i) {
        // Only a backslash followed by n is converted, and the extra step skips that n. Other
        // backslashes, including one at the very end, are copied as they are.
        if (f[4][i] == '\\' && i + 1 < f[4].size() && f[4][i + 1] == 'n') {
          start += '\n';
          ++i;
        } else {
          start += f[4][i];
        }
      }
      // The callback holds its own copy of the button, since the split fields end with this block.
      const std::string button = f[2];
      ask_text(
          f[3], "", start, [button](std::string text) { press_button(button, -1, text); }, 220);
    }
  } else if (answer && !pop_starts(*answer, "X\n")) {
    commit(answer, "popup", t0);
  }
  // This runs on every path, even when the pick got no answer, so the view always follows the
  // helper's latest state.
  pop_refresh();
}

// An answer that moved charts (the match-size pick) takes over from the
// popup: the overlay applies it.
bool pop_took_over(const std::optional<std::string>& answer) {
  // The mark includes the newline before it, so an "s" line counts only from the second line on.
  if (!answer || answer->find("\ns\t") == std::string::npos) return false;
  PopupView& v = pop_state();
  // The view is emptied first, so popup_open() is already false when ov_answer and write_targets
  // run.
  v.ops.clear();
  v.targets.clear();
  v.button.reset();
  ov_answer(answer, "match_size", platform::now_ms());
  write_targets();
  return true;
}

// The button whose colour the open colour panel picks; none once it closed,
// so a late notification finds nobody.
std::optional<std::string>& colour_button() {
  static std::optional<std::string> b;
  return b;
}

long colour_byte(double c) {
  // Components are rounded and then clamped: 0.5 becomes 128 and 1.2 becomes 255.
  const long v = std::lround(c * 255);
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

void colour_closed(int changed, const double rgb[3]) {
  auto& open = colour_button();
  if (!open) return;
  // The name is copied before the reset, which destroys the string that open refers to. Clearing
  // it here also makes a second close notification return early.
  const std::string button = *open;
  open.reset();
  log_event("\"ev\":\"custom_colour\",\"button\":\"" + json_safe(button) +
            "\",\"changed\":" + (changed ? "1" : "0"));
  if (!changed || !rgb) return;
  // The buffer fits exactly: a hash, six digits and the terminator, with colour_byte keeping each
  // part to two digits. Components 0.2, 0.4 and 0.8 give #3366CC.
  char text[8];
  std::snprintf(text, sizeof text, "#%02lX%02lX%02lX", colour_byte(rgb[0]), colour_byte(rgb[1]),
                colour_byte(rgb[2]));
  const std::string colour = text;
  // The request waits in the queue, so this callback returns to the panel before the helper is
  // asked. The start time is taken inside the block, which keeps the wait out of the commit's
  // timing.
  platform::queue_main([button, colour] {
    const double t0 = platform::now_ms();
    const auto answer = req_within("pcol\t" + id_version() + "\t" + button + "\t" + colour, 250);
    commit(answer, "custom_colour", t0);
    pop_refresh();
  });
}

}  // namespace

const PopupView& popup_view() { return pop_state(); }
bool popup_open() { return !pop_state().ops.empty(); }

platform::Rect pop_window_rect(double x0, double y0, double x1, double y1) {
  const auto f = platform::slide_view_frame();
  const double b = platform::backing() > 0 ? platform::backing() : 1;
  if (!f) return {};
  // Popup pixels count down from the top of the view while window points count up, so the lower
  // edge y1 sets the origin. With a view at 100,200 sized 800 by 600 and scale 2, pixels 20,40 to
  // 220,140 give x 110, y 730, width 100 and height 50.
  return platform::Rect{f->x + x0 / b, f->y + f->h - y1 / b, (x1 - x0) / b, (y1 - y0) / b};
}

void pop_answer(const std::optional<std::string>& answer) {
  PopupView& v = pop_state();
  const double t0 = platform::now_ms();
  std::vector<std::string> ops;
  std::vector<PopTarget> targets;
  // The old bounds are the starting value, so an answer that has draw lines but no "P" line keeps
  // the popup's area.
  platform::Rect rect = v.rect;
  // No answer, an error or an "X" reply leaves the lists empty, which closes the popup below.
  if (answer && !pop_starts(*answer, "E\t") && !pop_starts(*answer, "X\n")) {
    for (const auto& l : split_at(*answer, '\n')) {
      if (pop_starts(l, "o\t")) {
        ops.push_back(l);
        continue;
      }
      const bool bounds = pop_starts(l, "P\t"), target = pop_starts(l, "p\t");
      if (!bounds && !target) continue;
      const auto f = split_at(l, '\t');
      // A "p" line carries an id before its four coordinates and a "P" line does not, so they need
      // at least six and five fields. A short or malformed line is skipped without losing the
      // rest.
      const std::size_t at = target ? 2 : 1;
      if (f.size() < at + 4) continue;
      const auto x0 = pop_number(f[at]), y0 = pop_number(f[at + 1]), x1 = pop_number(f[at + 2]),
                 y1 = pop_number(f[at + 3]);
      if (!x0 || !y0 || !x1 || !y1) continue;
      const platform::Rect r = pop_window_rect(*x0, *y0, *x1, *y1);
      if (bounds)
        rect = r;
      else
        targets.push_back(PopTarget{f[1], r});
    }
  }
  v.ops = std::move(ops);
  // Targets, bounds and opener are dropped together with the draw lines, so a closed popup leaves
  // no area that still takes presses.
  v.targets = v.ops.empty() ? std::vector<PopTarget>{} : std::move(targets);
  v.rect = v.ops.empty() ? platform::Rect{} : rect;
  if (v.ops.empty()) v.button.reset();
  log_event("\"ev\":\"popup\",\"ops\":" + std::to_string(v.ops.size()) +
            ",\"helper_ms\":" + std::to_string(static_cast<long>(platform::now_ms() - t0)));
  // The popup is part of the overlay's picture: paint it again.
  ov().needs_display = true;
  redraw();
  write_targets();
}

void pop_list(const std::string& id, const std::string& px) {
  // The theme's colours, when the VBA could write them.
  std::string theme;
  // The file is read only after the call reports 1, so an old theme is not picked up after a
  // failure; the request then ends in an empty field.
  if (has_callback() && call_vba(10, 0) == 1) {
    theme = std::string(plv_base::ascii::trim_xml_space(read_file("theme.txt").value_or("")));
  }
  // The opener is set before the answer is handled, because pop_answer clears it if nothing
  // opened. Set afterwards, it would name a popup that is not there.
  pop_state().button = id;
  const double t0 = platform::now_ms();
  const auto answer = req_within(
      "pl\t" + id_version() + "\t" + id + "\t" + px + "\t" + pop_work_text() + "\t" + theme, 250);
  pop_answer(answer);
  log_event("\"ev\":\"pop_open\",\"button\":\"" + json_safe(id) + "\",\"theme\":\"" +
            json_safe(theme) + "\",\"ops\":" + std::to_string(pop_state().ops.size()) +
            ",\"helper_ms\":" + std::to_string(static_cast<long>(platform::now_ms() - t0)));
}

void pop_colour_panel(const std::string& button, const std::string& start) {
  std::optional<std::array<double, 3>> rgb;
  // Only a full "#RRGGBB" gives a starting colour: #3366CC becomes 0.2, 0.4, 0.8. Anything else
  // opens the panel without one.
  if (start.size() == 7 && start[0] == '#') {
    char* end = nullptr;
    const unsigned long v = std::strtoul(start.c_str() + 1, &end, 16);
    if (end && *end == 0)
      rgb = std::array<double, 3>{((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0,
                                  (v & 0xFF) / 255.0};
  }
  // A new opening replaces the button an older one was for.
  colour_button() = button;
  // The button is already stored at this point, so a close reported during the call still finds
  // it. If the panel is not shown, the button is forgotten again.
  const bool shown = platform::colour_panel(rgb, colour_closed);
  if (!shown) colour_button().reset();
  log_event("\"ev\":\"colour_panel\",\"button\":\"" + json_safe(button) +
            "\",\"shown\":" + (shown ? "1" : "0"));
}

bool pop_context(const std::string& element, double wx, double wy) {
  const auto answer = req_within("pc\t" + id_version() + "\t" + element + "\t" +
                                     pop_point_text(wx, wy) + "\t" + pop_work_text(),
                                 250);
  // A helper without overlay popups refuses the word itself.
  if (answer && pop_starts(*answer, "E\t") &&
      answer->find("does not have yet") != std::string::npos)
    return false;
  // A context popup has no opening button. Other errors also reach this point: they close any open
  // popup, and the click still counts as handled.
  pop_state().button.reset();
  pop_answer(answer);
  return true;
}

bool pop_pointer(const plvmac_event& e) {
  if (!popup_open()) return false;
  PopupView& v = pop_state();
  if (e.type == PLVMAC_MOUSE_MOVED) {
    // Moves outside the popup are left to the caller.
    if (!v.rect.contains(e.x, e.y)) return false;
    pop_answer(req_within("ph\t" + pop_point_text(e.x, e.y), 250));
    return true;
  }
  if (e.type != PLVMAC_LEFT_DOWN && e.type != PLVMAC_RIGHT_DOWN) return false;
  // Position and opener are saved before the answer is applied, since pop_answer may replace the
  // bounds and clear the button.
  const bool inside = v.rect.contains(e.x, e.y);
  const std::optional<std::string> opener = v.button;
  const double t0 = platform::now_ms();
  const auto answer = req_within("pp\t" + id_version() + "\t" + pop_point_text(e.x, e.y), 250);
  log_event(std::string("\"ev\":\"popup_press\",\"inside\":") + (inside ? "1" : "0") +
            ",\"ran\":" + (answer && !pop_starts(*answer, "X\n") ? "1" : "0") +
            ",\"helper_ms\":" + std::to_string(static_cast<long>(platform::now_ms() - t0)));
  ov().eat_up = e.type == PLVMAC_RIGHT_DOWN ? 2 : 1;
  if (!pop_took_over(answer)) pop_after(answer, t0);
  // A press outside that closed the popup may have been on another card
  // button, which runs; the popup's own button only closes it.
  if (e.type == PLVMAC_LEFT_DOWN && !inside && !popup_open() && ov().ops) {
    for (const auto& c : ov().card) {
      // Skipping the opener lets a press on it close the popup without opening it again at once.
      if (!c.rect.contains(e.x, e.y) || (opener && c.id == *opener)) continue;
      log_event("\"ev\":\"card_press\",\"id\":\"" + json_safe(c.id) + "\",\"kind\":\"" +
                json_safe(c.kind) + "\",\"clicks\":" + std::to_string(e.clicks));
      // A card of kind "none" still ends the search but runs nothing. The id is copied because the
      // block runs later, when the card list may have changed.
      if (c.kind != "none") {
        const std::string id = c.id;
        platform::queue_main([id] { run_card_button(id, "press"); });
      }
      break;
    }
  }
  // Every press made while a popup was open is consumed, including one outside it.
  return true;
}

void pop_key(const std::string& name) { pop_answer(req_within("pk\t" + name, 250)); }

void pop_return() {
  const double t0 = platform::now_ms();
  const auto answer = req_within("pe\t" + id_version(), 250);
  log_event(std::string("\"ev\":\"popup_return\",\"ran\":") +
            (answer && !pop_starts(*answer, "X\n") ? "1" : "0"));
  // Return takes the same route as a press, so a pick has the same effect either way.
  if (!pop_took_over(answer)) pop_after(answer, t0);
}

void pop_close() {
  // With no popup open the helper is not asked, which spares a request and a repaint.
  if (popup_open()) pop_answer(req_within("px", 250));
}

void reset_popups() {
  // This clears local state only, with no request and no repaint. Forgetting the colour button
  // makes a panel that is still open report to nobody.
  pop_state() = PopupView{};
  colour_button().reset();
}

}  // namespace plvmac
