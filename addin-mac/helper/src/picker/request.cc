// The "New chart" window in the helper: one open picker, fed the bridge's
// events as "ip" requests, answered with the whole window each time.
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "plv_base/utf8.h"
#include "plv_pptx_mac_helper/boot/settings.h"
#include "plv_pptx_mac_helper/boot/starters.h"
#include "plv_pptx_mac_helper/connect_ai.h"
#include "plv_pptx_mac_helper/picker.h"
#include "plv_pptx_ui/picker.h"

namespace plv_pptx_mac_helper::picker {
namespace {

namespace pk = plv_pptx_ui::picker;

struct Open {
  pk::Picker picker;
  double scale = 1;
};

std::mutex STATE_LOCK;
std::optional<Open> STATE;

std::string needs_number(const std::string& what, std::size_t at) {
  return "ip " + what + " needs a number at " + std::to_string(at);
}

std::string label_of(const std::optional<std::string>& set) {
  return set ? "set " + *set : std::string("plain chart");
}

std::string answer(const Open& open, bool close, const std::string& insert) {
  const pk::Picker& p = open.picker;
  const auto controls = p.controls();
  std::vector<connect_ai::Node> nodes;
  std::optional<std::size_t> focus;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const auto& c = controls[i];
    std::string role = "button";
    if (c.item.kind == pk::Item::Kind::Set) role = c.item.index == p.chosen ? "tab1" : "tab0";
    nodes.push_back({role, c.left, c.top, c.right, c.bottom, c.label});
    if (p.focus && *p.focus == c.item && !focus) focus = i;
  }
  std::string out;
  const auto s = static_cast<float>(open.scale);
  connect_ai::frame(out, false, close, focus, nodes,
                    p.ops(plv_pptx_ui::kit::tokens::Palette::current(), 0, 0, s), pk::kWidth,
                    p.height(), open.scale);
  if (!insert.empty()) out += insert;
  return out;
}

}  // namespace

plv_base::Result<std::string, std::string> request(const std::vector<std::string>& fields) {
  std::lock_guard<std::mutex> l(STATE_LOCK);
  const std::string sub = fields.empty() ? std::string() : fields[0];
  if (sub == "open") {
    boot::refresh(true);
    const auto boot = boot::settings();
    const auto chosen_before = remembered();
    const plv_json::Value* fetched = boot ? plv_json::find(*boot, "templates") : nullptr;
    auto list = plv_pptx_ui::templates::list(fetched, boot::starters::STARTERS.get());
    auto p = pk::Picker::make(pk::sets(boot ? &*boot : nullptr), pk::chart_types(), std::move(list),
                              chosen_before);
    auto scale = connect_ai::number_field(fields, 1);
    if (!scale) return plv_base::fail(needs_number("open", 1));
    STATE = Open{std::move(p), std::clamp(*scale, 1.0, 4.0)};
  }
  if (!STATE) return plv_base::fail(std::string("ip: the window is not open"));
  pk::Picker& p = STATE->picker;
  pk::Action action;
  if (sub == "open" || sub == "paint") {
    action.kind = pk::Action::Kind::Redraw;
  } else if (sub == "move" || sub == "click") {
    auto x = connect_ai::number_field(fields, 1);
    if (!x) return plv_base::fail(needs_number(sub, 1));
    auto y = connect_ai::number_field(fields, 2);
    if (!y) return plv_base::fail(needs_number(sub, 2));
    const auto item = p.hit(*x / STATE->scale, *y / STATE->scale);
    if (sub == "move") {
      p.hover = item;
      action.kind = pk::Action::Kind::Redraw;
    } else if (item) {
      action = p.click(*item);
    }
  } else if (sub == "press") {
    auto index = connect_ai::number_field(fields, 1);
    if (!index) return plv_base::fail(needs_number(sub, 1));
    const auto controls = p.controls();
    const double whole = std::trunc(std::max(*index, 0.0));
    if (whole < static_cast<double>(controls.size()))
      action = p.click(controls[static_cast<std::size_t>(whole)].item);
  } else if (sub == "key") {
    const std::string name = fields.size() > 1 ? fields[1] : std::string();
    int k = -1;
    if (name == "up") k = pk::kUp;
    if (name == "down") k = pk::kDown;
    if (name == "tab") k = fields.size() > 2 && fields[2] == "1" ? pk::kShiftTab : pk::kTab;
    if (name == "enter" || name == "space") k = pk::kActivate;
    if (name == "escape") k = pk::kEscape;
    if (k < 0) return plv_base::fail("ip key " + name + "?");
    action = p.key(k);
  } else {
    return plv_base::fail("ip " + sub + "?");
  }
  remember(p.chosen_id());
  bool close = false;
  std::string insert;
  switch (action.kind) {
    case pk::Action::Kind::InsertType:
      std::cerr << "\rinsert from: " << action.target << ", " << label_of(action.set) << "\n";
      choose(action.set ? Defaults{Set{*action.set}} : Defaults{Plain{}});
      close = true;
      insert = "I\t" + action.target + "\n";
      break;
    case pk::Action::Kind::InsertTemplate: {
      const plv_pptx_ui::templates::Template* found = nullptr;
      for (const auto& t : p.templates) {
        if (t.key == action.target) {
          found = &t;
          break;
        }
      }
      if (!found) break;
      const plv_pptx_ui::templates::SetChoice choice =
          action.set ? plv_pptx_ui::templates::SetChoice{*action.set}
                     : plv_pptx_ui::templates::SetChoice{plv_pptx_ui::templates::PlainSet{}};
      auto made = boot::template_chart(*found, choice);
      if (!made) break;
      std::cerr << "insert from: template " << action.target << ", " << label_of(action.set)
                << "\n";
      choose(Document{std::move(*made)});
      close = true;
      insert = "I\t\n";
      break;
    }
    case pk::Action::Kind::Close:
      close = true;
      break;
    case pk::Action::Kind::Nothing:
    case pk::Action::Kind::Redraw:
      break;
  }
  return answer(*STATE, close, insert);
}

}  // namespace plv_pptx_mac_helper::picker
