/*
 * Builds the context menus for an axis label and for a bubble chart's size key. The label menu has
 * up to two sections, one for gridlines and one for the label itself, and each can be left out on
 * its own. Both sections work alike: with fewer than two matching elements selected they judge the
 * clicked one, otherwise the majority of the selection decides between hide and show. State is
 * read from the document and the scene facts and is not changed.
 */
#include "menus/builders/terms.h"
#include "plv_pptx_ui_model/menus/builders.h"

namespace plv_pptx_ui_model::menus::builders {

using plv_json::Value;
using namespace terms;

namespace {

// A gridline override counts when it is a boolean; else the axis's switch.
bool gridline_on(const Value& axis, const std::string& key) {
  // Only a boolean counts as an override, so text or a number stored there falls back to the axis
  // switch, unlike in the gridline menu, where any non-null value is used.
  const Value* v = plv_json::find_path(axis, {"gridlines", "overrides", key, "visible"});
  if (v && v->is_boolean()) return v->get<bool>();
  return truthy(plv_json::find_path(axis, {"gridlines", "visible"}));
}

// The tick of a selected label from its "tickValue".
state::Tick entry_tick(const Value& entry) {
  const Value* v = plv_json::find(entry, "tickValue");
  // A missing and a null value both become the null tick. Text is parsed, numbers are taken as
  // they are, and other kinds are parsed from their JavaScript text.
  if (!v || v->is_null()) return state::Tick{state::Tick::Null{}};
  if (v->is_string()) return state::Tick::parse(v->get_ref<const std::string&>());
  if (v->is_number()) return state::Tick{v->get<double>()};
  return state::Tick::parse(settings::js_string(*v));
}

// A "tickValue" that is present is used even when it is null; the index is tried only when the
// member is absent.
std::string tick_or_index_key(const Value& entry) {
  if (const Value* tv = plv_json::find(entry, "tickValue")) return settings::js_string(*tv);
  if (const Value* ti = plv_json::find(entry, "tickIndex")) return settings::js_string(*ti);
  return "undefined";
}

}  // namespace

// Needs a side whose axis exists in the document; otherwise the menu is empty.
Items axis_label(const Context& c) {
  const auto side_attr = c.target.attr("data-axis-position");
  if (!side_attr || side_attr->empty()) return {};
  const std::string side(*side_attr);
  const Value* axis = c.at("axes." + side);
  if (!truthy(axis)) return {};
  const std::string_view type = c.chart_type();
  const state::Tick tick = state::Tick::parse(c.target.attr("data-value-original"));
  const std::string tick_key = tick.key();
  const bool horizontal_side = side == "left" || side == "right";
  const std::string word = horizontal_side ? "Horizontal" : "Vertical";
  Items out;
  // Mekko charts get no gridline section, nor do bottom and top axes of the listed bar types, nor
  // an axis without gridline settings. A left axis of a stacked bar chart still gets one.
  const bool skip_gridlines =
      type == "mekko" ||
      (!horizontal_side && one_of(type, {"barMekko", "waterfall", "stackedBar", "clusteredBar", "stackedBar100"})) ||
      !truthy(plv_json::find(*axis, "gridlines"));
  if (!skip_gridlines) {
    out.push_back(MenuItem::heading("Gridline"));
    std::vector<const Value*> lines;
    for (const Value* e : selected(c, {"axisLabel", "gridLine"}, {}))
      if (is_text(plv_json::find(*e, "position"), side)) lines.push_back(e);
    // Selected labels and selected gridlines both count, but only those on the clicked side. A
    // single one leaves the decision to the clicked label's own tick.
    if (lines.size() < 2) {
      out.push_back(gridline_on(*axis, tick_key) ? item("Hide gridline", "hide" + word + "Gridlines")
                                                 : item("Show gridline", "show" + word + "Gridlines"));
    } else {
      std::size_t on = 0;
      for (const Value* e : lines) on += gridline_on(*axis, tick_or_index_key(*e)) ? 1 : 0;
      out.push_back(majority_shown(on, lines.size()) ? item("Hide gridlines", "hide" + word + "Gridlines")
                                                     : item("Show gridlines", "show" + word + "Gridlines"));
    }
  }
  const auto index_attr = c.target.attr("data-label-index");
  // Without a label index there is nothing to show or hide, so the menu ends with whatever the
  // gridline section added, possibly nothing. An index of -1 ends it in the same way.
  if (!index_attr) return out;
  const std::string index_key = state::parse_int_key(*index_attr);
  if (index_key == "-1") return out;
  // The separator is needed only when a gridline section precedes it; otherwise the menu would
  // open with one.
  if (!out.empty()) out.push_back(MenuItem::separator());
  out.push_back(MenuItem::heading("Actions"));
  const auto scale = c.facts.category_scale ? std::optional<std::string_view>(*c.facts.category_scale) : std::nullopt;
  // Counts labels alone. The gridline section's list also holds selected gridlines, so the two
  // sections can judge different numbers of elements.
  std::vector<const Value*> labels;
  for (const Value* e : selected(c, {"axisLabel"}, {}))
    if (is_text(plv_json::find(*e, "position"), side)) labels.push_back(e);
  if (labels.size() < 2) {
    out.push_back(state::should_show_axis_label(c.document, side, index_key, tick, scale)
                      ? item("Remove label", "hideAxisLabel")
                      : item("Show label", "showAxisLabel"));
  } else {
    std::size_t shown = 0;
    for (const Value* e : labels) {
      const Value* ti = plv_json::find(*e, "tickIndex");
      // An entry without an index is still judged, under the key "undefined", and still counts
      // towards the total for the majority.
      const std::string k = ti ? settings::js_string(*ti) : std::string("undefined");
      shown += state::should_show_axis_label(c.document, side, k, entry_tick(*e), scale) ? 1 : 0;
    }
    out.push_back(majority_shown(shown, labels.size()) ? item("Hide labels", "hideAxisLabel")
                                                       : item("Show labels", "showAxisLabel"));
  }
  return out;
}

// Up to two entries with separate conditions: the title toggle needs a key on screen, the key
// toggle needs points with sizes. With neither the menu is empty.
Items size_key(const Context& c) {
  Items out;
  if (c.facts.size_key_visible) {
    // Only an explicit false hides the title, so a document without this setting offers "Hide key
    // title".
    const bool title_shown = !exactly_false(c.at("sizeKey.titleVisible"));
    out.push_back(title_shown ? item("Hide key title", "hideSizeKey") : item("Show key title", "showSizeKey"));
  }
  // Does not depend on the key being on screen, so a hidden key can be brought back from this
  // menu.
  if (c.facts.sized_points)
    out.push_back(truthy(c.at("sizeKey.visible")) ? item("Hide size key", "hideSizeKey")
                                                  : item("Show size key", "showSizeKey"));
  return out;
}

}  // namespace plv_pptx_ui_model::menus::builders
