/*
 * Turns a menu click into the command that carries it out. command_for works from a matched route
 * and an action name: it first offers the click to multi_selection, and if that returns none, a
 * switch passes it to the function for the route. label_command works from the entry's visible
 * text instead and covers entries such as direct labels and the pie's centre text. The functions
 * read the document, the clicked target and the selection from a constant context and change
 * nothing themselves; an empty result means that there is no command for the click.
 */
#include <algorithm>
#include <string>

#include "menus/actions/common.h"
#include "menus/actions/routes.h"
#include "plv_pptx_ui_model/menus/actions.h"
#include "plv_pptx_ui_model/menus/builders.h"
#include "plv_pptx_ui_model/menus/chart_writes.h"
#include "plv_pptx_ui_model/menus/state.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::actions {

using commands::Command;
using plv_json::Value;
using routing::MenuRoute;

namespace {

bool is_legend_toggle(std::string_view a) { return a == "showLegend" || a == "hideLegend"; }
bool is_data_label(std::string_view a) { return a == "showDataLabel" || a == "hideDataLabel"; }
bool is_line_points(std::string_view a) { return a == "showLinePoints" || a == "hideLinePoints"; }
// Used where several elements have to end in the same state. The handlers for a single element
// mostly flip the current value instead and ignore this part of the name.
bool show_flag(std::string_view a) { return a.substr(0, 4) == "show"; }

// The view points into the JSON value and is valid only as long as that value lives unchanged.
// Anything but a string gives empty text, which matches none of the element kinds compared
// against.
std::string_view text_of(const Value* v) {
  return v && v->is_string() ? std::string_view(v->get_ref<const std::string&>()) : std::string_view();
}

// Names the selection types that stand for a series in the given chart, used when the click was on
// the legend and so does not tell the kind itself. Types not listed, combo among them, count as
// bars.
std::vector<std::string> kinds_by_chart(std::string_view type) {
  if (type == "pie" || type == "donut") return {"pie"};
  if (type == "line") return {"line"};
  if (type == "bubble" || type == "scatter") return {"scatter", "bubble"};
  if (type == "stackedArea" || type == "stackedArea100") return {"area"};
  return {"bar"};
}

// "annotations.dataLabels.visible" with entry s switched, the list made from
// `fill` copies when the document holds no list; none past the index bound.
std::optional<Value> padded_labels(const Context& context, Value list, const std::vector<std::uint64_t>& series,
                                   bool show) {
  // One series past the bound refuses the whole change, not just its own entry. Gaps are filled
  // with false: showing series 3 in a list of one entry [true] gives [true, false, false, true].
  for (std::uint64_t s : series) {
    if (!within_bound(context.document, s)) return std::nullopt;
    while (list.size() <= s) list.push_back(false);
    list[s] = show;
  }
  return list;
}

// The setting may be one value for the whole chart. Before a single series can differ, it has to
// be spread over a list, one entry for each row of seriesData, or ten when there are no rows to
// count.
Value label_list_or_fill(const Context& context, bool fill) {
  const Value* v = context.at("annotations.dataLabels.visible");
  if (v && v->is_array()) return *v;
  const Value* rows = context.at("seriesData");
  const std::size_t n = rows && rows->is_array() ? rows->size() : 10;
  Value list = Value::array();
  for (std::size_t i = 0; i < n; ++i) list.push_back(fill);
  return list;
}

// Answers for clicks made while at least two fitting elements are selected. None does not mean
// that the action failed: command_for then goes on to the handler for the single element.
OptCommand multi_selection(const Context& context, MenuRoute route, std::string_view action) {
  const std::string_view type = context.chart_type();
  const bool legend_toggle = is_legend_toggle(action);
  std::vector<std::string> kinds;
  bool bar_columns = false;
  switch (route) {
    case MenuRoute::Line: kinds = {"line"}; break;
    case MenuRoute::Area: kinds = {"area"}; break;
    case MenuRoute::Pie: kinds = {"pie"}; break;
    case MenuRoute::Scatter:
      // Other actions on scatter points are left to the single-element route, whatever is
      // selected.
      if (!legend_toggle) return std::nullopt;
      kinds = {"scatter", "bubble"};
      break;
    case MenuRoute::LegendRect:
      if (!legend_toggle) return std::nullopt;
      kinds = kinds_by_chart(type);
      break;
    case MenuRoute::Bar:
      // The bar route has three cases. A click inside the legend counts series of the chart's own
      // kinds, a legend toggle on a bar counts bar series, and everything else addresses single
      // bars by column.
      if (context.target.classed("contextMenu-legend-series-color") || context.target.in_legend) {
        if (!legend_toggle) return std::nullopt;
        kinds = kinds_by_chart(type);
      } else if (legend_toggle) {
        kinds = {"bar"};
      } else {
        bar_columns = true;
      }
      break;
    default: return std::nullopt;
  }
  if (bar_columns) {
    std::vector<const Value*> members;
    for (const Value& e : context.selection)
      if (text_of(member(e, "type")) == "bar" && member(e, "columnIndex")) members.push_back(&e);
    // With fewer than two bars this is no multi-selection, and the ordinary bar route takes the
    // click.
    if (members.size() < 2) return std::nullopt;
    std::vector<std::string> paths;
    for (const Value* e : members) {
      const Value* c = member(*e, "columnIndex");
      const Value* s = member(*e, "seriesIndex");
      const std::string column = c ? settings::js_string(*c) : "undefined";
      const std::string series = s ? settings::js_string(*s) : "undefined";
      std::string path;
      if (action == "showTotalLabel" || action == "hideTotalLabel") {
        // Clustered charts keep a total for each series in a column, others one for each column.
        // Column 2, series 1 gives "annotations.totals.overrides.2.1.visible" when clustered and
        // "annotations.totals.overrides.2.visible" otherwise.
        path = clustered(context.document) ? cat("annotations.totals.overrides.", column, ".", series, ".visible")
                                           : cat("annotations.totals.overrides.", column, ".visible");
      } else if (is_data_label(action)) {
        auto p = cell_label_path(type, column, series);
        // A single bar without a label path makes the whole selection fall through, so no partial
        // change is made.
        if (!p) return std::nullopt;
        path = std::move(*p);
      } else {
        return std::nullopt;
      }
      // Stacked bars in one column lead to the same total. Selecting series 0 and 1 of column 2
      // yields that path twice, and it is written once.
      if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(std::move(path));
    }
    std::vector<Command> list;
    for (const std::string& p : paths) list.push_back(Command::change_property(p, show_flag(action)));
    return Command::composite(std::move(list));
  }
  std::vector<const Value*> members;
  for (const Value& e : context.selection) {
    const std::string_view t = text_of(member(e, "type"));
    // The bare presence of seriesIndex is enough to be counted here; whether it is a usable index
    // is tested further down.
    if (std::find(kinds.begin(), kinds.end(), t) != kinds.end() && member(e, "seriesIndex")) members.push_back(&e);
  }
  // Counted before duplicates are removed, so two selected elements of one series still take this
  // path, with a single entry in the series list.
  if (members.size() < 2) return std::nullopt;
  std::vector<std::uint64_t> series;
  for (const Value* e : members) {
    const auto s = index_number(member(*e, "seriesIndex"));
    // Values that are no non-negative whole number are dropped, and each series is kept once, in
    // the order of selection.
    if (s && std::find(series.begin(), series.end(), *s) == series.end()) series.push_back(*s);
  }
  if (is_line_points(action) && (route == MenuRoute::Line || route == MenuRoute::Area)) {
    // The chart element, not the chart type, picks the settings branch: lines and areas keep their
    // overrides apart.
    const std::string kind = kinds == std::vector<std::string>{"area"} ? "area" : "line";
    std::vector<Command> list;
    for (std::uint64_t s : series)
      list.push_back(Command::change_property(cat(kind, ".overrides.", std::to_string(s), ".drawPoints"),
                                              show_flag(action)));
    return Command::composite(std::move(list));
  }
  if (is_data_label(action) && (route == MenuRoute::Line || route == MenuRoute::Area || route == MenuRoute::Pie)) {
    const Value* v = context.at("annotations.dataLabels.visible");
    // A single value that was on has to stay on for the series not selected. For a line chart with
    // three rows and the value true, hiding series 1 gives [true, false, true]. A pie starts from
    // false whatever the old value. An existing list is used as it is, and the fill plays no part.
    const bool fill = route == MenuRoute::Pie ? false : truthy(v);
    auto list = padded_labels(context, label_list_or_fill(context, fill), series, show_flag(action));
    if (!list) return std::nullopt;
    return Command::change_property("annotations.dataLabels.visible", std::move(*list));
  }
  if (legend_toggle) {
    const bool scatter = std::find(kinds.begin(), kinds.end(), "scatter") != kinds.end();
    // Scatter and bubble legends list groups and not series, so the number of entries has to be
    // taken from the groups.
    const std::uint64_t count = scatter ? scatter_groups(context.document) : series_count(context.document);
    return chart_writes::legend_items(context.document, series, show_flag(action), count);
  }
  return std::nullopt;
}

// Entry s of the data-label list switched from its current value.
OptCommand toggled_label(const Context& context, std::uint64_t s, Value list) {
  // The bound is checked before padding, as the index comes from the clicked element and decides
  // how long the list grows. An entry past the end counts as off, so the click turns it on.
  if (!within_bound(context.document, s)) return std::nullopt;
  while (list.size() <= s) list.push_back(false);
  list[s] = !truthy(list[s]);
  return Command::change_property("annotations.dataLabels.visible", std::move(list));
}

// Handles clicks on one legend entry, identified by the index found on its ancestors: either the
// word "total" or a series number. Anything else gives no command.
OptCommand legend_entry(const Context& context, std::string_view action) {
  const auto& index = context.target.ancestors.legend_index;
  if (!index) return std::nullopt;
  const Value& doc = context.document;
  if (*index == "total") {
    if (!is_legend_toggle(action)) return std::nullopt;
    // The hidden state is passed as the new visibility: an entry that is hidden now gets shown,
    // and the other way round.
    return chart_writes::legend_total(doc, hidden_at(context, "legend.itemVisibility.total"), series_count(doc));
  }
  const auto s = path::parse_index(*index);
  if (!s) return std::nullopt;
  const std::string_view type = context.chart_type();
  // The colour mark of a line or area series doubles as a handle for the series itself, so marker,
  // level arrow and data label actions go to the line handler. Only legend toggles continue below.
  if ((type == "line" || type == "stackedArea" || type == "stackedArea100") &&
      context.target.classed("contextMenu-legend-series-color")) {
    if (is_line_points(action) || action == "showLevelArrow" || is_data_label(action)) return line(context, action);
    if (!is_legend_toggle(action)) return std::nullopt;
  }
  if (is_legend_toggle(action)) {
    const std::uint64_t count = type == "scatter" ? scatter_groups(doc) : series_count(doc);
    return chart_writes::legend_items(doc, {*s}, hidden_at(context, cat("legend.itemVisibility.", std::to_string(*s))),
                                      count);
  }
  if (is_data_label(action)) {
    // For data labels, legend entries of the bar-like charts are served here. Line and area
    // entries without the colour class get no command.
    if (type != "mekko" && type != "barMekko" && type != "waterfall" && type != "stackedBar" &&
        type != "clusteredBar" && type != "stackedBar100")
      return std::nullopt;
    const Value* v = context.at("annotations.dataLabels.visible");
    // When the list already covers the series, one entry is written and the rest of the list is
    // left alone. The longer way below is for a single value or a list that is too short.
    if (v && v->is_array() && v->size() > *s)
      return Command::change_property(cat("annotations.dataLabels.visible.", std::to_string(*s)), !truthy((*v)[*s]));
    if (!within_bound(doc, *s)) return std::nullopt;
    // The new list covers every series and at least the clicked one: with three series and index 4
    // it gets five entries.
    const std::uint64_t n = std::max(series_count(doc), *s + 1);
    Value list = Value::array();
    if (v && v->is_array()) {
      list = *v;
    } else {
      // Only a real true spreads to all series; a missing or other value starts them off hidden.
      const bool fill = v && v->is_boolean() && v->get<bool>();
      for (std::uint64_t i = 0; i < n; ++i) list.push_back(fill);
    }
    while (list.size() < n) list.push_back(false);
    return toggled_label(context, *s, std::move(list));
  }
  return std::nullopt;
}

OptCommand line_point(const Context& context, std::string_view action) {
  // Data labels follow the selection when several points are selected. Marker actions do not, and
  // apply to the clicked point alone.
  if (is_data_label(action) && selected_line_points(context.selection) > 1) return line_points_multi(context, action);
  const std::string_view type = context.chart_type();
  if (type != "line" && type != "combo" && type != "stackedArea" && type != "stackedArea100") return std::nullopt;
  const auto s = attr_index(context.target.attr("data-series-index"));
  const auto c = attr_index(context.target.attr("data-column-index"));
  // Both indexes are needed, as a point is addressed by series and column. Unlike scatter and pie,
  // a missing series attribute is not taken as 0.
  if (!s || !c) return std::nullopt;
  if (is_line_points(action)) return marker(context.document, context.facts, *s, *c);
  if (is_data_label(action)) {
    // Both area types contain "Area"; line and combo charts keep their point labels under "line".
    const std::string kind = type.find("Area") != std::string_view::npos ? "area" : "line";
    const std::string path = kind + ".dataLabels.overrides";
    const Value* old = context.at(path);
    Value map = old && old->is_object() ? *old : Value::object();
    const std::string ss = std::to_string(*s), cs = std::to_string(*c);
    // The effective state is looked up, so a point without an override of its own still flips from
    // what is shown. The map is a copy that is edited and then written back whole.
    const bool shown = state::should_show_line_point_data_label(context.document, ss, cs);
    point_visibility(map, ss, cs, !shown, line_series_labels(context.document, *s));
    return Command::change_property(path, std::move(map));
  }
  return std::nullopt;
}

OptCommand data_label_route(const Context& context, std::string_view action) {
  const bool several = selected_data_labels(context.selection) > 1;
  if (is_data_label(action)) return several ? data_labels_multi(context, action) : data_label(context, action);
  // With several labels selected, marker actions give no command, while data label actions go to
  // the handler for many.
  if (is_line_points(action) && !several) {
    const auto s = attr_index(element_attr(context, "data-series-index"));
    const auto c = attr_index(element_attr(context, "data-column-index"));
    if (!s || !c) return std::nullopt;
    return marker(context.document, context.facts, *s, *c);
  }
  return std::nullopt;
}

OptCommand series_label(const Context& context, std::string_view action) {
  if (action != "showAxisLabel" && action != "hideAxisLabel") return std::nullopt;
  const auto key = context.target.attr("data-series-index");
  if (!key) return std::nullopt;
  const Value* old = context.at("seriesLabels.overrides");
  Value map = old && old->is_object() ? *old : Value::object();
  const Value* entry = plv_json::find(map, *key);
  const Value* visible = entry ? member(*entry, "visible") : nullptr;
  // A series label counts as hidden only with an explicit false; no entry, or one without a
  // boolean, means shown. The first click on an untouched label stores false, the next one true.
  const bool hidden = visible && visible->is_boolean() && !visible->get<bool>();
  // Starts from the existing entry so that its other settings survive the change of "visible".
  Value fresh = entry && entry->is_object() ? *entry : Value::object();
  fresh["visible"] = hidden;
  map[*key] = std::move(fresh);
  return Command::change_property("seriesLabels.overrides", std::move(map));
}

// Deletes the annotation under the click. Each route accepts only its own hide or remove actions,
// and a mismatch or a missing id ends in no command.
OptCommand removal(const Context& context, MenuRoute route, std::string_view action) {
  const Target& t = context.target;
  auto remove = [&](std::optional<std::string> id) -> OptCommand {
    if (!id) return std::nullopt;
    return Command::remove(context.document, {*id});
  };
  switch (route) {
    case MenuRoute::Arrow:
      if (action != "hideCAGRArrow" && action != "hideLevelArrow" && action != "hideDifferenceArrow") break;
      // Arrow ids are used as they stand, while shaded regions and level lines get a prefix to
      // form the id that the remove command is given.
      if (auto id = t.attr("arrow-line-id")) return remove(std::string(*id));
      break;
    case MenuRoute::ShadedRegion:
      if (action != "hideLevelLine") break;
      if (auto id = t.attr("data-shaded-region-id")) return remove(cat("shaded-region-", *id));
      break;
    case MenuRoute::LevelLine:
      if (action != "hideLevelLine") break;
      if (auto id = t.attr("data-level-line-id")) return remove(cat("level-line-", *id));
      break;
    case MenuRoute::Multiline:
      if (action != "hideMultiline") break;
      // The id comes from the element's ancestors and not from an attribute of the target itself.
      return remove(t.ancestors.multiline_id);
    case MenuRoute::Break: {
      if (action != "removeAxisBreak") break;
      const auto id = t.attr("data-break-id");
      if (!id || id->empty()) break;
      // The clicked break does not say which axis it is on, so the axis holding the "primaryRange"
      // role is searched.
      const auto side = builders::position_by_role(context.document, "primaryRange");
      if (!side) break;
      const std::string path = cat("axes.", *side, ".breaks");
      const Value* breaks = context.at(path);
      if (!breaks || !breaks->is_array()) break;
      Value kept = Value::array();
      for (const Value& b : *breaks)
        if (text_of(member(b, "id")) != *id || !member(b, "id") || !member(b, "id")->is_string()) kept.push_back(b);
      // Nothing is written unless a break was really taken out, so an id that no longer exists
      // leaves the document untouched.
      if (kept.size() < breaks->size()) return Command::change_property(path, std::move(kept));
      break;
    }
    default: break;
  }
  return std::nullopt;
}

// Scatter and pie series: 0 without the attribute, none when it does not
// parse.
std::optional<std::uint64_t> series_or_zero(const Context& context) {
  const auto a = context.target.attr("data-series-index");
  if (!a) return 0;
  return path::parse_index(*a);
}

OptCommand scatter_or_pie(const Context& context, bool pie, std::string_view action) {
  const auto s = series_or_zero(context);
  // Without the attribute the series is 0, so none here means that an attribute was present but
  // did not parse.
  if (!s) return std::nullopt;
  const Value& doc = context.document;
  if (is_legend_toggle(action)) {
    return chart_writes::legend_items(doc, {*s}, hidden_at(context, cat("legend.itemVisibility.", std::to_string(*s))),
                                      pie ? series_count(doc) : scatter_groups(doc));
  }
  if (is_data_label(action)) {
    const Value* v = context.at("annotations.dataLabels.visible");
    if (v && v->is_array() && v->size() > *s)
      return Command::change_property(cat("annotations.dataLabels.visible.", std::to_string(*s)), !truthy((*v)[*s]));
    // A pie gets a list even if the document held a single value, starting with every label off,
    // so only the clicked slice's label is on afterwards. An existing list that is too short is
    // padded instead.
    if (pie) return toggled_label(context, *s, label_list_or_fill(context, false));
    if (v && v->is_array()) {
      // The list ends before this series, which counts as its label being off, so the click can
      // only mean on.
      auto list = padded_labels(context, *v, {*s}, true);
      if (!list) return std::nullopt;
      return Command::change_property("annotations.dataLabels.visible", std::move(*list));
    }
    // Without a list, a scatter chart flips the one value for the whole chart rather than
    // splitting it by series.
    return Command::change_property("annotations.dataLabels.visible", !truthy(v));
  }
  if (pie) return std::nullopt;
  // Any other action on a scatter chart is tried as a size key action.
  return size_key_visibility(doc, action);
}

}  // namespace

OptCommand command_for(const Context& context, const MenuRoute& route, std::string_view action) {
  // Has to come before the switch, whose handlers mostly look at the clicked element and would
  // leave the rest of the selection unchanged.
  if (auto multi = multi_selection(context, route, action)) return multi;
  switch (route) {
    case MenuRoute::LegendRect:
    case MenuRoute::LegendText:
      // Limits the legend entry routes to the actions that legend_entry knows.
      if (is_legend_toggle(action) || is_data_label(action) || is_line_points(action) || action == "showLevelArrow")
        return legend_entry(context, action);
      return std::nullopt;
    case MenuRoute::Legend:
      // Replacing the whole map with an empty one drops every single-entry setting at once, the
      // one for "total" included.
      if (action == "showAll") return Command::change_property("legend.itemVisibility", Value::object());
      if (action == "showSizeKey" || action == "hideSizeKey") return size_key_visibility(context.document, action);
      if (is_legend_toggle(action)) return general(context, action);
      return std::nullopt;
    case MenuRoute::SizeKey: return size_key_visibility(context.document, action);
    case MenuRoute::General: return general(context, action);
    case MenuRoute::Bar: return bar(context, action);
    case MenuRoute::Line:
    case MenuRoute::Area: return line(context, action);
    case MenuRoute::LinePoint: return line_point(context, action);
    case MenuRoute::AxisLabel: return axis_label_route(context, action);
    case MenuRoute::Axes: return axes_route(context, action);
    case MenuRoute::AxisTitle:
    // These two have no actions of their own here; a click on them can still get a command through
    // multi_selection's caller only if that step answers first.
    case MenuRoute::PieCenterLabel: return std::nullopt;
    case MenuRoute::DataLabel: return data_label_route(context, action);
    case MenuRoute::SeriesLabel: return series_label(context, action);
    case MenuRoute::TotalLabel: return total_label_route(context, action);
    case MenuRoute::Scatter: return scatter_or_pie(context, false, action);
    case MenuRoute::Pie: return scatter_or_pie(context, true, action);
    case MenuRoute::Gridline: return gridline_route(context, action);
    case MenuRoute::Arrow:
    case MenuRoute::ShadedRegion:
    case MenuRoute::LevelLine:
    case MenuRoute::Break:
    case MenuRoute::Multiline: return removal(context, route, action);
  }
  return std::nullopt;
}

// Matches the entry's exact text, so a changed wording in the menu has to be changed here too. The
// order matters: the direct label cases come first because they depend on the chart's present
// state.
OptCommand label_command(const Context& context, std::string_view label) {
  const Value* direct = context.at("directLabels.visible");
  const bool supports = builders::supports_direct_labels(context.document);
  // The flag alone is not enough. If the chart type cannot draw direct labels, a stored true
  // counts as off, and "Show legend" is not taken here.
  const bool on = direct && direct->is_boolean() && direct->get<bool>() && supports;
  if (label == "Show legend" && on) return direct_labels_visible(false);
  if (label == "Reset series label positions" && on) {
    const Value* o = context.at("directLabels.overrides");
    if (!o || !o->is_object()) return std::nullopt;
    Value kept = Value::object();
    for (const auto& [key, v] : o->items()) {
      if (!v.is_object()) continue;
      Value copy = v;
      // Only the manual position is removed; entries with other settings stay. {"0":
      // {manualPlacement: p}, "1": {manualPlacement: q, color: "red"}} becomes {"1": {color:
      // "red"}}.
      copy.erase("manualPlacement");
      if (!copy.empty()) kept[key] = std::move(copy);
    }
    return Command::change_property("directLabels.overrides", std::move(kept));
  }
  // Only charts that can draw direct labels switch them on; elsewhere the
  // entry goes on to its route (a pie's series labels).
  if (label == "Show series labels" && !on && supports) return direct_labels_visible(true);
  if (label == "Hide All Vertical Gridlines" || label == "Show All Vertical Gridlines" ||
      label == "Hide All Horizontal Gridlines" || label == "Show All Horizontal Gridlines") {
    // Sets all gridlines of the clicked side to the state named in the text. Without a side the
    // label matches nothing further down and ends in none.
    if (const auto side = builders::position_from_classes(context, "contextMenu-gridLine"))
      return gridlines_toggle(context.document, *side, label.substr(0, 4) == "Show");
  }
  if (context.target.classed("contextMenu-totalLabel") && (label == "Hide label" || label == "Show label")) {
    const auto column = context.target.attr("data-column-index");
    if (!column) return std::nullopt;
    const auto series = context.target.attr("data-series-index");
    // Both conditions are needed for a series-level override: a series attribute on a chart that
    // is not clustered is ignored, and the override is written for the column.
    if (series && clustered(context.document)) {
      const bool shown = state::should_show_total_label(context.document, *column, *series);
      return Command::change_property(cat("annotations.totals.overrides.", *column, ".", *series, ".visible"), !shown);
    }
    const bool shown = state::should_show_total_label(context.document, *column, std::nullopt);
    return Command::change_property(cat("annotations.totals.overrides.", *column, ".visible"), !shown);
  }
  if (label == "Hide key title" || label == "Show key title")
    return Command::change_property("sizeKey.titleVisible", label == "Show key title");
  const Value* centre = context.at("pie.centerLabel");
  // Each change to the centre label starts from this copy, so a caption or other settings already
  // there survive.
  const Value base = centre && centre->is_object() ? *centre : Value::object();
  if (label == "Add centre text" || label == "Show total in centre") {
    Value merged = base;
    merged["visible"] = true;
    merged["content"] = "total";
    Command l = Command::change_property("pie.centerLabel", std::move(merged));
    const Value* ratio = context.at("pie.innerRadiusRatio");
    // The text needs a hole to stand in. A ring that already has one keeps its size; a full pie,
    // or one without a numeric ratio, is first opened to 0.5 in the same composite.
    if (ratio && ratio->is_number() && ratio->get<double>() > 0) return l;
    return Command::composite({Command::change_property("pie.innerRadiusRatio", 0.5), std::move(l)});
  }
  if (label == "Remove centre text") {
    Value merged = base;
    // The label is hidden and not deleted, so its content and caption are still there if it is
    // added again.
    merged["visible"] = false;
    return Command::change_property("pie.centerLabel", std::move(merged));
  }
  if (label == "Add centre caption") return Command::change_property("pie.centerLabel.caption", "Total");
  if (label == "Remove centre caption") return Command::change_property("pie.centerLabel.caption", "");
  return std::nullopt;
}

}  // namespace plv_pptx_ui_model::menus::actions
