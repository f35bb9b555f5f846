// The chart's native context menu, its toolbar and the requests that run a
// row or press a button ("menu", "menuitem", "toolbar", "press", "pcol"),
// with the same-scale rows every context menu ends with.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "plv_base/result.h"
#include "plv_json/json.h"
#include "plv_pptx_engine/scale_link/scale_link.h"
#include "plv_pptx_mac_helper/overlay/shown.h"
#include "state.h"

namespace plv_pptx_mac_helper::protocol {
namespace {

using plv_json::Value;
namespace sl = plv_pptx_engine::scale_link;

Value item(const char* kind) {
  Value v = Value::object();
  v["kind"] = Value(kind);
  return v;
}

// "N" and the chart's geometry: the answer of a request that changed nothing.
std::string unchanged(const chart::Chart& chart) {
  std::string out = "N\n";
  chart.geometry(out);
  return out;
}

// A changed chart is written with its same-scale partners; an unchanged one
// answers its geometry.
Handled after_change(Ctx& c, const std::variant<bool, std::string>& changed, const std::string& id,
                     const Value& before) {
  if (auto* refusal = std::get_if<std::string>(&changed)) return Error{"command", *refusal};
  chart::Chart& chart = c.state.charts.at(id);
  if (!std::get<bool>(changed)) return unchanged(chart);
  std::string out;
  linked_write(c.state.charts, id, before, on_slide(c.state.shown, id), false, c.cx, out);
  return out;
}

// An option index: decimal digits with an optional leading "+"; anything
// else (a sign, "x", an empty field) is no index.
std::optional<std::size_t> option_index(std::string_view field) {
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return std::nullopt;
  std::size_t v = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return v;
}

// The chart ids of the slide's listed shapes (empty without an overlay
// session): the scope of linking from a menu row or a toolbar press.
std::vector<std::string> slide_ids(const std::optional<Shown>& shown) {
  std::vector<std::string> ids;
  if (!shown) return ids;
  for (const auto& l : shown->known.listed)
    if (l.id) ids.push_back(*l.id);
  return ids;
}

// A linking refusal becomes the error; success answers what was written,
// or the chart's geometry when nothing was.
Done linked_answer(Ctx& c, const Linked& linked, const std::string& id, std::string& out) {
  if (const auto* r = std::get_if<Refused>(&linked)) return Error{r->code, r->message};
  if (out.empty()) out = unchanged(c.state.charts.at(id));
  return {};
}

Handled menu(Ctx& c, const Request& r) {
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  std::optional<std::string> element;
  if (r.has(3) && !r.raw(3).empty()) element = std::string(r.raw(3));
  const auto selection = shown_selection(c.state.shown, id);
  const auto extra_rows = scale_link_entries(c.state.charts, c.state.shown, id, element);
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  std::string out = chart->menu(element, selection, Value());
  out += chart->menu_extend(extra_rows);
  return out;
}

Handled menuitem(Ctx& c, const Request& r) {
  PLV_TRY(index, r.number(3));
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  // A negative or fractional row number names no row (it must not become
  // row 0 by truncation).
  const std::uint64_t row = index >= 0 && index == std::floor(index)
                                ? to_u64(index)
                                : std::numeric_limits<std::uint64_t>::max();
  return run_menu_row(c, id, version, row);
}

Handled toolbar(Ctx& c, const Request& r) {
  PLV_TRY(key, r.text(3));
  const auto selection = shown_selection(c.state.shown, r.raw(1));
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  return chart->toolbar(std::string(key), selection);
}

Handled same_scale_press(Ctx& c, std::string_view id, std::string_view version) {
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  const std::string chart_id(id);
  const auto* button = chart->toolbar_button("charts.sameScale");
  std::string out;
  if (button && button->enabled() && c.state.shown) {
    std::vector<std::string> ids = c.state.shown->selected_ids();
    // The pressed chart goes last; the others keep their order.
    std::stable_partition(ids.begin(), ids.end(),
                          [&](const std::string& s) { return s != chart_id; });
    if (ids.size() >= 2) {
      const auto linked = link_scale(c.state.charts, ids, slide_ids(c.state.shown), c.helper, c.cx,
                                     out, /*automation=*/false);
      PLV_TRY(linked_answer(c, linked, chart_id, out));
      return out;
    }
  }
  return unchanged(*chart);
}

Handled press(Ctx& c, const Request& r) {
  PLV_TRY(button, r.text(3));
  const std::optional<std::size_t> choice = r.size() >= 5 ? option_index(r.raw(4)) : std::nullopt;
  const std::optional<std::string> text =
      r.size() >= 6 ? std::optional<std::string>(r.raw(5)) : std::nullopt;
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  return press_button(c, id, version, button, choice, text);
}

Handled pcol(Ctx& c, const Request& r) {
  PLV_TRY(id, r.text(1));
  PLV_TRY(version, r.text(2));
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  (void)chart;
  PLV_TRY(target, r.text(3));
  PLV_TRY(colour, r.text(4));
  return press_colour(c, id, version, target, colour);
}

}  // namespace

namespace {

// The sides a side button of an axis line moves its axis between, when the
// button is one.
std::optional<std::pair<std::string, std::string>> axis_move(const chart::Chart& chart,
                                                             std::string_view button) {
  namespace ta = plv_pptx_ui_model::menus::toolbar_actions;
  const ta::Button* b = chart.toolbar_button(button);
  if (!b) return std::nullopt;
  const auto* swap = b->how.get<ta::How::AxisSwap>();
  const auto* set = b->act.get<ta::Act::Set>();
  if (!swap || !set || !set->value.is_string()) return std::nullopt;
  return std::pair(swap->text, set->value.get<std::string>());
}

// The selected axis, moved to the other side, stays selected there: the
// selection names the axis by its side, and the side it left now holds the
// other axis or none.
void follow_moved_axis(Ctx& c, const std::string& id, const std::string& from,
                       const std::string& to) {
  using Selection = plv_pptx_ui::overlay_geom::Selection;
  auto& shown = c.state.shown;
  if (!shown || !shown->session || shown->current != id) return;
  auto& state = shown->session->state();
  if (!state.part_selection) return;
  const auto moved = [&](Selection& s) {
    auto* axis = std::get_if<Selection::Axis>(&s.value);
    if (!axis || axis->side != from) return false;
    axis->side = to;
    return true;
  };
  bool any = moved(state.part_selection->second);
  if (auto* parts = std::get_if<Selection::Parts>(&state.part_selection->second.value))
    for (auto& entry : parts->entries) any = moved(entry) || any;
  if (!any || !state.clicked_key) return;
  // The part the person clicked on the axis, by its name on the new side.
  for (const char* head : {"axisLine-", "axisLabel-", "tickMark-"}) {
    const std::string old_name = head + from;
    if (state.clicked_key->rfind(old_name, 0) == 0 &&
        (state.clicked_key->size() == old_name.size() ||
         (*state.clicked_key)[old_name.size()] == '-'))
      state.clicked_key = head + to + state.clicked_key->substr(old_name.size());
  }
}

}  // namespace

Handled press_button(Ctx& c, std::string_view id, std::string_view version, std::string_view button,
                     std::optional<std::size_t> choice, const std::optional<std::string>& text) {
  if (button == "charts.sameScale") return same_scale_press(c, id, version);
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  const std::string chart_id(id);
  const Value before = chart->document;
  chart->pressed_ms = now_ms();
  const auto move = axis_move(*chart, button);
  const auto changed = chart->press(button, choice, text, c.cx);
  if (const bool* done = std::get_if<bool>(&changed); move && done && *done)
    follow_moved_axis(c, chart_id, move->first, move->second);
  return after_change(c, changed, chart_id, before);
}

Handled press_colour(Ctx& c, std::string_view id, std::string_view version, std::string_view button,
                     std::string_view colour) {
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  const std::string chart_id(id);
  const Value before = chart->document;
  const auto changed = chart->press_colour(button, colour, c.cx);
  return after_change(c, changed, chart_id, before);
}

Handled run_menu_row(Ctx& c, std::string_view id, std::string_view version, std::uint64_t row) {
  std::string out;
  auto linked = scale_link_item(c, id, version, row, out);
  if (auto* e = std::get_if<Error>(&linked)) return *e;
  if (std::get<bool>(linked)) return out;
  PLV_TRY(chart, chart_at(c.state.charts, id, version));
  const std::string chart_id(id);
  const Value before = chart->document;
  const auto changed = chart->menu_item(static_cast<std::size_t>(std::min<std::uint64_t>(
                                            row, std::numeric_limits<std::size_t>::max())),
                                        c.cx);
  return after_change(c, changed, chart_id, before);
}

std::vector<std::string> shown_selection(const std::optional<Shown>& shown, std::string_view id) {
  if (!shown || !shown->session || shown->current != id) return {};
  auto keys = shown->session->state().selected_keys();
  if (keys.size() == 1 && keys.front() == "plotArea") return {};
  return keys;
}

plv_json::Value Helper::overlay_selection() const {
  const auto& shown = state_->shown;
  if (!shown) return plv_json::Value();
  Value out = Value::object();
  Value refs = Value::array();
  // As every chart tool names charts, so an agent can hand them on.
  for (const auto& id : shown->selected_ids()) refs.push_back(Value(chart_ref(id)));
  Value parts = Value::array();
  for (const auto& key : shown_selection(shown, shown->current)) parts.push_back(Value(key));
  // A click on the open plot selects the plot area, which no drawn part
  // stands for: the agent is told so rather than shown no part at all.
  if (parts.empty() && shown->session && !shown->current.empty() &&
      shown->session->state().plot_selected())
    parts.push_back(Value("plotArea"));
  out["chart_ref"] = shown->current.empty() ? Value() : Value(chart_ref(shown->current));
  out["chart_refs"] = std::move(refs);
  out["parts"] = std::move(parts);
  return out;
}

bool Helper::holds_chart(const plv_json::Value& arguments) const {
  const std::string id = ref_id(plv_json::find(arguments, "chart_ref"));
  return !id.empty() && state_->charts.count(id) > 0;
}

std::vector<std::string> link_candidates(const Charts& charts, const std::optional<Shown>& shown,
                                         std::string_view id) {
  std::vector<std::string> out;
  const auto self = charts.find(std::string(id));
  if (self == charts.end()) return out;
  const auto dir = sl::direction(self->second.document);
  if (dir == sl::Direction::None) return out;
  for (const auto& other : slide_ids(shown)) {
    if (other == id || std::find(out.begin(), out.end(), other) != out.end()) continue;
    const auto it = charts.find(other);
    if (it != charts.end() && sl::direction(it->second.document) == dir) out.push_back(other);
  }
  return out;
}

std::vector<Value> scale_link_entries(const Charts& charts, const std::optional<Shown>& shown,
                                      std::string_view id,
                                      const std::optional<std::string>& element) {
  const auto it = charts.find(std::string(id));
  if (it == charts.end() || !element) return {};
  const Value& document = it->second.document;
  const auto side = sl::primary_side(document);
  if (!side || element->rfind("axisLabel-" + *side + "-", 0) != 0) return {};
  if (sl::direction(document) == sl::Direction::None) return {};
  std::vector<Value> rows;
  rows.push_back(item("separator"));
  Value header = item("item");
  header["label"] = Value("Same scale");
  header["enabled"] = Value(false);
  header["header"] = Value(true);
  rows.push_back(std::move(header));
  Value link = item("item");
  link["id"] = Value("scaleLink.link");
  link["label"] = Value("Link scale with the other charts on this slide");
  link["enabled"] = Value(!link_candidates(charts, shown, id).empty());
  link["scaleLink"] = Value("link");
  rows.push_back(std::move(link));
  if (sl::link_id(document)) {
    Value unlink = item("item");
    unlink["id"] = Value("scaleLink.unlink");
    unlink["label"] = Value("Unlink scale");
    unlink["enabled"] = Value(true);
    unlink["scaleLink"] = Value("unlink");
    rows.push_back(std::move(unlink));
  }
  return rows;
}

plv_base::Result<bool, Error> scale_link_item(Ctx& c, std::string_view id, std::string_view version,
                                              std::uint64_t index, std::string& out) {
  auto found = chart_at(c.state.charts, id, version);
  if (auto* e = std::get_if<Error>(&found)) return *e;
  const chart::Chart& chart = *std::get<chart::Chart*>(found);
  if (index >= chart.menu_items.size()) return false;
  const Value* what =
      plv_json::find(chart.menu_items[static_cast<std::size_t>(index)], "scaleLink");
  if (!what || !what->is_string()) return false;
  const std::string chart_id(id);
  const std::vector<std::string> scope = slide_ids(c.state.shown);
  Linked linked;
  if (what->get_ref<const std::string&>() == "link") {
    std::vector<std::string> ids = link_candidates(c.state.charts, c.state.shown, id);
    ids.push_back(chart_id);
    if (ids.size() < 2)
      return Error{"too_few_charts", "select at least two charts to give them the same scale"};
    linked = link_scale(c.state.charts, ids, scope, c.helper, c.cx, out, /*automation=*/false);
  } else {
    linked = unlink_scale(c.state.charts, chart_id, scope, c.cx, out);
  }
  PLV_TRY(linked_answer(c, linked, chart_id, out));
  return true;
}

Handled menu_request(Ctx& c, const Request& r, bool& handled) {
  handled = true;
  const std::string_view w = r.word();
  if (w == "menu") return menu(c, r);
  if (w == "menuitem") return menuitem(c, r);
  if (w == "toolbar") return toolbar(c, r);
  if (w == "press") return press(c, r);
  if (w == "pcol") return pcol(c, r);
  handled = false;
  return std::string();
}

}  // namespace plv_pptx_mac_helper::protocol
