/*
 * Turns the name of a chart-wide menu action into a document command, or into no command when the
 * action does not fit the chart. The entry point `general` compares the name and hands over to a
 * helper, which reads the document, the chart type and the gathered facts through a const context
 * and returns the change instead of applying it. For the helpers defined here, the show and hide
 * names of a pair lead to the same toggle: the new state comes from the document or from a tally,
 * not from the verb. Changes that must land together are returned as one composite command.
 */
#include <string>

#include "menus/actions/common.h"
#include "plv_pptx_ui_model/menus/actions.h"
#include "plv_pptx_ui_model/menus/builders.h"
#include "plv_pptx_ui_model/shaded_regions.h"

namespace plv_pptx_ui_model::menus::actions {

using commands::Command;
using plv_json::Value;

namespace {

// A null result covers both a missing table and one that is not an array. Row 0 is the header, so
// callers ask for at least two rows before they count data.
const Value* rows_of(const Context& context) {
  const Value* rows = context.at("seriesData");
  return rows && rows->is_array() ? rows : nullptr;
}

// The result is the new visibility, not the present one: mostly hidden labels get shown, anything
// else gets hidden. With no tally the answer is false.
bool tally_flag(const std::optional<Tally>& tally) { return tally && tally->mostly_hidden; }

// The data-label list of a scatter chart has one entry per distinct fifth
// cell of the data rows, compared as stored (a short row counts as null).
std::uint64_t label_groups(const Value& rows) {
  // Holds pointers into `rows` and to the static null, so no cell is copied. Fifth cells A, B, A
  // plus one short row give three groups, because the short row adds null.
  std::vector<const Value*> seen;
  static const Value kNull = nullptr;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const Value& row = rows[i];
    const Value* group = row.is_array() && row.size() >= 5 ? &row[4] : &kNull;
    bool known = false;
    for (const Value* g : seen) known = known || plv_json::equal(*g, *group);
    if (!known) seen.push_back(group);
  }
  return seen.size();
}

// Flips the legend, and also resets the per-item switches when showing it would otherwise bring
// back a legend whose items are all off.
OptCommand legend_toggle(const Context& context) {
  const bool visible = truthy(context.at("legend.visible"));
  bool all_hidden = false;
  const Value* rows = rows_of(context);
  const Value* items = context.at("legend.itemVisibility");
  if (rows && rows->size() >= 2 && items && items->is_object()) {
    std::size_t hidden = 0;
    // Counts explicit false entries; a missing or non-boolean entry counts as shown. With four
    // rows, header included, three false entries mean all hidden. The two-row minimum above keeps
    // the threshold at one or more, so an empty map never qualifies.
    for (const auto& [key, v] : items->items()) hidden += v.is_boolean() && !v.get<bool>();
    all_hidden = hidden >= rows->size() - 1;
  }
  std::vector<Command> list;
  if (!visible && all_hidden && context.facts.has_data_rows)
    list.push_back(Command::change_property("legend.itemVisibility", Value::object()));
  list.push_back(Command::change_property("legend.visible", !visible));
  return one_or_composite(std::move(list));
}

// The axis is looked up by role because its side can differ between charts. With the primary range
// on the left, the path becomes "axes.left.visible". A chart without that role gets no command.
OptCommand value_axis_toggle(const Context& context, std::string_view action) {
  const bool right = action.find("Right") != std::string_view::npos;
  const auto side = builders::position_by_role(context.document, right ? "secondaryRange" : "primaryRange");
  if (!side) return std::nullopt;
  const std::string path = cat("axes.", *side, ".visible");
  return Command::change_property(path, !truthy(context.at(path)));
}

// Strips "visible" from every object member; other members are dropped.
Value visibility_stripped(const Value* overrides) {
  Value out = Value::object();
  if (!overrides || !overrides->is_object()) return out;
  for (const auto& [key, v] : overrides->items()) {
    if (!v.is_object()) continue;
    Value copy = v;
    copy.erase("visible");
    // An entry that held nothing but "visible" disappears instead of staying as an empty object.
    // For example {"0":{"visible":false},"1":{"visible":true,"x":3}} becomes {"1":{"x":3}}.
    if (!copy.empty()) out[key] = std::move(copy);
  }
  return out;
}

// Sets every data label to one state in two steps: first the visibility overrides of single labels
// are cleared from wherever this chart type stores them, then the general flags are written. An
// override left behind could still contradict the new flag.
OptCommand all_data_labels(const Context& context) {
  const bool fresh = tally_flag(context.facts.data_label_tally);
  const std::string_view type = context.chart_type();
  const Value* rows = rows_of(context);
  // Ten flags are the fallback when neither data rows nor a legend item list can tell the number
  // of series.
  std::uint64_t n = 10;
  if (rows && rows->size() >= 2 && type == "scatter") {
    n = label_groups(*rows);
  } else if (rows && rows->size() >= 2) {
    // The header row is not a series, so five rows give four flags.
    n = rows->size() - 1;
  } else if (const Value* items = context.at("legend.items"); items && items->is_array()) {
    n = items->size();
  }
  namespace clear = clear_data_label_visibility;
  std::vector<Command> list;
  auto series_point = [&](const char* path) {
    list.push_back(Command::change_property(path, clear::series_point(context.at(path))));
  };
  auto column_series = [&](const std::string& path) {
    list.push_back(Command::change_property(path, clear::column_series(context.at(path))));
  };
  auto bar_series = [&] {
    // The path and the cleaned value come back together; without them nothing is added to the
    // list.
    if (auto pair = clear::bar_series(context.document))
      list.push_back(Command::change_property(pair->first, std::move(pair->second)));
  };
  if (type == "line") {
    series_point("line.dataLabels.overrides");
  } else if (type == "stackedArea" || type == "stackedArea100") {
    series_point("area.dataLabels.overrides");
  } else if (type == "scatter") {
    series_point("scatter.dataLabels.overrides");
  } else if (type == "barMekko" || type == "mekko" || type == "waterfall") {
    column_series(cat(type, ".overrides"));
  } else if (type == "pie") {
    list.push_back(Command::change_property("pie.dataLabels.overrides",
                                            visibility_stripped(context.at("pie.dataLabels.overrides"))));
  } else if (type == "combo") {
    // A combo chart keeps label overrides in two places, one for its lines and one for its bars,
    // so both are cleared.
    series_point("line.dataLabels.overrides");
    bar_series();
  } else {
    bar_series();
  }
  // The flags are written as an array, one per series, even though they are equal here, so that a
  // later change can address a single index.
  Value all = Value::array();
  for (std::uint64_t i = 0; i < n; ++i) all.push_back(fresh);
  list.push_back(Command::change_property("annotations.dataLabels.visible", std::move(all)));
  return Command::composite(std::move(list));
}

// Total label overrides are nested one level deeper than the others, so "visible" is removed both
// from each entry and from the objects directly inside it.
// {"0":{"visible":false,"a":{"visible":true},"b":2}} becomes {"0":{"b":2}}. Unlike data labels,
// the general flag is a single boolean.
OptCommand all_total_labels(const Context& context) {
  const bool fresh = tally_flag(context.facts.total_label_tally);
  Value cleaned = Value::object();
  const Value* overrides = context.at("annotations.totals.overrides");
  if (overrides && overrides->is_object()) {
    for (const auto& [k, v] : overrides->items()) {
      if (!v.is_object()) continue;
      Value w = Value::object();
      for (const auto& [j, x] : v.items()) {
        if (j == "visible") continue;
        if (x.is_object()) {
          Value copy = x;
          copy.erase("visible");
          if (!copy.empty()) w[j] = std::move(copy);
        } else {
          w[j] = x;
        }
      }
      if (!w.empty()) cleaned[k] = std::move(w);
    }
  }
  return Command::composite({Command::change_property("annotations.totals.overrides", std::move(cleaned)),
                             Command::change_property("annotations.totals.visible", fresh)});
}

OptCommand all_series_labels(const Context& context) {
  const auto& tally = context.facts.series_label_tally;
  // Without any counted series label there is nothing to toggle, so no command results. Data and
  // total labels differ here: they take a missing tally as false and go on.
  if (!tally || tally->count <= 0) return std::nullopt;
  return Command::composite(
      {Command::change_property("seriesLabels.overrides", visibility_stripped(context.at("seriesLabels.overrides"))),
       Command::change_property("seriesLabels.visible", tally->mostly_hidden)});
}

// Finds the axis that owns gridlines of the requested direction, then flips them. The search takes
// the first side holding a range axis, so with ranges on both left and right the left one wins.
OptCommand axis_gridlines(const Context& context, std::string_view action) {
  std::optional<std::string> p;
  for (const char* side : {"left", "right", "bottom", "top"}) {
    const Value* id = context.at(cat("axes.", side, ".id"));
    if (id && id->is_string() &&
        (id->get_ref<const std::string&>() == "primaryRange" || id->get_ref<const std::string&>() == "secondaryRange")) {
      p = side;
      break;
    }
  }
  const bool horizontal = action.find("Horizontal") != std::string_view::npos;
  std::optional<std::string> side;
  // An axis on the left or right owns horizontal gridlines, one at the bottom or top owns vertical
  // ones. With the range on the left, a horizontal request goes to that axis and a vertical one to
  // the domain axis. A mekko chart, or one without a range axis, uses the domain axis for both
  // directions.
  if (p && context.chart_type() != "mekko" &&
      (((*p == "left" || *p == "right") && horizontal) || ((*p == "bottom" || *p == "top") && !horizontal)))
    side = p;
  else
    side = builders::position_by_role(context.document, "domain");
  if (!side) return std::nullopt;
  // A tally with at least one gridline decides by majority; otherwise the stored flag of the
  // chosen axis is inverted.
  bool fresh;
  const auto it = context.facts.axis_tallies.find(*side);
  if (it != context.facts.axis_tallies.end() && it->second.gridlines && it->second.gridlines->count > 0)
    fresh = it->second.gridlines->mostly_hidden;
  else
    fresh = !truthy(context.at(cat("axes.", *side, ".gridlines.visible")));
  return gridlines_toggle(context.document, *side, fresh);
}

bool listed(std::string_view type, std::initializer_list<std::string_view> kinds) {
  for (std::string_view k : kinds)
    if (k == type) return true;
  return false;
}

// Adds a shaded region of the kind named by the action, provided the chart type supports that
// kind.
OptCommand new_region(const Context& context, std::string_view action, const keys::Clock& clock) {
  const std::string_view type = context.chart_type();
  std::string kind;
  if (action == "showShadedCategories" &&
      listed(type, {"line", "combo", "waterfall", "stackedBar", "stackedArea", "clusteredBar", "stackedBar100",
                    "stackedArea100"}))
    kind = "categories";
  else if (action == "showShadedValueRange" &&
           listed(type, {"scatter", "line", "combo", "waterfall", "stackedBar", "stackedArea", "clusteredBar",
                         "stackedBar100", "stackedArea100"}))
    kind = "values";
  else if (action == "showShadedArea" && type == "scatter")
    kind = "area";
  else
    return std::nullopt;
  Value record;
  // A pending region of the same kind is used as it stands and takes precedence over the computed
  // defaults below.
  if (const auto it = context.facts.pending_regions.find(kind); it != context.facts.pending_regions.end()) {
    record = it->second;
  } else if (kind == "categories") {
    const std::uint64_t c = context.facts.category_count;
    if (c == 0) return std::nullopt;
    // Picks the middle category, counted from zero: five categories give index 2, one gives index
    // 0. The region runs from before to after that same category, so it is one category wide.
    const std::uint64_t i = c / 2;
    record = Value::object({{"x", Value::object({{"from", Value::object({{"category", i}, {"at", "before"}})},
                                                 {"to", Value::object({{"category", i}, {"at", "after"}})}})}});
  } else {
    const auto& range = context.facts.value_range;
    // Both ends must be numbers before they are read as doubles, and the empty check has to come
    // before `front` and `back`.
    if (!range || range->empty() || !range->front().is_number() || !range->back().is_number())
      return std::nullopt;
    const double lo = range->front().get<double>(), hi = range->back().get<double>();
    // For a range of 0 to 100 the middle is 50, and a value region covers 50 up to the end of the
    // axis.
    const double mid = (lo + hi) * 0.5;
    if (kind == "values") {
      record = Value::object({{"y", Value::object({{"from", mid}, {"to", Value::object({{"end", "end"}})}})}});
    } else {
      // A tenth of the range on either side of the middle: 0 to 100 gives a band from 40 to 60,
      // across the full width.
      const double half = (hi - lo) / 10;
      record = Value::object(
          {{"x", Value::object({{"from", Value::object({{"end", "start"}})}, {"to", Value::object({{"end", "end"}})}})},
           {"y", Value::object({{"from", mid - half}, {"to", mid + half}})}});
    }
  }
  return shaded_regions::add(context.document, unique_key(context.document, clock), std::move(record));
}

}  // namespace

// Names are matched exactly, and an unknown one yields no command. The clock is passed only to the
// actions that add something new to the chart.
OptCommand general(const Context& context, std::string_view action, const keys::Clock& clock) {
  if (action == "showTitle" || action == "hideTitle")
    return text_toggle(context.document, "title", "Enter title text");
  if (action == "showSubtitle" || action == "hideSubtitle")
    return text_toggle(context.document, "subtitle", "Enter subtitle text");
  if (action == "showFootnote" || action == "hideFootnote")
    return text_toggle(context.document, "footnote", "Enter footnote text");
  if (action == "showLegend" || action == "hideLegend") return legend_toggle(context);
  if (action == "showYAxis" || action == "hideYAxis" || action == "showRightYAxis" || action == "hideRightYAxis")
    return value_axis_toggle(context, action);
  if (action == "showDataLabel" || action == "hideDataLabel") return all_data_labels(context);
  if (action == "showTotalLabel" || action == "hideTotalLabel") return all_total_labels(context);
  if (action == "showSeriesLabel" || action == "hideSeriesLabel") return all_series_labels(context);
  if (action == "showVerticalGridlines" || action == "hideVerticalGridlines" ||
      action == "showHorizontalGridlines" || action == "hideHorizontalGridlines")
    return axis_gridlines(context, action);
  if (action == "showShadedCategories" || action == "showShadedValueRange" || action == "showShadedArea")
    return new_region(context, action, clock);
  if (action == "showSizeKey" || action == "hideSizeKey")
    return size_key_visibility(context.document, action);
  if (action == "addAxisBreak") return add_break(context.document, context.facts, clock);
  if (action == "showLevelLine") return add_level_line(context, clock);
  if (action == "showCAGRArrow" || action == "showDifferenceArrow" || action == "showLevelArrow")
    return add_arrow(context, action, std::nullopt, clock);
  // "showTextBox" has no command: a text box is placed by dragging.
  return std::nullopt;
}

}  // namespace plv_pptx_ui_model::menus::actions
