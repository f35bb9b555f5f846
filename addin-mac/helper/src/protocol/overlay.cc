// The overlay requests of the bridge: the slide view ("ov"), pointer events
// ("om", "od", "ou", "or", "ox"), keys ("ok"), timers ("ot"), and the hit
// test of a chart element ("hit").
#include <algorithm>
#include <cmath>

#include "plv_base/result.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/mac_platform.h"
#include "plv_pptx_mac_helper/overlay/shown.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace {

namespace pf = plv_pptx_ui::platform;

Error no_overlay() { return Error{"overlay", "no chart shown (ov first)"}; }

// A pixel coordinate of a request: truncated, saturated to 32 bits.
std::int32_t pixel(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
}

// The bridge's modifier bits (1 Command, 2 Shift, 4 Control or Option) as the
// overlay model's flags.
pf::Mods packed(std::uint8_t bits) {
  pf::Mods m = 0;
  if (bits & 1) m |= pf::kPrimary;
  if (bits & 2) m |= pf::kShift;
  if (bits & 4) m |= pf::kAlternate;
  return m;
}

// The overlay session of the slot, made on first need and pointed at the slot.
overlay::Shown& session_of(Ctx& c) {
  if (!c.state.shown) c.state.shown.emplace();
  Shown& slot = *c.state.shown;
  if (!slot.session) {
    slot.session =
        std::make_shared<overlay::Shown>([&helper = c.helper] { return helper.new_id(); });
  }
  slot.session->bind(slot);
  return *slot.session;
}

overlay::Shown* existing(Ctx& c) {
  if (!c.state.shown || !c.state.shown->session) return nullptr;
  c.state.shown->session->bind(*c.state.shown);
  return c.state.shown->session.get();
}

// The settle, the element report and the status line after an event.
Handled tail(Ctx& c, overlay::Shown& s, std::string out, bool taken, bool right = false) {
  PLV_TRY(c.helper.settle_overlay(s, out));
  if (taken) out += "e\t1\n";
  if (auto element = s.take_element_report(right)) {
    std::string id =
        element->empty() || *element == "plotArea" ? std::string("-") : std::move(*element);
    std::replace(id.begin(), id.end(), '\t', ' ');
    std::replace(id.begin(), id.end(), '\n', ' ');
    out += "m\t" + id + "\n";
  }
  c.helper.status(&s, out);
  return out;
}

Handled view(Ctx& c, const Request& r) {
  PLV_TRY(id, r.text(1));
  std::string chart_id;
  if (id != "-") {
    PLV_TRY(version, r.text(2));
    PLV_TRY(found, chart_at(c.state.charts, id, version));
    (void)found;
    chart_id = std::string(id);
  }
  overlay::Shown& s = session_of(c);
  Shown& slot = *c.state.shown;
  const std::string before = slot.current;
  PLV_TRY(ox, r.number(3));
  PLV_TRY(oy, r.number(4));
  PLV_TRY(scale, r.number(5));
  PLV_TRY(width, r.number(6));
  PLV_TRY(height, r.number(7));
  // The card number is the scale the floating card is drawn at; the two
  // whole numbers before it are the pane's size.
  double card_scale = 1;
  if (r.has(8)) {
    PLV_TRY(card, r.number(8));
    if (std::isfinite(card) && card > 0) card_scale = std::min(card, 16.0);
  }
  s.set_map(ox, oy, scale, pixel(width), pixel(height));
  s.set_card_scale(card_scale);
  if (!chart_id.empty()) {
    const auto key = s.known().pick(chart_id);
    const bool selected =
        std::find(slot.selected.begin(), slot.selected.end(), key.b) != slot.selected.end();
    if (!selected) s.known().set_selection({key});
  }
  map_charts(slot, c.state.charts);
  s.sync(c.helper);
  std::string out;
  auto held = c.state.charts.find(slot.current);
  if (slot.current != before && held != c.state.charts.end()) held->second.geometry(out);
  s.paint(out);
  if (held != c.state.charts.end()) s.card(held->second, out);
  c.helper.status(&s, out);
  return out;
}

Handled pointer(Ctx& c, const Request& r) {
  overlay::Shown* s = existing(c);
  if (!s) return no_overlay();
  PLV_TRY(x, r.number(1));
  PLV_TRY(y, r.number(2));
  PLV_TRY(mods, r.number(3));
  const std::uint8_t bits = to_u8(mods);
  const std::string_view w = r.word();
  const std::uint8_t kind = w == "om"   ? ((bits & 8) ? 1 : 0)
                            : w == "od" ? 2
                            : w == "ou" ? 3
                            : w == "or" ? 4
                                        : 5;
  const std::int32_t px = pixel(x), py = pixel(y);
  // While a text is edited the add-in sends its presses as "tp": an overlay
  // press means that edit is over on its side.
  if (kind == 2 || kind == 4) drop_stale_edit(c);
  // A press places the card afresh and takes the keyboard focus off it.
  if (kind == 2 || kind == 4) {
    auto held = c.state.charts.find(c.state.shown->current);
    if (held != c.state.charts.end()) {
      held->second.card.focus.reset();
      held->second.card.placed_ms.reset();
    }
  }
  // A resize that may follow a press on a grip previews the charts it
  // carries from their documents.
  if (kind == 2 && s->state().corner_at(px, py)) {
    auto& docs = s->known().documents;
    std::vector<std::string> ids{c.state.shown->current};
    for (const auto& id : c.state.shown->selected_ids()) {
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    for (const auto& id : ids) {
      auto it = c.state.charts.find(id);
      if (it != c.state.charts.end()) docs.emplace_back(id, it->second.document);
    }
  }
  const bool taken = s->pointer(kind, px, py, packed(bits));
  s->known().documents.clear();
  return tail(c, *s, {}, taken, kind == 4);
}

Handled timer(Ctx& c, const Request& r) {
  overlay::Shown* s = existing(c);
  if (!s) return no_overlay();
  PLV_TRY(id, r.number(1));
  s->timer(to_u64(id));
  return tail(c, *s, {}, false);
}

Handled key(Ctx& c, const Request& r) {
  overlay::Shown* s = existing(c);
  if (!s) return no_overlay();
  PLV_TRY(name, r.text(1));
  PLV_TRY(mods, r.number(2));
  const std::uint8_t bits = to_u8(mods);
  auto held = c.state.charts.find(c.state.shown->current);
  overlay::CardRecord* card = held != c.state.charts.end() ? &held->second.card : nullptr;
  const bool focused = card && card->focus.has_value();
  const bool card_key = name == "f6" || name == "tab" || name == "end" || name == "home" ||
                        name == "space" || name == "return" ||
                        (focused && (name == "up" || name == "esc" || name == "left" ||
                                     name == "down" || name == "right"));
  if (!card_key) {
    const bool handled = s->key(name, packed(bits));
    return tail(c, *s, std::string("k\t") + (handled ? "1" : "0") + "\n", false);
  }
  if (!card) return Error{"stale", "the shown chart is not loaded"};
  std::string out;
  // Activating answers the focused control's id for the bridge to press.
  auto activate = [&] {
    const auto id = overlay::card_focused(*card);
    if (!id) return false;
    std::string shown = *id;
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    out += "R\t" + shown + "\n";
    return true;
  };
  const bool backwards = bits == 255 || (bits & 2) != 0;
  bool handled = false;
  if (name == "f6") {
    if (focused) {
      card->focus.reset();
      handled = true;
    } else {
      handled = overlay::card_tab(*card, false);
    }
  } else if (name == "tab") {
    // Over the slide Tab steps through the slide's charts.
    handled = focused ? overlay::card_tab(*card, backwards) : s->slide_tab(backwards);
  } else if (name == "esc") {
    card->focus.reset();
    handled = true;
  } else if (name == "home") {
    handled = focused && overlay::card_home(*card);
  } else if (name == "end") {
    handled = focused && overlay::card_end(*card);
  } else if (name == "left" || name == "right") {
    handled = overlay::card_tab(*card, name == "left");
  } else if (name == "up") {
    handled = true;
  } else if (name == "down") {
    handled = overlay::card_focused_list(*card) ? activate() : true;
  } else {  // "space", "return"
    handled = activate();
  }
  out += std::string("k\t") + (handled ? "1" : "0") + "\n";
  return tail(c, *s, std::move(out), false);
}

Handled hit(Ctx& c, const Request& r) {
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  PLV_TRY(x, r.number(3));
  PLV_TRY(y, r.number(4));
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  // A double click's second press asks what it fell on: the part its first
  // press took on the overlay, which may be drawn elsewhere in the chart as
  // it now stands.
  if (const overlay::Shown* shown = existing(c)) {
    const auto& state = shown->state();
    if (state.view && state.view->chart.key == id) {
      if (auto first = state.double_click_part({x, y})) return "X\t" + *first + "\n";
    }
  }
  return "X\t" + chart->hit(x, y).value_or(std::string()) + "\n";
}

}  // namespace

Handled overlay_request(Ctx& c, const Request& r, bool& handled) {
  handled = true;
  const std::string_view w = r.word();
  if (w == "ov") return view(c, r);
  if (w == "om" || w == "od" || w == "ou" || w == "or" || w == "ox") return pointer(c, r);
  if (w == "ok") return key(c, r);
  if (w == "ot") return timer(c, r);
  if (w == "hit") return hit(c, r);
  handled = false;
  return std::string();
}

}  // namespace plv_pptx_mac_helper::protocol
