// The axis, axis-label, grid-line and total-label routes.
#include <algorithm>
#include <cmath>
#include <string>

#include "menus/actions/common.h"
#include "menus/actions/routes.h"
#include "plv_pptx_ui_model/menus/actions.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/builders.h"
#include "plv_pptx_ui_model/menus/parse_float.h"
#include "plv_pptx_ui_model/menus/state.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::actions {

using commands::Command;
using plv_json::Value;

namespace {

// The four names only say that gridlines are meant. Both callers work out the new state from the
// document or from gridline statistics, so the "show" or "hide" in the name is not what decides
// it.
bool gridline_action(std::string_view a) {
  return a == "showVerticalGridlines" || a == "hideVerticalGridlines" || a == "showHorizontalGridlines" ||
         a == "hideHorizontalGridlines";
}

// An override entry is kept only while it says something the axis's
// gridlines do not.
void prune(Value& overrides, const std::string& key, Value entry, const Value& gridlines) {
  // A "visible" missing on either side counts as a difference, so an entry is dropped only when
  // both sides state the same visibility. With gridlines {visible: true, color: "red"}, an entry
  // {visible: true} goes and {visible: true, color: "blue"} stays.
  bool differs = false;
  const Value* visible = member(&gridlines, "visible");
  const Value* own = member(&entry, "visible");
  if (!visible || !own || !plv_json::equal(*own, *visible)) differs = true;
  // A style the entry leaves out is taken to follow the gridlines and does not keep the entry
  // alive; one it sets does so when the gridlines lack it or hold another value.
  for (const char* k : {"color", "width", "dashArray"}) {
    const Value* mine = member(&entry, k);
    if (!mine) continue;
    const Value* theirs = member(&gridlines, k);
    if (!theirs || !plv_json::equal(*mine, *theirs)) differs = true;
  }
  // The erase also takes out an older entry under the same key, so switching a tick back to the
  // axis's own state leaves no trace in the map.
  if (differs)
    overrides[key] = std::move(entry);
  else
    overrides.erase(key);
}

// Returns a copy, so callers can edit it freely while the document stays as it was, and can assign
// members even when the stored value is missing or of another type.
Value object_or_empty(const Value* v) { return v && v->is_object() ? *v : Value::object(); }

}  // namespace

// Toggles one axis label, or the gridline at that label's tick. The side comes from the clicked
// element and has to name an axis the document holds; otherwise there is no command.
OptCommand axis_label_route(const Context& context, std::string_view action) {
  const auto side = context.target.attr("data-axis-position");
  if (!side) return std::nullopt;
  const std::string s(*side);
  const Value* axis = context.at("axes." + s);
  if (!axis) return std::nullopt;
  const state::Tick tick = state::Tick::parse(context.target.attr("data-value-original"));
  if (action == "showAxisLabel" || action == "hideAxisLabel") {
    const auto index = context.target.attr("data-label-index");
    if (!index) return std::nullopt;
    const auto& scale = context.facts.category_scale;
    // This is the label's effective state, which the new override then reverses; the show or hide
    // in the action's name is not consulted.
    const bool shown = state::should_show_axis_label(
        context.document, s, *index, tick,
        scale ? std::optional<std::string_view>(*scale) : std::nullopt);
    const std::string_view type = context.chart_type();
    // Labels on left and right axes, and on a linear category scale outside the mekko types, are
    // keyed by tick value; the rest go by position. A bottom axis with a linear scale uses byValue
    // on a line chart but byIndex on a barMekko.
    if (s == "left" || s == "right" || (scale == "linear" && type != "mekko" && type != "barMekko")) {
      Value map = object_or_empty(member(member(member(axis, "labels"), "overrides"), "byValue"));
      const std::string key = tick.key();
      Value entry = object_or_empty(member(&map, key));
      // Only "visible" changes, so other settings in the entry survive. The map is written back
      // whole, which keeps the tick's key out of the property path.
      entry["visible"] = !shown;
      map[key] = std::move(entry);
      return Command::change_property(cat("axes.", s, ".labels.overrides.byValue"), std::move(map));
    }
    return Command::change_property(cat("axes.", s, ".labels.overrides.byIndex.", *index, ".visible"), !shown);
  }
  if (gridline_action(action)) {
    const Value* base = member(axis, "gridlines");
    if (!base || !base->is_object()) return std::nullopt;
    const std::string key = tick.key();
    Value overrides = object_or_empty(member(base, "overrides"));
    const Value* own = member(member(&overrides, key), "visible");
    // A boolean on the tick's own override wins over the axis-wide setting. With gridlines visible
    // and no override, the first click stores {visible: false}; the second computes true, which
    // matches the gridlines, and prune removes the entry unless a differing style keeps it.
    const bool current = own && own->is_boolean() ? own->get<bool>() : truthy(member(base, "visible"));
    Value entry = object_or_empty(member(&overrides, key));
    entry["visible"] = !current;
    prune(overrides, key, std::move(entry), *base);
    return Command::change_property(cat("axes.", s, ".gridlines.overrides"), std::move(overrides));
  }
  return std::nullopt;
}

// Handles clicks on an axis as a whole. Most branches flip a stored flag or take the new state
// from the chart's facts, so the same click works for the show and the hide form of an action.
OptCommand axes_route(const Context& context, std::string_view action) {
  std::optional<std::string> side;
  // If the element carries more than one side class, the first in this order wins.
  for (const char* s : {"left", "right", "bottom", "top"}) {
    if (context.target.classed(cat("contextMenu-axes-", s))) {
      side = s;
      break;
    }
  }
  if (!side) return std::nullopt;
  const Value* axis = context.at("axes." + *side);
  if (!axis) return std::nullopt;
  const std::string base = "axes." + *side;
  // The side written is the one found from the class, even for the names that mention the right
  // axis.
  if (action == "showYAxis" || action == "hideYAxis" || action == "showRightYAxis" || action == "hideRightYAxis")
    return Command::change_property(base + ".visible", !truthy(member(axis, "visible")));
  if (action == "showTickMarks" || action == "hideTickMarks")
    return Command::change_property(base + ".tickMarks.visible",
                                    !truthy(member(member(axis, "tickMarks"), "visible")));
  if (action == "showAxisTitle" || action == "hideAxisTitle") {
    const Value* title = member(axis, "axisTitle");
    const bool visible = truthy(member(title, "visible"));
    Command v = Command::change_property(base + ".axisTitle.visible", !visible);
    const Value* text = member(title, "text");
    // Hiding needs nothing but the flag, and so does showing a title that already has text. A
    // missing, non-string or whitespace-only text goes on to get a default, since the title would
    // otherwise be switched on with nothing to read.
    if (visible || (text && text->is_string() && !settings::js_trim(text->get_ref<const std::string&>()).empty()))
      return v;
    const char* fill = *side == "left" || *side == "right" ? "Vertical axis" : "Horizontal axis";
    return Command::composite({Command::change_property(base + ".axisTitle.text", fill), std::move(v)});
  }
  // Labels go on when most are hidden now and off otherwise. Overrides for single labels would
  // outlast that switch, so their "visible" members are stripped in the same command.
  if (action == "showAxisLabel" || action == "hideAxisLabel") {
    std::vector<Command> list;
    list.push_back(Command::change_property(base + ".labels.visible",
                                            context.facts.axis_label_stats(*side).mostly_hidden));
    for (const char* k : {"byIndex", "byValue"}) {
      const Value* m = member(member(member(axis, "labels"), "overrides"), k);
      Value cleaned = Value::object();
      // Remembers whether there was anything to clean: a map that ends up empty still has to be
      // written, or the old entries would stay in the document.
      const bool had = m && m->is_object() && !m->empty();
      if (m && m->is_object()) {
        for (const auto& [key, entry] : m->items()) {
          // Entries that are no object are dropped, as are those left empty once "visible" is
          // gone. {"3": {visible: false}, "5": {visible: false, color: "red"}} becomes {"5":
          // {color: "red"}}.
          if (!entry.is_object()) continue;
          Value copy = entry;
          copy.erase("visible");
          if (!copy.empty()) cleaned[key] = std::move(copy);
        }
      }
      if (had || !cleaned.empty())
        list.push_back(Command::change_property(cat(base, ".labels.overrides.", k), std::move(cleaned)));
    }
    // The list holds at least the axis-wide switch, so a command always comes out; it is a
    // composite only if an override map was rewritten too.
    return one_or_composite(std::move(list));
  }
  if (gridline_action(action))
    return gridlines_toggle(context.document, *side, context.facts.gridline_stats(*side).mostly_hidden);
  // The break is added from the document and the chart's facts; the clicked side is not passed on,
  // though a known side is still needed to get here.
  if (action == "addAxisBreak") return add_break(context.document, context.facts);
  return std::nullopt;
}

// Serves the menu of a column total: the total label itself, and the three kinds of arrow that can
// be started from it. Arrow ends are category positions derived from the clicked column.
OptCommand total_label_route(const Context& context, std::string_view action) {
  const auto column = signed_attr(context.target.attr("data-column-index"));
  if (!column) return std::nullopt;
  // Handed over before the range check below, so toggling the label needs a column attribute that
  // parses but not one within the range.
  if (action == "showTotalLabel" || action == "hideTotalLabel") return general(context, action);
  // A total label stands over a drawn column; no column lies before the
  // first or past what a column index can name.
  if (*column < 0 || *column > 0xffffffffLL) return std::nullopt;
  const auto c = static_cast<std::uint32_t>(*column);
  // The arrow runs from the previous column to the clicked one.
  const std::uint64_t start = c == 0 ? 0 : c - 1;
  // Column 0 has no predecessor, so its arrow runs forward to column 1 instead. Columns 0 and 1
  // both give 0 to 1, column 2 gives 1 to 2, and column 5 gives 4 to 5.
  const std::uint64_t end = c >= 2 ? c : 1;
  const std::string_view type = context.chart_type();
  const Value& doc = context.document;
  const std::uint64_t categories = context.facts.category_count;
  auto one_of = [&](std::initializer_list<std::string_view> kinds) {
    return std::find(kinds.begin(), kinds.end(), type) != kinds.end();
  };
  auto arrow = [&](std::string_view collection) -> OptCommand {
    // The far end has to be an existing category. A chart with a single category therefore gets no
    // arrow, as end is at least 1.
    if (end >= categories) return std::nullopt;
    Value series = nullptr;
    // Only clustered charts tie the arrow to a series; elsewhere both ends keep null. The clicked
    // series comes first, then the first listed one (for a combo, the first bar series), then 0.
    if (clustered(doc)) {
      const auto& listed =
          type == "combo" ? context.facts.bar_series_indexes : context.facts.series_indexes;
      if (const auto s = signed_attr(context.target.attr("data-series-index")))
        series = *s;
      else if (listed && !listed->empty())
        series = listed->front();
      else
        series = 0;
    }
    Value record = Value::object(
        {{"start", start}, {"end", end}, {"startSeries", series}, {"endSeries", series}});
    // The two collections share the ends but not the extras: growth records carry a label and font
    // size, difference records a display mode.
    if (collection == "cagrs") {
      record["label"] = "";
      record["fontSize"] = 8;
    } else {
      record["displayMode"] = "percentage";
    }
    return Command::create_object_property(cat("annotations.", collection, ".", unique_key(doc)),
                                           arrow_line(doc, std::move(record)));
  };
  if (action == "showCAGRArrow") {
    if (!one_of({"combo", "waterfall", "stackedBar", "clusteredBar"})) return std::nullopt;
    return arrow("cagrs");
  }
  if (action == "showDifferenceArrow") {
    if (one_of({"combo", "waterfall", "stackedBar", "clusteredBar"}))
      return arrow("differenceArrows");
    if (type != "barMekko") return std::nullopt;
    // The ends of a barMekko come from bar_mekko_pair, not from start and end, and carry no
    // series.
    const auto [a, b] = bar_mekko_pair(context, c);
    Value record = Value::object({{"start", a},
                                  {"end", b},
                                  {"displayMode", "percentage"},
                                  {"startSeries", nullptr},
                                  {"endSeries", nullptr}});
    return Command::create_object_property(cat("annotations.differenceArrows.", unique_key(doc)),
                                           arrow_line(doc, std::move(record)));
  }
  // Level arrows are offered on more chart types than the other two, with barMekko and
  // stackedBar100 included. The category check holds for all of them, as it comes before the split
  // by type.
  if (action == "showLevelArrow") {
    if (!one_of({"combo", "barMekko", "waterfall", "stackedBar", "clusteredBar", "stackedBar100"}))
      return std::nullopt;
    if (end >= categories) return std::nullopt;
    Value record;
    if (type == "waterfall") {
      // Each end on its column's total bar, or its top when the column is
      // no total.
      auto end_at = [&](std::uint64_t k) {
        const Value series =
            bar_toolbars::waterfall_metadata(doc, static_cast<std::int64_t>(k)).is_total
                ? Value("total")
                : Value(nullptr);
        // The anchor type is worked out from the series just chosen, so the two have to be
        // determined together for each end.
        return anchor(k, series, anchor_type(context, series));
      };
      record = arrow_line(
          doc, Value::object({{"anchorPoints", Value::array({end_at(start), end_at(end)})},
                              {"verticalLinePositionIndex", nullptr},
                              {"displayMode", "percentage"},
                              {"label", ""},
                              {"fontSize", 8}}));
    } else {
      // Other charts leave the ends to level_arrow; barMekko alone passes the clicked column
      // along.
      record =
          level_arrow(context, type == "barMekko" ? std::optional<std::uint32_t>(c) : std::nullopt,
                      nullptr, false);
    }
    return Command::create_object_property(cat("annotations.levelArrows.", unique_key(doc)),
                                           std::move(record));
  }
  return std::nullopt;
}

// Shows or hides gridlines at single ticks. With two or more ticks selected on this side it covers
// the selection; otherwise it covers the clicked tick.
OptCommand gridline_route(const Context& context, std::string_view action) {
  const auto side = builders::position_from_classes(context, "contextMenu-gridLine");
  if (!side) return std::nullopt;
  const Value* gl = context.at(cat("axes.", *side, ".gridlines"));
  if (!gl || !gl->is_object()) return std::nullopt;
  Value overrides = object_or_empty(member(gl, "overrides"));
  std::vector<const Value*> selected;
  for (const Value& e : context.selection) {
    const Value* type = member(e, "type");
    const Value* position = member(e, "position");
    if (!type || !type->is_string() || !position || !position->is_string()) continue;
    const std::string& t = type->get_ref<const std::string&>();
    // Axis labels count as well as gridlines, since either can stand for a tick. Elements on
    // another side are left out because their keys would belong to a different override map.
    if ((t == "axisLabel" || t == "gridLine") && position->get_ref<const std::string&>() == *side)
      selected.push_back(&e);
  }
  std::vector<std::string> keys;
  if (selected.size() < 2) {
    const auto tick = context.target.attr("data-tick-value");
    // The key is built from the parsed number and not from the attribute's text, so two spellings
    // of one number lead to one entry. A value that reads as NaN gives no command.
    const double v = parse_float(tick ? *tick : std::string_view());
    if (std::isnan(v)) return std::nullopt;
    keys.push_back(settings::js_number(v));
  } else {
    for (const Value* e : selected) {
      const Value* tv = member(e, "tickValue");
      const Value* ti = member(e, "tickIndex");
      // The tick value is preferred and the index stands in when the value is missing or null. An
      // element with neither is skipped, and if that leaves no key there is no command.
      if (tv && !tv->is_null())
        keys.push_back(settings::js_string(*tv));
      else if (ti && !ti->is_null())
        keys.push_back(settings::js_string(*ti));
    }
    if (keys.empty()) return std::nullopt;
  }
  // Here the action's name decides, unlike in axis_label_route: a mixed selection ends up in one
  // state instead of each tick being flipped.
  const bool show = action.substr(0, 4) == "show";
  for (const std::string& key : keys) {
    Value entry = object_or_empty(member(&overrides, key));
    entry["visible"] = show;
    // Pruning per key means that ticks brought back in line with the axis lose their entries, so
    // the map written below may be smaller than the old one.
    prune(overrides, key, std::move(entry), *gl);
  }
  return Command::change_property(cat("axes.", *side, ".gridlines.overrides"), std::move(overrides));
}

}  // namespace plv_pptx_ui_model::menus::actions
