/*
 * Turns a click on a bar, line or point marker into the command that toggles a label, marker,
 * legend item or line points, or that adds an arrow. Each handler reads series and column from the
 * target's attributes or its arguments, asks the state functions what is shown now, and writes the
 * opposite. The bar handler passes waterfall charts on to their own handler, since their paths
 * differ. An action or chart type that a handler does not cover gives nullopt, and the document is
 * left untouched.
 */
#include <string>

#include "menus/actions/common.h"
#include "plv_pptx_ui_model/menus/actions.h"
#include "plv_pptx_ui_model/menus/chart_writes.h"
#include "plv_pptx_ui_model/menus/state.h"

namespace plv_pptx_ui_model::menus::actions {

using commands::Command;
using plv_json::Value;

// A combo chart counts as clustered when its bar layout says so. The answer decides whether totals
// are addressed per bar or per column.
bool clustered(const Value& document) {
  const Value* type = document.is_object() ? plv_json::find(document, "chartType") : nullptr;
  if (!type || !type->is_string()) return false;
  const std::string& t = type->get_ref<const std::string&>();
  if (t == "clusteredBar") return true;
  if (t != "combo") return false;
  const Value* layout = value_at(document, "combo.barLayout");
  return layout && layout->is_string() && layout->get_ref<const std::string&>() == "clustered";
}

bool combo_line(const SceneFacts& facts, std::uint32_t series) {
  // The scene's series types are keyed by decimal text, so series 2 is looked up as "2". A missing
  // map or entry means the series is not treated as a line.
  if (!facts.combo_series_types) return false;
  const auto it = facts.combo_series_types->find(std::to_string(series));
  return it != facts.combo_series_types->end() && it->second == "line";
}

namespace {

bool is_total_action(std::string_view action) {
  return action == "showTotalLabel" || action == "hideTotalLabel";
}
bool is_data_label_action(std::string_view action) {
  return action == "showDataLabel" || action == "hideDataLabel";
}

// A column attribute: 0 when missing, none when it does not parse.
std::optional<std::optional<std::uint64_t>> column_or_zero(std::optional<std::string_view> attr) {
  // The outer optional reports whether parsing worked, and the inner one is filled whenever the
  // outer is. That is why callers test the outer one and then dereference twice.
  if (!attr) return std::optional<std::uint64_t>(0);
  if (auto c = path::parse_index(*attr)) return std::optional<std::uint64_t>(*c);
  return std::nullopt;
}

}  // namespace

OptCommand bar(const Context& context, std::string_view action) {
  const Target& t = context.target;
  // Legend targets are refused before the arrow actions, so they cannot anchor an arrow even if
  // they carry series attributes.
  if (t.classed("contextMenu-legend-series-color") || t.in_legend) return std::nullopt;
  if (action == "showCAGRArrow" || action == "showLevelArrow" || action == "showDifferenceArrow") {
    // The clicked bar anchors the arrow; an unreadable column counts as the
    // first one.
    ArrowAnchor at;
    // The bound keeps the cast from wrapping: 4294967297 would otherwise become column 1.
    if (const auto c = attr_index(t.attr("data-column-index")); c && *c <= 0xffffffffULL)
      at.column = static_cast<std::uint32_t>(*c);
    at.series = nullptr;
    if (const auto s = t.attr("data-series-index")) {
      if (*s == "total")
        at.series = "total";
      else if (const auto n = path::parse_index(*s); n && *n <= 0xffffffffULL)
        at.series = *n;
    }
    return add_arrow(context, action, at);
  }
  const std::string_view type = context.chart_type();
  // This comes before the series index is parsed, because the waterfall handler uses that
  // attribute as text and accepts values that are not numbers.
  if (type == "waterfall") return waterfall_bar(context, action);
  const auto s = attr_index(t.attr("data-series-index"));
  if (!s) return std::nullopt;
  const auto c_or = column_or_zero(t.attr("data-column-index"));
  if (!c_or) return std::nullopt;
  const std::uint64_t c = **c_or;
  if (type != "stackedBar" && type != "stackedBar100" && type != "clusteredBar" && type != "barMekko" &&
      type != "mekko" && type != "combo")
    return std::nullopt;
  const std::string cs = std::to_string(c), ss = std::to_string(*s);
  if (is_total_action(action)) {
    // Clustered bars have a total per bar, other layouts one per column. For column 2 and series 1
    // the path is annotations.totals.overrides.2.1.visible when clustered, and
    // annotations.totals.overrides.2.visible otherwise.
    if (clustered(context.document)) {
      const bool shown = state::should_show_total_label(context.document, cs, ss);
      return Command::change_property(cat("annotations.totals.overrides.", cs, ".", ss, ".visible"), !shown);
    }
    const bool shown = state::should_show_total_label(context.document, cs, std::nullopt);
    return Command::change_property(cat("annotations.totals.overrides.", cs, ".visible"), !shown);
  }
  if (is_data_label_action(action)) {
    // The order of the indexes depends on the chart type. For column 2 and series 1, a mekko
    // writes mekko.overrides.2.1.dataLabel.visible, while a stacked bar writes
    // bar.series.1.overrides.2.dataLabel.visible.
    const bool shown = state::should_show_data_label(context.document, context.facts, cs, ss);
    const std::string path = type == "barMekko" || type == "mekko"
                                 ? cat(type, ".overrides.", cs, ".", ss, ".dataLabel.visible")
                                 : cat("bar.series.", ss, ".overrides.", cs, ".dataLabel.visible");
    return Command::change_property(path, !shown);
  }
  return std::nullopt;
}

// The series attribute goes into the path unparsed and must be present, while a missing column
// counts as column 0. Totals are addressed by column alone.
OptCommand waterfall_bar(const Context& context, std::string_view action) {
  const auto series = context.target.attr("data-series-index");
  if (!series) return std::nullopt;
  const auto c_or = column_or_zero(context.target.attr("data-column-index"));
  if (!c_or || **c_or > 0xffffffffULL) return std::nullopt;
  const std::string cs = std::to_string(**c_or);
  if (is_data_label_action(action)) {
    const bool shown = state::should_show_data_label(context.document, context.facts, cs, *series);
    return Command::change_property(cat("waterfall.overrides.", cs, ".", *series, ".dataLabel.visible"),
                                    !shown);
  }
  if (is_total_action(action)) {
    const bool shown = state::should_show_total_label(context.document, cs, std::nullopt);
    return Command::change_property(cat("annotations.totals.overrides.", cs, ".visible"), !shown);
  }
  return std::nullopt;
}

OptCommand line(const Context& context, std::string_view action) {
  const std::string_view type = context.chart_type();
  if (type != "combo" && type != "line" && type != "stackedArea" && type != "stackedArea100")
    return std::nullopt;
  const auto s_attr = context.target.attr("data-series-index");
  // A target without a series attribute stands for series 0, but an attribute that does not parse
  // ends the action.
  std::uint64_t s = 0;
  if (s_attr) {
    const auto parsed = path::parse_index(*s_attr);
    if (!parsed) return std::nullopt;
    s = *parsed;
  }
  const std::string ss = std::to_string(s);
  // Selects the settings branch: both stacked area types use "area", and line and combo charts use
  // "line".
  const std::string kind = type.find("Area") != std::string_view::npos ? "area" : "line";
  const Value& doc = context.document;
  if (action == "showLegend" || action == "hideLegend") {
    return chart_writes::legend_items(doc, {s}, hidden_at(context, cat("legend.itemVisibility.", ss)),
                                      series_count(doc));
  }
  if (is_data_label_action(action)) {
    // Must come before the list is padded below, since the padding grows with the series number
    // taken from the target.
    if (!within_bound(doc, s)) return std::nullopt;
    const Value* v = context.at("annotations.dataLabels.visible");
    Value list = Value::array();
    if (v && v->is_array()) {
      list = *v;
    } else {
      // No list is stored yet, so one is built from the single flag, with one entry per seriesData
      // row or 10 when there are no rows to read. Anything but a stored true counts as false.
      const Value* rows = context.at("seriesData");
      const std::size_t n = rows && rows->is_array() ? rows->size() : 10;
      const bool d = v && v->is_boolean() && v->get<bool>();
      for (std::size_t i = 0; i < n; ++i) list.push_back(d);
    }
    while (list.size() <= s) list.push_back(false);
    const bool current = truthy(list[s]);
    std::vector<Command> commands;
    // An entry that exists is edited in place. Otherwise the whole list is written, because the
    // path would point past its end: a stored [true] with series 2 is padded to [true,false,false]
    // and written as [true,false,true].
    if (v && v->is_array() && v->size() > s) {
      commands.push_back(Command::change_property(cat("annotations.dataLabels.visible.", ss), !current));
    } else {
      list[s] = !current;
      commands.push_back(Command::change_property("annotations.dataLabels.visible", std::move(list)));
    }
    const Value* area = context.at("area.dataLabels.overrides");
    // When area labels are switched on, the "visible" members of the series' point overrides are
    // removed, so that old point choices do not stand against the new series setting. Other
    // members of a patch survive. Switching labels off leaves these overrides alone.
    if (!current && kind == "area" && area && area->is_object() && area->contains(ss)) {
      Value copy = *area;
      Value kept = Value::object();
      const Value& member = (*area)[ss];
      if (member.is_object()) {
        for (const auto& [key, patch] : member.items()) {
          if (!patch.is_object()) continue;
          Value p = patch;
          p.erase("visible");
          if (!p.empty()) kept[key] = std::move(p);
        }
      }
      if (kept.empty())
        copy.erase(ss);
      else
        copy[ss] = std::move(kept);
      commands.push_back(Command::change_property("area.dataLabels.overrides", std::move(copy)));
    }
    return one_or_composite(std::move(commands));
  }
  if (action == "showLinePoints" || action == "hideLinePoints") {
    const std::string path = cat(kind, ".overrides.", ss, ".drawPoints");
    const Value* v = context.at(path);
    // A null override counts as missing, so the chart-wide setting decides what is shown now. The
    // result is still written to the series override.
    if (!v || v->is_null()) v = context.at(kind + ".drawPoints");
    return Command::change_property(path, !truthy(v));
  }
  if (action == "showLevelArrow") {
    const Value series = s;
    return Command::create_object_property(cat("annotations.levelArrows.", unique_key(doc)),
                                           level_arrow(context, std::nullopt, &series, false));
  }
  return std::nullopt;
}

// Toggles the marker of point c in series s. Nothing is returned for charts without a marker
// configuration key, or for combo series that are not lines.
OptCommand marker(const Value& document, const SceneFacts& facts, std::uint64_t s, std::uint64_t c) {
  const auto key = state::point_marker_config_key(document);
  if (!key) return std::nullopt;
  const Value* type = document.is_object() ? plv_json::find(document, "chartType") : nullptr;
  // The range test runs before the cast, so a large series number is refused instead of wrapping
  // round to another series.
  if (type && type->is_string() && type->get_ref<const std::string&>() == "combo" &&
      !(s <= 0xffffffffULL && combo_line(facts, static_cast<std::uint32_t>(s))))
    return std::nullopt;
  const std::string ss = std::to_string(s), cs = std::to_string(c);
  const bool shown = state::should_show_line_point_marker(document, ss, cs);
  // This is the series default that point_visibility compares against: the series' own drawPoints,
  // or the shared one if that is missing or null.
  const Value* d = value_at(document, cat(*key, ".overrides.", ss, ".drawPoints"));
  if (!d || d->is_null()) d = value_at(document, *key + ".drawPoints");
  const bool draw = truthy(d);
  const Value* current = value_at(document, *key + ".pointMarker");
  // With a marker object present, its overrides alone are rewritten and its shape and colours
  // stay. Without one, a complete object is written below, so the override does not end up in a
  // marker that lacks its other members.
  if (current && current->is_object()) {
    const Value* old = value_at(document, *key + ".pointMarker.overrides");
    Value overrides = old && old->is_object() ? *old : Value::object();
    point_visibility(overrides, ss, cs, !shown, draw);
    return Command::change_property(*key + ".pointMarker.overrides", std::move(overrides));
  }
  Value overrides = Value::object();
  point_visibility(overrides, ss, cs, !shown, draw);
  Value whole = Value::object({{"shape", "circle"},
                               {"radius", 3},
                               {"fill", nullptr},
                               {"stroke", "#ffffff"},
                               {"strokeWidth", 1},
                               {"strokeDashArray", ""},
                               {"series", Value::object()},
                               {"overrides", std::move(overrides)}});
  return Command::change_property(*key + ".pointMarker", std::move(whole));
}

}  // namespace plv_pptx_ui_model::menus::actions
