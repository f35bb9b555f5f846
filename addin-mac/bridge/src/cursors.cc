// The cursor the helper wants over PowerPoint's window, the toolbar card's
// tooltips, card button presses and the native context menu, and the
// logging seams of the overlay features not built yet.
#include <algorithm>
#include <cstdlib>

#include "plv_base/utf8.h"
#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/popups.h"
#include "plvmac/sheet.h"
#include "plvmac/text_edit.h"

namespace plvmac {

// The platform is called only when the name changes; an empty name is passed as null.
void want_cursor(const std::string& name) {
  Overlay& o = ov();
  if (name == o.want_cursor) return;
  o.want_cursor = name;
  platform::set_cursor(name.empty() ? nullptr : name.c_str());
}

void keep_cursor() {
  if (ov().want_cursor.empty()) return;
  // The name is copied so that the queued step can compare: if another cursor was wanted
  // meanwhile, the old one is not put back.
  const std::string now = ov().want_cursor;
  platform::set_cursor(now.c_str());
  // PowerPoint may set its own cursor while it handles the event.
  platform::queue_main([now] {
    if (ov().want_cursor == now) platform::set_cursor(now.c_str());
  });
}

// The first button under the point wins; a point on no button hides the tip.
void tip_hover(double wx, double wy) {
  for (const auto& c : ov().card)
    if (c.rect.contains(wx, wy)) {
      tip_for(c.id, c.tip, wx, wy);
      return;
    }
  tip_for(std::nullopt, "", wx, wy);
}

namespace {
// tip_for is set as soon as the wait starts, so this both cancels a tip still waiting and takes
// down one already shown.
void hide_tip() {
  Overlay& o = ov();
  if (o.tip_timer) platform::timer_cancel(o.tip_timer);
  o.tip_timer = 0;
  if (!o.tip_for.empty()) platform::show_tip(nullptr, 0, 0);
  o.tip_for.clear();
}
}  // namespace

void tip_for(const std::optional<std::string>& id, const std::string& tip, double wx, double wy) {
  Overlay& o = ov();
  if (!id || tip.empty() || platform::document_window() == 0) {
    hide_tip();
    return;
  }
  // Moving about on the same button neither restarts the wait nor moves the tip, which appears by
  // the point where the pointer entered.
  if (*id == o.tip_for) return;
  hide_tip();
  o.tip_for = *id;
  const std::string for_id = *id;
  o.tip_timer = platform::timer_after(platform::double_click_ms(), [for_id, tip, wx, wy] {
    // The timer has fired, so its handle is cleared first and hide_tip will not cancel it later.
    ov().tip_timer = 0;
    // Window y grows upwards, so minus 22 puts the tip below the pointer.
    platform::show_tip(&tip, wx, wy - 22);
    log_event("\"ev\":\"card_tip\",\"id\":\"" + json_safe(for_id) + "\",\"tip\":\"" +
              json_safe(tip) + "\"");
  });
}

std::vector<Element>& elements() {
  static std::vector<Element> table;
  return table;
}

// An answer without "G" lines keeps the old table; one with any replaces it whole, even when none
// of them has enough fields. Rows past 1024 are dropped.
void read_elements(const std::string& answer) {
  std::vector<Element> table;
  bool any = false;
  for (const auto& l : split_at(answer, '\n')) {
    if (l.rfind("G\t", 0) != 0) continue;
    any = true;
    auto f = split_at(l, '\t');
    if (f.size() < 9 || table.size() >= 1024) continue;
    Element e;
    // At most 63 bytes, never half a character.
    std::size_t keep = std::min<std::size_t>(f[1].size(), 63);
    while (keep > 0 && keep < f[1].size() && plv_base::utf8::is_continuation(f[1][keep])) --keep;
    // If a three-byte character fills bytes 62 to 64, the cut at 63 falls on its last byte and
    // steps back to 62, leaving the character out.
    e.name = f[1].substr(0, keep);
    e.a = std::atol(f[3].c_str());
    e.b = std::atol(f[4].c_str());
    e.rect = {std::atof(f[5].c_str()), std::atof(f[6].c_str()), std::atof(f[7].c_str()),
              std::atof(f[8].c_str())};
    // The overlay's frame follows the element of this name at once, before the table is swapped
    // in.
    if (e.name == "frame") ov().frame = e.rect;
    table.push_back(std::move(e));
  }
  if (any) elements() = std::move(table);
}

std::string id_version() { return state().id + "\t" + state().version; }

namespace {

// Tabs and line feeds divide the fields and rows of menus and requests, so a label or typed text
// holding one would shift what follows it.
std::string blanked(std::string text) {
  for (char& ch : text)
    if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
  return text;
}

// The native context menu of a chart element: the helper's "Q" lines as
// menu items, the chosen row run by "menuitem".
void native_menu(const std::string& key, double wx, double wy) {
  const auto answer = req_within("menu\t" + id_version() + "\t" + key, 250);
  if (!answer || answer->rfind("E\t", 0) == 0) {
    (void)parse(answer);
    return;
  }
  std::string items;
  long count = 0;
  for (const auto& l : split_at(*answer, '\n')) {
    if (l.rfind("Q\t", 0) != 0) continue;
    auto f = split_at(l, '\t');
    if (f.size() < 6 || count >= 512) continue;
    char* end = nullptr;
    const long tag = std::strtol(f[1].c_str(), &end, 10);
    // The tag must be a whole number of 0 or more, as it is sent back to name the chosen row:
    // "12x" stops at the "x" and the row is skipped.
    if (f[1].empty() || *end || tag < 0) continue;
    // A separator only between items.
    if (f[2] == "separator" && count == 0) continue;
    // Any other kind is treated as a plain item, and only items can be enabled.
    const std::string kind = f[2] == "separator" || f[2] == "header" ? f[2] : "item";
    items += kind + "\t" + (f[3] == "1" && kind == "item" ? "1" : "0") + "\t" +
             (f[4] == "1" ? "1" : "0") + "\t" + std::to_string(tag) + "\t" + blanked(f[5]) + "\n";
    ++count;
  }
  log_event("\"ev\":\"menu_open\",\"key\":\"" + json_safe(key) +
            "\",\"items\":" + std::to_string(count) + ",\"shown\":" + (count ? "1" : "0"));
  if (!count) return;
  const auto chosen = platform::popup_menu(items, wx, wy);
  if (!chosen) return;
  const double t0 = platform::now_ms();
  // The id and version are read anew, as they may have changed while the menu was open.
  const auto picked = req_within("menuitem\t" + id_version() + "\t" + std::to_string(*chosen), 250);
  log_event("\"ev\":\"menuitem\",\"tag\":" + std::to_string(*chosen) +
            ",\"helper_ms\":" + std::to_string(static_cast<long>(platform::now_ms() - t0)));
  // A missing or failed answer goes to commit too, which then asks for a reload and redraws.
  commit(picked, "menu", t0);
}

// The chart-type menu of the keyboard shortcut: the helper's chart types by
// group, each group under its heading; the chosen type is inserted as the
// ribbon inserts one (the VBA calls plvmac_insert).
void chart_type_menu() {
  const auto answer = req_within("types", 250);
  if (!answer) {
    log_event("\"ev\":\"menu_open\",\"key\":\"chart-type\",\"shown\":0");
    (void)call_vba(3, 0);
    return;
  }
  std::string items, group;
  std::vector<std::string> types;
  for (const auto& line : split_at(*answer, '\n')) {
    if (line.rfind("Y\t", 0) != 0) continue;
    const auto f = split_at(line, '\t');
    if (f.size() < 4 || types.size() >= 512) continue;
    // A heading is added whenever the group differs from the line before, so a group's types must
    // come together. Groups A, A, B give heading A, two items, a separator, heading B and one
    // item. The empty check gives even a first group without a name its heading.
    if (types.empty() || f[1] != group) {
      if (!types.empty()) items += "separator\t0\t0\t-1\t\n";
      items += "header\t0\t0\t-1\t" + blanked(f[1]) + "\n";
      group = f[1];
    }
    // The tag is the type's index in the list, and headings and separators carry -1, which the
    // range check after the menu turns away.
    items += "item\t1\t0\t" + std::to_string(types.size()) + "\t" + blanked(f[3]) + "\n";
    types.push_back(f[2]);
  }
  log_event("\"ev\":\"menu_open\",\"key\":\"chart-type\",\"items\":" +
            std::to_string(types.size()) + ",\"shown\":" + (types.empty() ? "0" : "1"));
  if (types.empty()) return;
  const auto [x, y] = platform::pointer();
  const auto chosen = platform::popup_menu(items, x, y);
  if (!chosen || *chosen < 0 || static_cast<std::size_t>(*chosen) >= types.size()) return;
  // Must come before the VBA call, which leads to the insertion of the type set here.
  set_insert_type(types[static_cast<std::size_t>(*chosen)]);
  log_event("\"ev\":\"chart_type\",\"type\":\"" +
            json_safe(types[static_cast<std::size_t>(*chosen)]) + "\"");
  (void)call_vba(3, 0);
}

}  // namespace

// The option field holds the value's place: option -1 with the text "12" sends 0 and then 12,
// while option -1 without a text ends the request at the id.
void press_button(const std::string& id, long option, const std::optional<std::string>& value) {
  std::string line = "press\t" + id_version() + "\t" + id;
  if (option >= 0 || value) {
    line += '\t';
    line += std::to_string(option < 0 ? 0 : option);
  }
  if (value) {
    line += '\t';
    line += blanked(*value);
  }
  const double t0 = platform::now_ms();
  const auto answer = req_within(line, 250);
  log_event("\"ev\":\"press\",\"button\":\"" + json_safe(id) +
            "\",\"option\":" + std::to_string(option) +
            ",\"helper_ms\":" + std::to_string(static_cast<long>(platform::now_ms() - t0)));
  commit(answer, "press", t0);
}

// True means that the card has the button, not that something opened; only an unknown id gives
// false.
bool run_card_button(const std::string& id, const std::string& why) {
  const auto& card = ov().card;
  const auto it =
      std::find_if(card.begin(), card.end(), [&](const CardButton& b) { return b.id == id; });
  if (it == card.end()) {
    log_event("\"ev\":\"card_run\",\"id\":\"" + json_safe(id) + "\",\"why\":\"" + json_safe(why) +
              "\",\"found\":0");
    return false;
  }
  const std::string kind = it->kind;
  // The data button opens the sheet whatever its kind is, so this test comes before the other
  // kinds.
  if (id == "generalChart.data" || kind == "write") {
    log_event("\"ev\":\"card_run\",\"id\":\"" + json_safe(id) + "\",\"why\":\"" + json_safe(why) +
              "\",\"shown\":1");
    if (id == "generalChart.data") {
      // The chart's data sheet, opened over the selected chart as the
      // ribbon's button opens it.
      const long long opened = open_sheet();
      log_event("\"ev\":\"sheet_open\",\"shown\":" + std::string(opened == 1 ? "1" : "0") +
                ",\"r\":" + std::to_string(opened));
    } else {
      press_button(id, -1, std::nullopt);
    }
    return true;
  }
  if (kind == "choose" || kind == "panel") {
    pop_list(id, it->px);
    return true;
  }
  if (kind == "input") {
    // The button's own text, typed anew; a confirmed text is pressed.
    log_event("\"ev\":\"card_run\",\"id\":\"" + json_safe(id) + "\",\"why\":\"" + json_safe(why) +
              "\",\"kind\":\"input\",\"shown\":1");
    // The id is captured by value because the prompt outlives this call. A cancelled prompt never
    // runs the completion, so nothing is pressed.
    ask_text(
        it->label, "", it->current, [id](std::string text) { press_button(id, -1, text); }, 220);
    return true;
  }
  log_event("\"ev\":\"card_run\",\"id\":\"" + json_safe(id) + "\",\"why\":\"" + json_safe(why) +
            "\",\"kind\":\"" + json_safe(kind) + "\",\"shown\":0");
  return true;
}

void open_menu(const std::string& key, double wx, double wy) {
  if (key == "chart-type") {
    chart_type_menu();
    return;
  }
  // The helper draws the menu into the overlay; a helper that cannot still
  // gets the native menu.
  if (pop_context(key, wx, wy)) return;
  native_menu(key, wx, wy);
}

void close_popup(const std::string& why) {
  log_event("\"ev\":\"popup_close\",\"why\":\"" + json_safe(why) + "\"");
}

}  // namespace plvmac
