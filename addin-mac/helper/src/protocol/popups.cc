// The overlay popup requests: "pc" opens the chart's context menu (or the
// match-size menu) and "pl" a toolbar button's popup; "ph", "pk", "px" and
// "pr" steer, close and rebuild the open popup; "pp" and "pe" pick from it
// and run what the pick stands for.
#include <cmath>
#include <limits>

#include "plv_pptx_mac_helper/chart_text.h"
#include "plv_pptx_mac_helper/overlay/popups.h"
#include "plv_pptx_mac_helper/overlay/shown.h"
#include "plv_pptx_ui/overlay/resize.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace {

using plv_json::Value;
namespace ov = plv_pptx_mac_helper::overlay;

// A number field read for placing: a field that is no number counts as 0.
double coordinate(const Request& r, std::size_t i) { return parse_number(r.raw(i)).value_or(0); }

ov::kmenu::Rect box_at(const Request& r, std::size_t from) {
  return ov::kmenu::Rect{coordinate(r, from), coordinate(r, from + 1), coordinate(r, from + 2),
                         coordinate(r, from + 3)};
}

// A backing scale that the kit can lay out with: missing, zero or absurd
// values fall back to 1.
double scale_field(const Request& r, std::size_t i) {
  const double s = coordinate(r, i);
  return s > 0 && s <= 16 ? s : 1;
}

// The overlay session, pointed at the slot, when one exists.
ov::Shown* session(Ctx& c) {
  if (!c.state.shown || !c.state.shown->session) return nullptr;
  c.state.shown->session->bind(*c.state.shown);
  return c.state.shown->session.get();
}

// Neither toggle stays lit under a popup.
void unhover_toggles(Ctx& c) {
  if (auto* s = session(c)) {
    s->state().orient_hover = false;
    s->state().eye_hover = false;
  }
}

// The pointer in the chart's canvas units, when the menu opens on the open
// view of the current chart: rows that add something there place it where
// the menu opened.
Value menu_point(Ctx& c, std::string_view id, const Request& r) {
  auto* s = session(c);
  if (!s || c.state.shown->current != id) return Value();
  const auto& view = s->state().view;
  if (!view || view->scale_x == 0 || view->scale_y == 0) return Value();
  const double px = std::trunc(coordinate(r, 4)), py = std::trunc(coordinate(r, 5));
  Value point = Value::object();
  point["x"] = Value(((px - view->origin_x) / view->scale_x - view->chart.x) / 0.75);
  point["y"] = Value(((py - view->origin_y) / view->scale_y - view->chart.y) / 0.75);
  return point;
}

Handled open_context(Ctx& c, const Request& r) {
  unhover_toggles(c);
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  std::optional<std::string> element;
  if (r.has(3) && !r.raw(3).empty()) element = std::string(r.raw(3));
  const auto selection = shown_selection(c.state.shown, id);
  const auto extra_rows = scale_link_entries(c.state.charts, c.state.shown, id, element);
  const Value point = menu_point(c, id, r);
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  const double x = coordinate(r, 4), y = coordinate(r, 5);
  const auto work = box_at(r, 6);
  const double scale = scale_field(r, 10);
  std::string out;
  if (element && *element == "match-size") {
    ov::pop_match(work, out, x, y, scale);
    return out;
  }
  // The menu's rows are what the session keeps pending; the popup shows them.
  (void)chart->menu(element, selection, point);
  (void)chart->menu_extend(extra_rows);
  if (!ov::pop_context(*chart, work, out, x, y, scale)) return std::string("X\n");
  return out;
}

Handled open_list(Ctx& c, const Request& r) {
  unhover_toggles(c);
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  PLV_TRY(button, r.text(3));
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  // The presentation's theme colours, as the add-in read them.
  std::vector<std::string> colours;
  if (r.size() >= 14) {
    const std::string_view list = r.raw(13);
    std::size_t from = 0;
    while (from <= list.size()) {
      const std::size_t comma = std::min(list.find(',', from), list.size());
      if (comma > from) colours.emplace_back(list.substr(from, comma - from));
      from = comma + 1;
    }
  }
  std::string out;
  if (!ov::pop_list(*chart, button, box_at(r, 4), box_at(r, 8), colours, out, scale_field(r, 12)))
    return std::string("X\n");
  return out;
}

Handled hover(const Request& r) {
  std::string out;
  ov::pop_hover(out, coordinate(r, 1), coordinate(r, 2));
  return out;
}

Handled repainted() {
  std::string out;
  ov::pop_paint(*ov::open_popup(), out);
  return out;
}

Handled key(const Request& r) {
  ov::Popup* p = ov::open_popup();
  if (!p || !ov::pop_key(*p, r.raw(1))) return std::string("X\n");
  return repainted();
}

// Closes the top level; the popup under it, when there is one, shows again.
bool close_level() {
  auto top = ov::take_popup();
  if (top) ov::store_popup(std::move(top->previous));
  return ov::open_popup() != nullptr;
}

Handled close() {
  if (!close_level()) return std::string("X\n");
  return repainted();
}

Handled refresh(Ctx& c, const Request& r) {
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  if (!ov::open_popup() || !ov::pop_refresh(*chart)) return std::string("X\n");
  return repainted();
}

// The charts the overlay knows on the slide take the first one's width,
// height or both; the frames move through the overlay's settle.
Handled match_size(Ctx& c, std::uint32_t which) {
  ov::Shown* s = session(c);
  if (!s) return Error{"overlay", "no chart shown (ov first)"};
  Shown& slot = *c.state.shown;
  map_charts(slot, c.state.charts);
  const auto& frames = slot.known.frames;
  std::vector<plv_pptx_ui::overlay_resize::Rect> rects;
  for (const auto& f : frames) rects.push_back({f.left, f.top, f.width, f.height});
  const auto next = plv_pptx_ui::overlay_resize::matched(rects, 0, static_cast<int>(which));
  ov::Resizes resizes;
  for (std::size_t i = 0; i < frames.size() && i < next.size(); ++i) {
    if (std::abs(next[i].w - frames[i].width) < 0.25 &&
        std::abs(next[i].h - frames[i].height) < 0.25)
      continue;
    resizes.frames.push_back({frames[i].id, next[i].x, next[i].y, next[i].w, next[i].h});
  }
  if (resizes.frames.empty()) return std::string("N\n");
  s->known().pending = std::move(resizes);
  std::string out;
  PLV_TRY(c.helper.settle_overlay(*s, out));
  c.helper.status(s, out);
  return out;
}

// Carries out a pick: presses and colours run as the card's own would, a
// context-menu row as the native menu's row would; a prompt goes back to
// the add-in, whose answer comes as a press.
Handled act(Ctx& c, std::string_view id, std::string_view version, const ov::PopPick& pick) {
  if (const auto* a = std::get_if<ov::PickAction>(&pick))
    return run_menu_row(c, id, version, a->menu_row);
  if (const auto* m = std::get_if<ov::PickMatch>(&pick)) return match_size(c, m->which);
  if (const auto* p = std::get_if<ov::PickPress>(&pick))
    return press_button(c, id, version, p->button, p->option, std::nullopt);
  if (const auto* k = std::get_if<ov::PickColour>(&pick))
    return press_colour(c, id, version, k->button, k->colour);
  if (const auto* k = std::get_if<ov::PickCustom>(&pick))
    return "Q\tcolour\t" + chart::clean_utf8(k->button) + "\t" + k->current.value_or("-") + "\n";
  if (const auto* i = std::get_if<ov::PickInput>(&pick))
    return "Q\ttext\t" + chart::clean_utf8(i->button) + "\t" + chart::clean_utf8(i->title) + "\t" +
           chart::clean_utf8(i->text) + "\n";
  return std::string("X\n");
}

Handled pick(Ctx& c, const Request& r, bool highlighted) {
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  ov::Popup* p = ov::open_popup();
  if (!p) return std::string("X\n");
  std::optional<std::size_t> index;
  if (highlighted) {
    // Return picks the focused control of a panel, else the highlighted
    // entry; with neither the popup stays.
    const auto* panel = std::get_if<ov::ControlPop>(&p->content);
    index = panel && panel->focus ? panel->focus : p->hover;
    if (!index) return std::string("X\n");
  } else {
    const double x = coordinate(r, 3), y = coordinate(r, 4);
    index = ov::pop_item(*p, x, y);
    if (!index) {
      // Between a panel's controls nothing happens; anywhere else off the
      // entries that popup level closes.
      if (!std::holds_alternative<ov::ControlPop>(p->content) || !ov::pop_inside(*p, x, y))
        (void)close_level();
      return std::string("X\n");
    }
  }
  // The pick takes the popup out of its slot; what it hands back goes in.
  auto [result, next] = ov::pop_pick(ov::take_popup(), index, *chart);
  ov::store_popup(std::move(next));
  return act(c, id, version, result);
}

}  // namespace

Handled popup_request(Ctx& c, const Request& r, bool& handled) {
  handled = true;
  const std::string_view w = r.word();
  if (w == "pc") return open_context(c, r);
  if (w == "pl") return open_list(c, r);
  if (w == "ph") return hover(r);
  if (w == "pk") return key(r);
  if (w == "px") return close();
  if (w == "pr") return refresh(c, r);
  if (w == "pp") return pick(c, r, false);
  if (w == "pe") return pick(c, r, true);
  handled = false;
  return std::string();
}

}  // namespace plv_pptx_mac_helper::protocol
