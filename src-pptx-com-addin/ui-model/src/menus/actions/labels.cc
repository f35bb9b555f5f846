/*
 * Builds the commands that show or hide individual labels, for one clicked element or for a
 * multiple selection, along with the toggle for text elements. Labels of line and area series live
 * in one overrides map, keyed by series and then by column, which is copied, edited and written
 * back whole. Labels of bar-like charts are addressed by a separate property path per cell. A
 * combo chart uses both schemes, so each of its series is first checked for being a line. For
 * labels the verb in the action name decides the new state, while the text toggle looks at the
 * present one.
 */
#include <string>

#include "menus/actions/common.h"
#include "plv_pptx_ui_model/menus/actions.h"
#include "plv_pptx_ui_model/menus/state.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::actions {

using commands::Command;
using plv_json::Value;

// Edits the map in place. A shown label is stored as the absence of "visible", not as true, and
// levels left empty are removed. Showing series 2, column 5 in {"2":{"5":{"visible":false}}}
// therefore leaves {}. Other settings of the point and its neighbours survive, because copies of
// the old objects are edited; a value that is not an object is replaced.
void label_visibility(Value& overrides, std::string_view s, std::string_view p, bool visible) {
  if (!overrides.is_object()) overrides = Value::object();
  const Value* old_series = plv_json::find(overrides, s);
  Value series = old_series && old_series->is_object() ? *old_series : Value::object();
  const Value* old_point = plv_json::find(series, p);
  Value point = old_point && old_point->is_object() ? *old_point : Value::object();
  if (visible)
    point.erase("visible");
  else
    point["visible"] = false;
  if (point.empty())
    series.erase(p);
  else
    series[p] = std::move(point);
  if (series.empty())
    overrides.erase(s);
  else
    overrides[s] = std::move(series);
}

// A single boolean applies to every series. In an array, a series past the end takes the first
// entry: with [true, false], series 1 gives false and series 5 gives true.
bool line_series_labels(const Value& document, std::uint64_t s) {
  const Value* v = document.is_object() ? plv_json::find_path(document, {"annotations", "dataLabels", "visible"})
                                        : nullptr;
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_array()) {
    // Must precede the lookup below, which falls back to entry 0.
    if (v->empty()) return false;
    return truthy(s < v->size() ? (*v)[s] : (*v)[0]);
  }
  return false;
}

// The nesting order depends on the chart type. Column 3 of series 1 is
// "mekko.overrides.3.1.dataLabel.visible" in a mekko chart but
// "bar.series.1.overrides.3.dataLabel.visible" in a stacked bar chart. Types without such cell
// paths give no result.
std::optional<std::string> cell_label_path(std::string_view type, std::string_view column,
                                           std::string_view series) {
  if (type == "mekko" || type == "barMekko" || type == "waterfall")
    return cat(type, ".overrides.", column, ".", series, ".dataLabel.visible");
  if (type == "combo" || type == "stackedBar" || type == "clusteredBar" || type == "stackedBar100")
    return cat("bar.series.", series, ".overrides.", column, ".dataLabel.visible");
  return std::nullopt;
}

namespace {

std::size_t count_type(const std::vector<Value>& selection, std::string_view type) {
  std::size_t n = 0;
  for (const Value& e : selection) {
    const Value* t = e.is_object() ? plv_json::find(e, "type") : nullptr;
    if (t && t->is_string() && t->get_ref<const std::string&>() == type) ++n;
  }
  return n;
}

// Treats a JSON null like a missing key, while an index of 0 still counts as present. The entry
// must already be known to be an object.
const Value* present(const Value& entry, std::string_view key) {
  const Value* v = plv_json::find(entry, key);
  return v && !v->is_null() ? v : nullptr;
}

}  // namespace

std::size_t selected_data_labels(const std::vector<Value>& selection) {
  return count_type(selection, "dataLabel");
}
std::size_t selected_line_points(const std::vector<Value>& selection) {
  return count_type(selection, "linePoint");
}

OptCommand data_label(const Context& context, std::string_view action) {
  const std::string_view type = context.chart_type();
  const auto series_attr = element_attr(context, "data-series-index");
  // Has to come before the parsing below, since "total" is not a number and would end in no
  // command.
  if (type == "waterfall" && series_attr == "total") return waterfall_bar(context, action);
  const auto series = state::parse_int(series_attr);
  if (!series) return std::nullopt;
  if (type == "pie") {
    // A pie has one flag per slice, addressed by the series index inside the general array.
    return Command::change_property(cat("annotations.dataLabels.visible.", std::to_string(*series)),
                                    action == "showDataLabel");
  }
  const bool bar_kind = type == "mekko" || type == "barMekko" || type == "waterfall" ||
                        type == "stackedBar" || type == "clusteredBar" || type == "stackedBar100";
  if (bar_kind) return bar(context, action);
  // The range check protects the narrowing cast: 4294967296 would otherwise wrap to 0 and be
  // looked up as the first series. Series that are not lines are handled as bars.
  if (type == "combo" && !(*series >= 0 && *series <= 0xffffffffLL &&
                           combo_line(context.facts, static_cast<std::uint32_t>(*series))))
    return bar(context, action);
  if (type != "combo" && type != "line" && type != "stackedArea" && type != "stackedArea100")
    return std::nullopt;
  const auto column = state::parse_int(element_attr(context, "data-column-index"));
  if (!column) return std::nullopt;
  const std::string kind = type == "line" || type == "combo" ? "line" : "area";
  const std::string path = kind + ".dataLabels.overrides";
  const Value* old = context.at(path);
  Value map = old && old->is_object() ? *old : Value::object();
  // Any action other than "hideDataLabel" shows the label here.
  label_visibility(map, std::to_string(*series), std::to_string(*column), action != "hideDataLabel");
  return Command::change_property(path, std::move(map));
}

// Applies one state to all selected data labels. Entries lacking a series or column index are
// skipped, and if none remain there is no command.
OptCommand data_labels_multi(const Context& context, std::string_view action) {
  const bool visible = action == "showDataLabel";
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const Value& e : context.selection) {
    if (!e.is_object()) continue;
    const Value* t = plv_json::find(e, "type");
    if (!t || !t->is_string() || t->get_ref<const std::string&>() != "dataLabel") continue;
    const Value* s = present(e, "seriesIndex");
    const Value* c = present(e, "columnIndex");
    if (s && c) pairs.emplace_back(settings::js_string(*s), settings::js_string(*c));
  }
  if (pairs.empty()) return std::nullopt;
  const std::string_view type = context.chart_type();
  const bool line_kind = type == "line" || type == "stackedArea" || type == "stackedArea100";
  const std::string kind = type == "line" || type == "combo"                 ? "line"
                           : type == "stackedArea" || type == "stackedArea100" ? "area"
                                                                               : "";
  // For other chart types the prefix is empty, but the path only reaches a command when `changed`
  // is set, which needs a line, area or combo chart.
  const std::string path = kind + ".dataLabels.overrides";
  const Value* old = context.at(path);
  Value map = old && old->is_object() ? *old : Value::object();
  bool changed = false;
  std::vector<Command> list;
  for (const auto& [s, c] : pairs) {
    bool as_line = line_kind;
    if (type == "combo") {
      const auto n = path::parse_index(s);
      as_line = n && *n <= 0xffffffffULL && combo_line(context.facts, static_cast<std::uint32_t>(*n));
    }
    if (as_line) {
      label_visibility(map, s, c, visible);
      changed = true;
      continue;
    }
    const auto cell = cell_label_path(type, c, s);
    // A chart type without cell paths, such as scatter, gives up on the whole selection instead of
    // changing part of it.
    if (!cell) return std::nullopt;
    list.push_back(Command::change_property(*cell, visible));
  }
  // All line and area points share one command. As it replaces the whole map, separate commands
  // built from the same old map would overwrite each other.
  if (changed) list.insert(list.begin(), Command::change_property(path, std::move(map)));
  return one_or_composite(std::move(list));
}

OptCommand line_points_multi(const Context& context, std::string_view action) {
  const std::string kind =
      context.chart_type().find("Area") != std::string_view::npos ? "area" : "line";
  const std::string path = kind + ".dataLabels.overrides";
  const Value* old = context.at(path);
  Value map = old && old->is_object() ? *old : Value::object();
  bool taken = false;
  for (const Value& e : context.selection) {
    if (!e.is_object()) continue;
    const Value* t = plv_json::find(e, "type");
    if (!t || !t->is_string() || t->get_ref<const std::string&>() != "linePoint") continue;
    const auto s = index_number(plv_json::find(e, "seriesIndex"));
    const Value* c = present(e, "columnIndex");
    if (!s || !c) continue;
    // The present label state of the series is passed along with the wanted state of the point.
    // This needs the series index as a number, while the column is used just as a key.
    point_visibility(map, std::to_string(*s), settings::js_string(*c), action == "showDataLabel",
                     line_series_labels(context.document, *s));
    taken = true;
  }
  if (!taken) return std::nullopt;
  return Command::change_property(path, std::move(map));
}

// Direct labels and the legend are kept opposite: showing one hides the other within the same
// composite.
commands::Command direct_labels_visible(bool visible) {
  return Command::composite({Command::set_property("directLabels.visible", visible),
                             Command::set_property("legend.visible", !visible)});
}

// Hiding changes the flag alone, so the text is still there when the element is shown again. An
// element absent from the document gives no command.
OptCommand text_toggle(const Value& document, std::string_view element, std::string_view default_text) {
  const Value* obj = value_at(document, element);
  if (!obj) return std::nullopt;
  const std::string e(element);
  const Value* visible = obj->is_object() ? plv_json::find(*obj, "visible") : nullptr;
  if (truthy(visible)) return Command::change_property(e + ".visible", false);
  const Value* text = obj->is_object() ? plv_json::find(*obj, "text") : nullptr;
  std::vector<Command> list;
  // Text that is missing, not a string or only whitespace is filled with the default before the
  // element is shown, so "  " in a title becomes "Enter title text". Any other text is kept.
  if (!text || !text->is_string() || settings::js_trim(text->get_ref<const std::string&>()).empty())
    list.push_back(Command::set_property(e + ".text", std::string(default_text)));
  list.push_back(Command::change_property(e + ".visible", true));
  return one_or_composite(std::move(list));
}

}  // namespace plv_pptx_ui_model::menus::actions
