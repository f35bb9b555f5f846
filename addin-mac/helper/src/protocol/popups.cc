// The overlay popup requests: "pc" opens the chart's context menu (or the
// match-size menu), "ph", "pk" and "px" steer and close the open popup,
// "pp" and "pe" pick from it and run what the pick stands for.
#include <cmath>
#include <limits>

#include "plv_pptx_mac_helper/overlay/popups.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace {

using plv_json::Value;
namespace ov = plv_pptx_mac_helper::overlay;

// A number field read for placing: a field that is no number counts as 0.
double coordinate(const Request& r, std::size_t i) { return parse_number(r.raw(i)).value_or(0); }

ov::kmenu::Rect work_area(const Request& r, std::size_t from) {
  return ov::kmenu::Rect{coordinate(r, from), coordinate(r, from + 1), coordinate(r, from + 2),
                         coordinate(r, from + 3)};
}

// A backing scale that the kit can lay out with: missing, zero or absurd
// values fall back to 1.
double scale_field(const Request& r, std::size_t i) {
  const double s = coordinate(r, i);
  return s > 0 && s <= 16 ? s : 1;
}

Handled open_context(Ctx& c, const Request& r) {
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  std::optional<std::string> element;
  if (r.has(3) && !r.raw(3).empty()) element = std::string(r.raw(3));
  const auto selection = shown_selection(c.state.shown, id);
  const auto extra_rows = scale_link_entries(c.state.charts, c.state.shown, id, element);
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  const double x = coordinate(r, 4), y = coordinate(r, 5);
  const auto work = work_area(r, 6);
  const double scale = scale_field(r, 10);
  std::string out;
  if (element && *element == "match-size") {
    ov::pop_match(work, out, x, y, scale);
    return out;
  }
  // The menu's rows are what the session keeps pending; the popup shows them.
  (void)chart->menu(element, selection, Value());
  (void)chart->menu_extend(extra_rows);
  if (!ov::pop_context(*chart, work, out, x, y, scale)) return std::string("X\n");
  return out;
}

Handled hover(const Request& r) {
  std::string out;
  ov::pop_hover(out, coordinate(r, 1), coordinate(r, 2));
  return out;
}

Handled key(const Request& r) {
  ov::Popup* p = ov::open_popup();
  if (!p || !ov::pop_key(*p, r.raw(1))) return std::string("X\n");
  std::string out;
  ov::pop_paint(*p, out);
  return out;
}

Handled close() {
  ov::Popup* p = ov::open_popup();
  if (!p || !p->previous) {
    ov::store_popup(nullptr);
    return std::string("X\n");
  }
  auto parent = std::move(p->previous);
  ov::store_popup(std::move(parent));
  std::string out;
  ov::pop_paint(*ov::open_popup(), out);
  return out;
}

// Carries out a pick: a context-menu row runs as the native menu's row
// would, a same-scale row through the linking.
Handled act(Ctx& c, std::string_view id, std::string_view version, const ov::PopPick& pick) {
  if (const auto* a = std::get_if<ov::PickAction>(&pick))
    return run_menu_row(c, id, version, a->menu_row);
  if (std::holds_alternative<ov::PickMatch>(pick)) {
    return Error{"command", "matching chart sizes from the popup is not in this helper yet"};
  }
  return std::string("X\n");
}

Handled pick(Ctx& c, const Request& r, bool highlighted) {
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  (void)chart;
  ov::Popup* p = ov::open_popup();
  if (!p) return std::string("X\n");
  std::optional<std::size_t> index;
  if (highlighted) {
    // Return with nothing highlighted picks nothing and the popup stays.
    if (!p->hover) return std::string("X\n");
    index = p->hover;
  } else {
    const double x = coordinate(r, 3), y = coordinate(r, 4);
    index = ov::pop_item(*p, x, y);
    if (!index) {
      // Off the entries: that popup level closes.
      (void)close();
      return std::string("X\n");
    }
  }
  // The pick takes the popup out of its slot; what it hands back goes in.
  auto [result, next] = ov::pop_pick(ov::take_popup(), index);
  ov::store_popup(std::move(next));
  return act(c, id, version, result);
}

}  // namespace

Handled popup_request(Ctx& c, const Request& r, bool& handled) {
  handled = true;
  const std::string_view w = r.word();
  if (w == "pc") return open_context(c, r);
  if (w == "ph") return hover(r);
  if (w == "pk") return key(r);
  if (w == "px") return close();
  if (w == "pp") return pick(c, r, false);
  if (w == "pe") return pick(c, r, true);
  handled = false;
  return std::string();
}

}  // namespace plv_pptx_mac_helper::protocol
