// The cursor the helper wants over PowerPoint's window, the toolbar card's
// tooltips, and the logging seams of the overlay features not built yet.
#include <cstdlib>

#include "plvmac/bridge.h"
#include "plvmac/overlay.h"

namespace plvmac {

void want_cursor(const std::string& name) {
  Overlay& o = ov();
  if (name == o.want_cursor) return;
  o.want_cursor = name;
  platform::set_cursor(name.empty() ? nullptr : name.c_str());
}

void keep_cursor() {
  if (ov().want_cursor.empty()) return;
  const std::string now = ov().want_cursor;
  platform::set_cursor(now.c_str());
  // PowerPoint may set its own cursor while it handles the event.
  platform::queue_main([now] {
    if (ov().want_cursor == now) platform::set_cursor(now.c_str());
  });
}

void tip_hover(double wx, double wy) {
  for (const auto& c : ov().card)
    if (c.rect.contains(wx, wy)) {
      tip_for(c.id, c.tip, wx, wy);
      return;
    }
  tip_for(std::nullopt, "", wx, wy);
}

namespace {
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
  if (*id == o.tip_for) return;
  hide_tip();
  o.tip_for = *id;
  const std::string for_id = *id;
  o.tip_timer = platform::timer_after(platform::double_click_ms(), [for_id, tip, wx, wy] {
    ov().tip_timer = 0;
    platform::show_tip(&tip, wx, wy - 22);
    log_event("\"ev\":\"card_tip\",\"id\":\"" + json_safe(for_id) + "\",\"tip\":\"" + json_safe(tip) + "\"");
  });
}

std::vector<Element>& elements() {
  static std::vector<Element> table;
  return table;
}

void read_elements(const std::string& answer) {
  std::vector<Element> table;
  bool any = false;
  for (const auto& l : split_at(answer, '\n')) {
    if (l.rfind("G\t", 0) != 0) continue;
    any = true;
    auto f = split_at(l, '\t');
    if (f.size() < 9 || table.size() >= 1024) continue;
    Element e;
    e.name = f[1].substr(0, 63);
    e.a = std::atol(f[3].c_str());
    e.b = std::atol(f[4].c_str());
    e.rect = {std::atof(f[5].c_str()), std::atof(f[6].c_str()), std::atof(f[7].c_str()), std::atof(f[8].c_str())};
    if (e.name == "frame") ov().frame = e.rect;
    table.push_back(std::move(e));
  }
  if (any) elements() = std::move(table);
}

// Undo steps of PowerPoint's own edits are tracked by a later feature;
// until then the request is logged.
void undo_step(const std::string& reason, bool redo) {
  log_event("\"ev\":\"after_undo\",\"reason\":\"" + json_safe(reason) + "\",\"redo\":" + (redo ? "1" : "0"));
}

void run_card_button(const std::string& id, const std::string& why) {
  log_event("\"ev\":\"card_run\",\"id\":\"" + json_safe(id) + "\",\"why\":\"" + json_safe(why) + "\",\"shown\":0");
}

void open_menu(const std::string& key, double wx, double wy) {
  log_event("\"ev\":\"menu_open\",\"key\":\"" + json_safe(key) + "\",\"x\":" + std::to_string(wx) +
            ",\"y\":" + std::to_string(wy) + ",\"shown\":0");
}

void open_text_prompt(long element) {
  log_event("\"ev\":\"text_prompt\",\"element\":" + std::to_string(element) + ",\"shown\":0");
}

void close_popup(const std::string& why) {
  log_event("\"ev\":\"popup_close\",\"why\":\"" + json_safe(why) + "\"");
}

}  // namespace plvmac
