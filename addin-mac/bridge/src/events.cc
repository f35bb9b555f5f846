// The event router: every event of PowerPoint's local monitor either goes
// to the chart overlay as a short request to the helper, or on to
// PowerPoint. Work that calls the VBA or opens a menu is queued, so the
// monitor returns first.
#include <cmath>
#include <cstdio>

#include "plvmac/bridge.h"
#include "plvmac/excel.h"
#include "plvmac/overlay.h"
#include "plvmac/popups.h"
#include "plvmac/tc.h"
#include "plvmac/text_edit.h"

namespace plvmac {
namespace {

constexpr int kKeyA = 0, kKeyD = 2, kKeyC = 8, kKeyX = 7, kKeyV = 9, kKeyZ = 6, kKeyY = 16;
constexpr int kKeyS = 1, kKeyW = 13, kKeyQ = 12;
constexpr int kTab = 48, kSpace = 49, kDelete = 51, kEscape = 53, kReturn = 36, kEnter = 76,
              kF6 = 97;
constexpr int kHome = 115, kEnd = 119, kForwardDelete = 117;
constexpr int kArrowLeft = 123, kArrowRight = 124, kArrowDown = 125, kArrowUp = 126;

// True if at least one of the bits in m is set, not necessarily all; combinations are therefore
// tested with separate calls.
bool has(const plvmac_event& e, unsigned m) { return (e.mods & m) != 0; }
bool is_press(const plvmac_event& e) {
  return e.type == PLVMAC_LEFT_DOWN || e.type == PLVMAC_RIGHT_DOWN;
}

// Matches a whole line ended by a newline, at the start or further down: "e", tab, "1" is not
// found in a line that ends in "10", nor in a last line that lacks its newline.
bool line_in(const std::string& answer, const std::string& line) {
  return answer.rfind(line + "\n", 0) == 0 || answer.find("\n" + line + "\n") != std::string::npos;
}

// An empty op list still counts as shown; hiding the overlay means resetting the optional.
bool shown() { return ov().ops.has_value(); }

bool slide_keyed() { return !ov().thumbs; }

// Takes slide coordinates, and grow widens the frame on every side; the right-click test uses 2 so
// that a press just outside the edge still counts.
bool in_frame(double x, double y, double grow) {
  const auto& f = ov().frame;
  return x >= f.x - grow && x <= f.x + f.w + grow && y >= f.y - grow && y <= f.y + f.h + grow;
}

std::string pointer_line(const char* name, long x, long y, int bits) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s\t%ld\t%ld\t%d", name, x, y, bits);
  return buf;
}

// PowerPoint drops its own selection once the overlay took a chart.
void slide_pane_step() {
  Overlay& o = ov();
  State& s = state();
  if (s.enabled != 0 && (s.pp_kind != 0 || o.thumbs || o.need_slide_pane)) {
    // The flags are cleared before the call is queued, so a second step ahead of that call does
    // not queue another.
    s.pp_kind = 0;
    o.thumbs = false;
    o.need_slide_pane = false;
    platform::queue_main([] { call_vba(6, 0); });
  }
}

// Bits sent with keys and right presses: Command 1, Shift 2, Option 4. Control is left out here,
// unlike in modifier_change_bits, where Control or Option sets 4.
int key_bits(const plvmac_event& e) {
  return (has(e, PLVMAC_COMMAND) ? 1 : 0) | (has(e, PLVMAC_SHIFT) ? 2 : 0) |
         (has(e, PLVMAC_OPTION) ? 4 : 0);
}

int modifier_change_bits(const plvmac_event& e) {
  return (has(e, PLVMAC_COMMAND) ? 1 : 0) | (has(e, PLVMAC_SHIFT) ? 2 : 0) |
         (has(e, PLVMAC_CONTROL) || has(e, PLVMAC_OPTION) ? 4 : 0);
}

// Returns true to let PowerPoint have the key and false to swallow it. The order is the priority:
// the chart-type shortcut, a text being edited, an open popup, the selected chart, and PowerPoint
// last.
bool key_route(const plvmac_event& e) {
  Overlay& o = ov();
  const bool on_doc = e.window == platform::document_window();
  if (e.key == kKeyC && has(e, PLVMAC_CONTROL) && has(e, PLVMAC_OPTION) && has(e, PLVMAC_COMMAND)) {
    platform::queue_main([] { open_menu("chart-type", 0, 0); });
    return false;
  }
  if (text_editing()) {
    // PowerPoint's text takes the keys. What is saved or closed keeps the
    // text typed so far; Escape only ends the edit sooner.
    if (has(e, PLVMAC_COMMAND) && !has(e, PLVMAC_CONTROL) && !has(e, PLVMAC_OPTION)) {
      if (e.key == kKeyS) text_checkpoint("save key");
      if (e.key == kKeyW) text_checkpoint("close key");
      if (e.key == kKeyQ) text_checkpoint("quit key");
    }
    if (e.key == kEscape) text_soon("escape");
    // Asked a second time because the calls above may have ended the edit; if so, the key goes on
    // as an ordinary one.
    if (text_editing()) return true;
  }
  if (popup_open()) {
    // While a popup is open its keys are its own.
    switch (e.key) {
      case kArrowUp:
        pop_key("up");
        return false;
      case kArrowDown:
        pop_key("down");
        return false;
      case kArrowLeft:
        pop_key("left");
        return false;
      case kArrowRight:
        pop_key("right");
        return false;
      case kTab:
        pop_key(has(e, PLVMAC_SHIFT) ? "backtab" : "tab");
        return false;
      case kReturn:
      case kEnter:
      case kSpace:
        pop_return();
        return false;
      case kEscape:
        pop_close();
        return false;
      // Keys the popup has no use for drop out of the switch and are treated as if no popup were
      // open.
      default:
        break;
    }
  }
  // The chart gets keys only while it is drawn, selected and up to date, the thumbnails do not
  // have the keyboard, and the event belongs to the document window.
  const bool chart_keys = shown() && o.sel && !state().stale && slide_keyed() && on_doc;
  log_event("\"ev\":\"shared_keydown\",\"code\":" + std::to_string(e.key) +
            ",\"ops\":" + std::to_string(o.ops ? o.ops->size() : 0) +
            ",\"sel\":" + (o.sel ? "1" : "0") + ",\"stale\":" + (state().stale ? "1" : "0") +
            ",\"event_on_doc\":" + (on_doc ? "1" : "0"));
  const unsigned dev = e.mods & (PLVMAC_SHIFT | PLVMAC_CONTROL | PLVMAC_OPTION | PLVMAC_COMMAND);
  if (chart_keys && e.key == kKeyD && dev == (PLVMAC_SHIFT | PLVMAC_CONTROL) && o.sel_ids &&
      o.sel_ids->find(' ') == std::string::npos) {
    log_event("\"ev\":\"sheet_key\"");
    return false;
  }
  if (chart_keys) {
    // The helper is asked first. Deleting, the clipboard and Escape below are reached only for
    // keys it did not use.
    if (ov_key(e)) return false;
    int kind = 0;
    if (e.key == kDelete || e.key == kForwardDelete)
      kind = 4;
    else if (has(e, PLVMAC_COMMAND) && !has(e, PLVMAC_OPTION)) {
      if (e.key == kKeyC)
        kind = 1;
      else if (e.key == kKeyX)
        kind = 2;
      else if (e.key == kKeyV)
        kind = 3;
    }
    // Without a callback or a chart id there is nothing to run, and the key goes on to PowerPoint.
    if (kind && has_callback() && !state().id.empty()) {
      std::string ids = state().id;
      if (o.sel_ids) {
        ids.clear();
        // The selected ids are parted by spaces and written one to a line: "a b" becomes "a" and
        // "b", each with a newline. Empty parts from doubled spaces are skipped.
        for (const auto& one : split_at(*o.sel_ids, ' '))
          if (!one.empty()) ids += one + "\n";
      }
      // The file must be in place before the VBA call is queued. If writing fails, PowerPoint gets
      // the key and the overlay keeps its selection, as nothing has been changed yet.
      if (!write_atomic("clip.txt", ids)) return true;
      // Delete and cut take the overlay away at once instead of waiting for the queued call; that
      // call refreshes the slide and shows the overlay anew when done.
      if (kind == 4 || kind == 2) {
        o.sel = false;
        o.ops.reset();
        redraw();
      }
      log_event("\"ev\":\"clip\",\"kind\":" + std::to_string(kind));
      // kind is captured by value, since this function has returned by the time the call runs.
      platform::queue_main([kind] {
        const long long r = call_vba(8, kind);
        log_event("\"ev\":\"clip_done\",\"kind\":" + std::to_string(kind) +
                  ",\"r\":" + std::to_string(r));
        refresh_slide();
        ov_show();
        redraw();
      });
      return false;
    }
    if (e.key == kEscape) {
      o.sel = false;
      o.ops.reset();
      log_event("\"ev\":\"shared_esc_chart\"");
      redraw();
      return false;
    }
  } else if (slide_keyed() && e.key == kKeyA && has(e, PLVMAC_COMMAND) && !has(e, PLVMAC_CONTROL) &&
             !has(e, PLVMAC_OPTION) && on_doc) {
    (void)req_within("osa", 250);
  }
  // Runs for undo and redo keys that nothing above swallowed, and the key still reaches
  // PowerPoint. Command with Y, or with Shift and Z, counts as redo.
  if ((e.key == kKeyZ || e.key == kKeyY) && has(e, PLVMAC_COMMAND))
    after_undo(e.key == kKeyY || has(e, PLVMAC_SHIFT), "key");
  return true;
}

// The pointer leads into the overlay's card list, so it is good only until that list changes.
// Where buttons overlap, the first in the list wins.
const CardButton* card_at(double wx, double wy) {
  for (const auto& c : ov().card)
    if (c.rect.contains(wx, wy)) return &c;
  return nullptr;
}

// Handles what the overlay and popups left over, with true again meaning that PowerPoint gets the
// event. When a press is swallowed its release must be too, or PowerPoint would see a release
// without a press; eat_up remembers that, 1 for the left button and 2 for the right.
bool remaining(const plvmac_event& e, double sx, double sy) {
  Overlay& o = ov();
  if (e.type == PLVMAC_MOUSE_MOVED && !o.want_cursor.empty()) want_cursor("");
  switch (e.type) {
    case PLVMAC_LEFT_DOWN:
      if (e.clicks == 2) {
        const bool inside = o.sel && in_frame(sx, sy, 0);
        log_event(std::string("\"ev\":\"double_click\",\"sel\":") + (o.sel ? "1" : "0") +
                  ",\"in_frame\":" + (inside ? "1" : "0"));
        if (inside) {
          o.eat_up = 1;
          // The name is looked up now, while the point still fits the chart on screen; only the
          // prompt itself is queued.
          const std::string name = element_name_at(sx, sy);
          platform::queue_main([name] {
            log_event("\"ev\":\"text_prompt\",\"element\":\"" + json_safe(name) + "\"");
            if (!name.empty()) text_prompt(name);
          });
          return false;
        }
      }
      return true;
    case PLVMAC_LEFT_UP:
      if (o.eat_up == 1) {
        o.eat_up = 0;
        return false;
      }
      return true;
    case PLVMAC_RIGHT_DOWN:
      if (o.sel && !state().stale && in_frame(sx, sy, 2)) {
        const long el = hit_element(sx, sy);
        const std::string name =
            el >= 0 ? elements()[static_cast<std::size_t>(el)].name : std::string("-");
        // Set before the menu is queued, so the release that follows is already marked to be
        // swallowed.
        o.eat_up = 2;
        const double wx = e.x, wy = e.y;
        platform::queue_main([name, wx, wy] { open_menu(name, wx, wy); });
        return false;
      }
      return true;
    case PLVMAC_RIGHT_UP:
      if (o.eat_up == 2) {
        o.eat_up = 0;
        return false;
      }
      return true;
    case PLVMAC_LEFT_DRAGGED:
      return o.eat_up != 1;
    default:
      return true;
  }
}

bool pointer_route(const plvmac_event& e) {
  Overlay& o = ov();
  const auto [sx, sy] = to_slide(e.x, e.y);
  const bool in_slide = slide_rect().contains(e.x, e.y);
  // A press on the slide moves the keyboard away from the thumbnails. need_slide_pane notes that a
  // later slide_pane_step still has to tell PowerPoint, should the overlay take this press.
  if (is_press(e) && in_slide && o.thumbs) {
    log_event("\"ev\":\"pane\",\"thumbnails\":0");
    o.thumbs = false;
    o.need_slide_pane = true;
  }
  if (e.type == PLVMAC_LEFT_DOWN && !in_slide) {
    if (const int kind = undo_button_at(e.x, e.y)) watch_undo_press(kind == 2);
  }
  if (e.type == PLVMAC_LEFT_DOWN && in_slide) {
    o.press_x = sx;
    o.press_y = sy;
    ++o.press_n;
  }
  // An open popup takes what falls on it first; then the Excel link's and
  // the conversion's markers, which lie over the chart overlay.
  if (pop_pointer(e) || xl_pointer(e) || tc_pointer(e)) return false;
  // While a text is edited in place only the text bar's presses are the
  // overlay's; everything else is PowerPoint's text editing.
  if (text_editing()) {
    if (e.type == PLVMAC_LEFT_DOWN || e.type == PLVMAC_LEFT_UP) return !text_pointer(e);
    return true;
  }
  const bool mapped_here = shown() && !state().stale;
  // Needs a mapped chart but no selection, so a right press can reach a chart that is not selected
  // yet. ov_right_press returns true when it took the press, the reverse of this function's
  // meaning, hence the negation.
  if (e.type == PLVMAC_RIGHT_DOWN && mapped_here && o.map_n > 0)
    return !ov_right_press(e, e.x, e.y);
  if (e.type == PLVMAC_LEFT_DOWN && shown()) {
    if (const CardButton* c = card_at(e.x, e.y)) {
      // The answer may replace the card: keep what the press needs first.
      const std::string id = c->id, kind = c->kind;
      o.eat_up = 1;
      // The helper is told that the pointer is far outside the chart, so the press on the card is
      // not taken for one on what lies beneath it.
      ov_answer(req_within("om\t-10000\t-10000\t0", 250), "shared", platform::now_ms());
      log_event("\"ev\":\"card_press\",\"id\":\"" + json_safe(id) + "\",\"kind\":\"" +
                json_safe(kind) + "\",\"clicks\":" + std::to_string(e.clicks));
      if (kind != "none") platform::queue_main([id] { run_card_button(id, "press"); });
      return false;
    }
  }
  bool second_click = e.type == PLVMAC_LEFT_DOWN && e.clicks == 2;
  if (second_click && o.sel && in_frame(sx, sy, 0)) {
    // 1 means the edit has started and 2 that the helper wants the press. For another result
    // second_click stays true, which keeps the press from the overlay and lets remaining offer the
    // text prompt.
    const int started = edit_in_place(e.x, e.y);
    if (started == 1) {
      o.eat_up = 1;
      return false;
    }
    // The helper keeps a double click on a drag handle: an ordinary press.
    if (started == 2) second_click = false;
  }
  // The releases left out belong to double clicks and to swallowed presses; they go to remaining,
  // which clears eat_up.
  const bool overlay_event = e.type == PLVMAC_MOUSE_MOVED || e.type == PLVMAC_LEFT_DRAGGED ||
                             (e.type == PLVMAC_LEFT_DOWN && !second_click) ||
                             (e.type == PLVMAC_LEFT_UP && e.clicks != 2 && o.eat_up != 1);
  if (mapped_here && (o.sel || o.map_n > 0) && overlay_event) {
    if (e.type == PLVMAC_MOUSE_MOVED)
      tip_hover(e.x, e.y);
    else
      tip_hover(-1000000, -1000000);
    if (ov_pointer(e)) return false;
    // The overlay did not want this press, so PowerPoint handles it itself and no pane change is
    // owed.
    if (e.type == PLVMAC_LEFT_DOWN) o.need_slide_pane = false;
    return true;
  }
  return remaining(e, sx, sy);
}

}  // namespace

int pointer_bits(const plvmac_event& e) {
  int bits = 0;
  if (has(e, PLVMAC_COMMAND)) bits |= 1;
  if (has(e, PLVMAC_SHIFT)) bits |= 2;
  // Control counts as 4 except on a left press, where ov_pointer treats it as the start of a
  // Control-click. A drag with Shift and Option held gives 2 + 4 + 8 = 14.
  if (has(e, PLVMAC_OPTION) || (has(e, PLVMAC_CONTROL) && e.type != PLVMAC_LEFT_DOWN)) bits |= 4;
  if (e.type == PLVMAC_LEFT_DRAGGED) bits |= 8;
  return bits;
}

// Sends one pointer event to the helper and returns true when the overlay took it, the opposite
// sense of on_event. The press decides, taken carries that decision through the drag, and the
// release ends it.
bool ov_pointer(const plvmac_event& e) {
  Overlay& o = ov();
  // A move with no button down while a drag is still held means the release never arrived. The
  // drag is cancelled first, so that this move is not read as part of it.
  if (e.type == PLVMAC_MOUSE_MOVED && (o.capture || o.taken) && !platform::left_button_down())
    ov_cancel("release lost");
  const char* name = e.type == PLVMAC_MOUSE_MOVED || e.type == PLVMAC_LEFT_DRAGGED ? "om"
                     : e.type == PLVMAC_LEFT_DOWN                                  ? "od"
                                                                                   : "ou";
  // Cleared before the request so that the value read further down belongs to this event and not
  // to an earlier one.
  o.to_host = false;
  // Kept from before the answer, which may end the capture or change the selection. The release
  // needs the old capture to know it was the overlay's, and the press needs the old selection to
  // see that it has just selected the chart.
  const bool held_before = o.capture;
  const bool sel_before = o.sel;
  const auto [x, y] = overlay_pixels(e.x, e.y);
  const int bits = pointer_bits(e);
  const double t0 = platform::now_ms();
  auto answer = req_within(pointer_line(name, x, y, bits), 250);
  ov_answer(answer, "shared", t0);
  keep_cursor();
  char buf[200];
  std::snprintf(buf, sizeof buf,
                "\"ev\":\"shared_%s\",\"ts\":%.3f,\"helper\":%.3f,\"now\":%.3f,\"bits\":%d,\"ops\":"
                "%zu,\"cursor\":%d",
                name, e.time_ms, state().req_ms, platform::now_ms(), bits,
                o.ops ? o.ops->size() : 0, o.want_cursor.empty() ? 0 : 1);
  log_event(buf);
  const std::string a = answer.value_or("");
  switch (e.type) {
    case PLVMAC_MOUSE_MOVED:
      // Moves are passed on even after the helper has seen them.
      return false;
    case PLVMAC_LEFT_DOWN: {
      if (o.to_host) {
        o.taken = false;
        return false;
      }
      o.taken = o.capture || line_in(a, "e\t1");
      if (o.taken) {
        // This press selected the chart, so PowerPoint's own selection has to go; slide_pane_step
        // acts on the flag.
        if (!sel_before && o.sel) o.need_slide_pane = true;
        slide_pane_step();
        if (has(e, PLVMAC_CONTROL)) {
          o.ctrl_click = true;
          o.ctrl_x = e.x;
          o.ctrl_y = e.y;
        }
      }
      return o.taken;
    }
    case PLVMAC_LEFT_DRAGGED:
      // Moving more than 3 units from the press makes it a drag, and no menu will open on release:
      // 2 across and 2 down is about 2.8 and still a click.
      if (o.ctrl_click && std::hypot(e.x - o.ctrl_x, e.y - o.ctrl_y) > 3) o.ctrl_click = false;
      return o.capture || held_before || o.taken;
    // In practice the release, as pointer_route sends no other type here.
    default: {
      if (o.to_host) {
        o.taken = false;
        o.ctrl_click = false;
        return false;
      }
      const bool taken = o.taken || held_before;
      o.taken = false;
      if (o.ctrl_click && taken) {
        const double cx = o.ctrl_x, cy = o.ctrl_y;
        // A Control-click opens the menu only on release, as a made-up right press at the place of
        // the original press.
        platform::queue_main([cx, cy] {
          const int keep = ov().eat_up;
          plvmac_event press{};
          press.type = PLVMAC_RIGHT_DOWN;
          press.x = cx;
          press.y = cy;
          (void)ov_right_press(press, cx, cy);
          // ov_right_press marks a right release to be swallowed, but none follows a made-up
          // press. Putting the old value back keeps a later, real release from being lost.
          ov().eat_up = keep;
        });
      }
      o.ctrl_click = false;
      return taken;
    }
  }
}

// Returns true if the helper took the press. The menu is queued rather than opened here, and a
// press can be taken without the answer naming a menu.
bool ov_right_press(const plvmac_event& e, double wx, double wy) {
  Overlay& o = ov();
  const auto [x, y] = overlay_pixels(wx, wy);
  auto answer = req_within(pointer_line("or", x, y, key_bits(e)), 250);
  ov_answer(answer, "shared", platform::now_ms());
  const std::string a = answer.value_or("");
  const bool taken = line_in(a, "e\t1");
  std::optional<std::string> menu;
  // If the answer holds several menu lines, the last one counts.
  for (const auto& l : split_at(a, '\n'))
    if (l.rfind("m\t", 0) == 0) menu = l.substr(2);
  log_event(std::string("\"ev\":\"shared_right\",\"taken\":") + (taken ? "1" : "0") + ",\"menu\":" +
            (menu ? "1" : "0") + ",\"key\":\"" + json_safe(menu.value_or("")) + "\"");
  if (taken) {
    slide_pane_step();
    o.eat_up = 2;
    // "-" names no element: the chart's own menu.
    if (menu) {
      const std::string key = *menu == "-" ? std::string() : *menu;
      platform::queue_main([key, wx, wy] { open_menu(key, wx, wy); });
    }
  }
  return taken;
}

// Offers a key to the helper under a short name and returns true if the helper used it. Keys
// without a name in the present state return false without a request.
bool ov_key(const plvmac_event& e) {
  const bool card = !ov().card.empty();
  const bool plain = !has(e, PLVMAC_CONTROL) && !has(e, PLVMAC_OPTION) && !has(e, PLVMAC_COMMAND);
  std::string name;
  switch (e.key) {
    case kTab:
      // Plain leaves Shift out of the test, so Shift-Tab is sent as "tab" too and is told apart by
      // bit 2 of key_bits.
      if (plain) name = "tab";
      break;
    case kF6:
      // F6, Space, Home, End and Return are offered only while a card is showing; without one they
      // stay with PowerPoint.
      if (card) name = "f6";
      break;
    case kSpace:
      if (card) name = "space";
      break;
    case kHome:
      if (card) name = "home";
      break;
    case kEnd:
      if (card) name = "end";
      break;
    case kReturn:
    case kEnter:
      if (card) name = "return";
      break;
    case kEscape:
      name = "esc";
      break;
    case 123:
      name = "left";
      break;
    case 124:
      name = "right";
      break;
    case 125:
      name = "down";
      break;
    case 126:
      name = "up";
      break;
    case kKeyD:
      if (has(e, PLVMAC_COMMAND) && !has(e, PLVMAC_SHIFT) && !has(e, PLVMAC_CONTROL) &&
          !has(e, PLVMAC_OPTION))
        name = "dup";
      break;
    case kKeyA:
      if (has(e, PLVMAC_COMMAND)) name = "all";
      break;
    case kDelete:
    case kForwardDelete:
      name = "del";
      break;
    default:
      break;
  }
  if (name.empty()) return false;
  const int bits = key_bits(e);
  const double t0 = platform::now_ms();
  auto answer = req_within("ok\t" + name + "\t" + std::to_string(bits), 250);
  const std::string a = answer.value_or("");
  const bool used = line_in(a, "k\t1");
  log_event("\"ev\":\"shared_key\",\"name\":\"" + name + "\",\"bits\":" + std::to_string(bits) +
            ",\"used\":" + (used ? "1" : "0") + ",\"len\":" + std::to_string(a.size()) +
            ",\"error\":" + (a.rfind("E\t", 0) == 0 ? "1" : "0"));
  ov_answer(answer, "shared_key", t0);
  // An "R" line names the card button that the key set off. This runs after ov_answer, so the id
  // is looked up in the card as it stands once the answer has been applied.
  for (const auto& l : split_at(a, '\n')) {
    if (l.rfind("R\t", 0) != 0) continue;
    const std::string id = l.substr(2);
    log_event("\"ev\":\"card_return\",\"id\":\"" + json_safe(id) + "\"");
    bool none = false;
    for (const auto& c : ov().card)
      if (c.id == id && c.kind == "none") none = true;
    if (!none) platform::queue_main([id] { run_card_button(id, "return"); });
  }
  write_targets();
  return used;
}

// Does nothing when no press is held, so it may be called freely. The flags are cleared after
// ov_answer, so the answer cannot leave the drag held.
void ov_cancel(const std::string& reason) {
  Overlay& o = ov();
  if (!o.capture && !o.taken) return;
  ov_answer(req_within("ox\t0\t0\t0", 250), "shared", platform::now_ms());
  o.capture = false;
  o.taken = false;
  keep_cursor();
  log_event("\"ev\":\"shared_cancel\",\"reason\":\"" + json_safe(reason) +
            "\",\"ops\":" + std::to_string(o.ops ? o.ops->size() : 0));
}

namespace {
// The helper's name of the chart element under a slide point; none without
// an "X" answer.
std::optional<std::string> hit_answer(double x, double y) {
  char pt[96];
  std::snprintf(pt, sizeof pt, "%.3f\t%.3f", x, y);
  auto answer = req_within("hit\t" + state().id + "\t" + state().version + "\t" + pt, 250);
  if (!answer || answer->rfind("X\t", 0) != 0) return std::nullopt;
  // Takes the text between the tab and the end of the first line. With no newline the count is
  // merely very large, and substr stops at the end.
  return answer->substr(2, answer->find('\n') - 2);
}
}  // namespace

long hit_element(double x, double y) {
  auto& table = elements();
  if (auto name = hit_answer(x, y)) {
    for (std::size_t i = 0; i < table.size() && !name->empty(); ++i)
      if (table[i].name == *name) return static_cast<long>(i);
    // The helper's answer is final: an empty name, or one missing from the table, gives -1. The
    // table's own geometry is used only when no answer came.
    return -1;
  }
  return table_element_at(x, y);
}

std::string element_name_at(double x, double y) {
  // An empty name from the helper is returned as it is and means no element; again only a missing
  // answer leads to the table.
  if (auto name = hit_answer(x, y)) return *name;
  const long el = table_element_at(x, y);
  return el >= 0 ? elements()[static_cast<std::size_t>(el)].name : std::string();
}

// Picks the smallest element whose widened box holds the point, so a label on a bar wins over the
// bar. On equal areas the earlier entry stays. The result is an index into elements(), or -1.
long table_element_at(double x, double y) {
  auto& table = elements();
  long best = -1;
  double best_area = 0;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto& el = table[i];
    // These two surround the others and would turn a point on empty ground into a hit.
    if (el.name == "frame" || el.name == "plotArea") continue;
    const double gx = el.rect.w < 2 ? 3 : 1, gy = el.rect.h < 2 ? 3 : 1;
    const platform::Rect g{el.rect.x - gx, el.rect.y - gy, el.rect.w + 2 * gx, el.rect.h + 2 * gy};
    if (!g.contains(x, y)) continue;
    if (best < 0 || g.w * g.h < best_area) {
      best = static_cast<long>(i);
      best_area = g.w * g.h;
    }
  }
  return best;
}

// Entry point of the router: true passes the event on to PowerPoint, false swallows it. While the
// add-in is disabled everything passes.
bool on_event(const plvmac_event& e) {
  Overlay& o = ov();
  if (state().enabled == 0) return true;
  if (e.type == PLVMAC_SCROLL_WHEEL || e.type == PLVMAC_MAGNIFY || e.type == PLVMAC_END_GESTURE) {
    changed("gesture");
    return true;
  }
  const int doc = platform::document_window();
  if (e.type == PLVMAC_FLAGS_CHANGED) {
    // A modifier pressed or let go in mid-drag is sent as a move at the present pointer position,
    // so the helper learns of it without waiting for the mouse to move.
    if (o.capture && doc != 0 && platform::slide_view_frame()) {
      const auto [px, py] = platform::pointer();
      const auto [x, y] = overlay_pixels(px, py);
      const int bits = modifier_change_bits(e);
      ov_answer(req_within("om\t" + std::to_string(x) + "\t" + std::to_string(y) + "\t" +
                               std::to_string(bits),
                           250),
                "shared", platform::now_ms());
      keep_cursor();
      log_event("\"ev\":\"shared_mods\",\"bits\":" + std::to_string(bits) +
                ",\"ops\":" + std::to_string(o.ops ? o.ops->size() : 0));
    }
    return true;
  }
  // Keys are routed before the window test below, because key_route makes its own check and also
  // serves shortcuts and popups outside the document window.
  if (e.type == PLVMAC_KEY_DOWN) return key_route(e);
  if (e.window != doc || doc == 0) return true;
  return pointer_route(e);
}

}  // namespace plvmac
