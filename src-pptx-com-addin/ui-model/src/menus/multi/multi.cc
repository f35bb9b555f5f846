/*
 * Spreads one menu write over a selection of several elements of the same kind. fan sorts the ids
 * by kind and goes on only if exactly one kind is present with at least two elements; otherwise it
 * answers NotMulti. Each kind then maps the menu's write path to document paths and collects
 * commands, which reading::combine joins into one. Where the selection covers a whole pie, a whole
 * series or all points, the value goes to the shared setting and the narrower overrides are
 * cleared. Handled without a command means that the write was recognised but has nothing to
 * change.
 */
#include "plv_pptx_ui_model/menus/multi.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "menus/reading.h"
#include "plv_pptx_ui_model/menus/chart_writes.h"
#include "plv_pptx_ui_model/menus/combo.h"
#include "plv_pptx_ui_model/menus/state.h"
#include "plv_pptx_ui_model/menus/toolbar.h"

namespace plv_pptx_ui_model::menus::multi {

using commands::Command;
using plv_json::Value;
using reading::starts_with;

namespace {

Outcome handled(std::vector<Command> list) { return Handled{reading::combine(std::move(list))}; }
Outcome handled(std::optional<Command> c) { return Handled{std::move(c)}; }

struct Selection {
  std::vector<std::uint64_t> line_series;
  std::vector<std::uint64_t> area_series;
  std::vector<std::uint64_t> slices;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> points;
  // Filled together with scatter_series, so the same position in both lists belongs to one id.
  std::vector<std::uint64_t> scatter;  // the point of each id
  std::vector<std::uint64_t> scatter_series;  // and its series
  std::vector<std::int64_t> connectors;
};

// Splits at the first dash and needs a valid index on both sides, so "3-7" gives 3 and 7 while "3"
// gives nothing.
std::optional<std::pair<std::uint64_t, std::uint64_t>> two_numbers(std::string_view s) {
  std::size_t dash = s.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  auto a = path::parse_index(s.substr(0, dash));
  auto b = path::parse_index(s.substr(dash + 1));
  if (!a || !b) return std::nullopt;
  return std::make_pair(*a, *b);
}

// Sorts ids by prefix; the substr offsets are the prefix lengths. Ids that match no form, or whose
// number does not parse, are dropped and do not count towards the selection.
Selection parse(const Value& doc, const std::vector<std::string>& ids) {
  Selection s;
  const std::string type = reading::chart_type(doc);
  const bool scatter = type == "scatter" || type == "bubble";
  for (const auto& id : ids) {
    std::string_view v = id;
    if (starts_with(v, "line-series-")) {
      if (auto n = path::parse_index(v.substr(12))) s.line_series.push_back(*n);
    }
    if (starts_with(v, "area-series-")) {
      if (auto n = path::parse_index(v.substr(12))) s.area_series.push_back(*n);
    }
    if (starts_with(v, "pie-")) {
      if (auto n = path::parse_index(v.substr(4))) s.slices.push_back(*n);
    }
    if (starts_with(v, "linePoint-")) {
      if (auto p = two_numbers(v.substr(10))) s.points.push_back(*p);
    }
    // Scatter ids have no prefix, just "series-point", so they are read only for scatter and
    // bubble charts; "1-4" is point 4 of series 1.
    if (scatter) {
      if (auto p = two_numbers(v)) {
        s.scatter.push_back(p->second);
        s.scatter_series.push_back(p->first);
      }
    }
    if (starts_with(v, "waterfallConnector-")) {
      if (auto n = reading::parse_signed(v.substr(19))) s.connectors.push_back(*n);
    }
  }
  return s;
}

Command change(std::string p, Value v) { return Command::change_property(p, std::move(v)); }

// False for a missing or non-numeric value too, so a setting the document lacks is not written.
// The tolerance hides rounding differences.
bool differs_from(const Value* v, double target) {
  return v && v->is_number() && std::fabs(v->get<double>() - target) > 1e-9;
}

// Writes at the widest level the selection fills. With 2 series of 4 categories, 8 points give one
// write on the base, the 4 points of series 1 give one under series.1, and 3 points give one
// override each. Coverage is judged by counts, so zero counts from the caller rule out the wider
// levels.
Outcome point_markers(const Value& doc, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& points,
                      std::uint64_t categories, std::uint64_t series_count,
                      const std::vector<std::pair<std::string, Value>>& props) {
  auto owner = state::point_marker_config_key(doc);
  if (!owner) return NotMulti{};
  const std::string base = *owner + ".pointMarker";
  // The map groups points by series and yields the series in ascending order.
  std::map<std::uint64_t, std::vector<std::uint64_t>> by_series;
  for (const auto& [s, p] : points) by_series[s].push_back(p);
  std::vector<Command> list;
  if (series_count != 0 && categories != 0 && points.size() == series_count * categories) {
    for (const auto& [prop, value] : props) {
      list.push_back(change(base + "." + prop, value));
      // The old narrower values for this property are deleted as well, so that they do not stand
      // beside the wider one.
      for (auto& c : clear_marker_props(doc, base, false, 0, prop)) list.push_back(std::move(c));
    }
    return handled(std::move(list));
  }
  for (const auto& [prop, value] : props) {
    for (const auto& [s, pts] : by_series) {
      const std::string sn = std::to_string(s);
      if (categories != 0 && pts.size() == categories) {
        list.push_back(change(base + ".series." + sn + "." + prop, value));
        for (auto& c : clear_marker_props(doc, base, true, s, prop)) list.push_back(std::move(c));
      } else {
        for (auto p : pts) list.push_back(change(base + ".overrides." + sn + "." + std::to_string(p) + "." + prop, value));
      }
    }
  }
  return handled(std::move(list));
}

}  // namespace

// Resolves the colour once, writes it for each index and appends the further commands after the
// colours.
std::optional<Command> series_colours(const std::vector<std::uint64_t>& indices, std::string_view colour,
                                      std::vector<Command> further) {
  const std::string c = chart_writes::palette_colour(colour);
  std::vector<Command> list;
  for (auto i : indices) list.push_back(change("legend.colors." + std::to_string(i), Value(c)));
  for (auto& f : further) list.push_back(std::move(f));
  return reading::combine(std::move(list));
}

// Index 3 with kind "line" and property "drawPoints" writes line.overrides.3.drawPoints.
std::optional<Command> set_each(const std::vector<std::uint64_t>& indices, std::string_view kind,
                                std::string_view property, const Value& value) {
  std::vector<Command> list;
  for (auto i : indices)
    list.push_back(change(std::string(kind) + ".overrides." + std::to_string(i) + "." + std::string(property), value));
  return reading::combine(std::move(list));
}

// Sets a property below one or two names, or erases it if there is no value. Objects left empty
// are removed on the way out: {"2": {"stroke": "red"}} without its stroke becomes {}. names must
// hold at least one entry.
void put_prop(Value& object, const std::vector<std::string>& names, const std::string& property,
              const std::optional<Value>& value) {
  if (!object.is_object()) object = Value::object();
  const std::string& first = names.front();
  const Value* stored = plv_json::find(object, first);
  Value copy = stored && stored->is_object() ? *stored : Value::object();
  if (names.size() >= 2) {
    put_prop(copy, {names[1]}, property, value);
  } else if (value) {
    copy[property] = *value;
  } else {
    copy.erase(property);
  }
  if (copy.empty()) {
    object.erase(first);
  } else {
    object[first] = std::move(copy);
  }
}

Command pie_fields(const Value& doc, const std::vector<std::uint64_t>& slices, std::uint64_t total,
                   const std::vector<Field>& fields) {
  if (total > 1 && slices.size() == total) {
    Value pie = reading::object_at(doc, "pie");
    const Value* stored_line = plv_json::find(pie, "line");
    Value line = stored_line && stored_line->is_object() ? *stored_line : Value::object();
    bool any = false;
    for (const auto& [name, value] : fields) {
      if (!value) continue;
      any = true;
      // The shared line names its members differently from the overrides: stroke becomes color and
      // strokeWidth becomes width.
      line[name == "stroke" ? "color" : name == "strokeWidth" ? "width" : "dashArray"] = *value;
    }
    // No field had a value, so this is a reset and the line goes back to white with zero width and
    // no dashes.
    if (!any) {
      line["color"] = "#ffffff";
      line["width"] = 0;
      line["dashArray"] = "";
    }
    pie["line"] = std::move(line);
    // Emptied so that lists per slice do not compete with the shared line.
    pie["seriesStrokes"] = Value::array();
    pie["seriesStrokeWidths"] = Value::array();
    pie["seriesStrokeDashArrays"] = Value::array();
    auto overrides = pie.find("overrides");
    if (overrides != pie.end() && overrides->is_object()) {
      // put_prop erases entries that become empty, so the keys are copied before the object is
      // changed.
      std::vector<std::string> keys;
      for (const auto& item : overrides->items()) keys.push_back(item.key());
      for (const auto& k : keys)
        for (const char* p : {"stroke", "strokeWidth", "strokeDashArray"}) put_prop(*overrides, {k}, p, std::nullopt);
    }
    return change("pie", std::move(pie));
  }
  Value overrides = reading::object_at(doc, "pie.overrides");
  for (auto i : slices)
    for (const auto& [name, value] : fields) put_prop(overrides, {std::to_string(i)}, name, value);
  return change("pie.overrides", std::move(overrides));
}

// Gives no command for a path the document does not hold, which keeps needless deletes out of the
// combined command.
std::optional<Command> delete_prop(const Value& doc, const std::string& p) {
  if (!path::get(doc, p)) return std::nullopt;
  return reading::delete_command(p);
}

// Builds deletes for one property in the point overrides, limited to one series if one_series is
// set. Settings per series are cleared only without that limit, because a write to one series has
// just stored its value there.
std::vector<Command> clear_marker_props(const Value& doc, const std::string& base, bool one_series,
                                        std::uint64_t series, const std::string& property) {
  std::vector<Command> out;
  const Value* overrides = path::get(doc, base + ".overrides");
  if (overrides && overrides->is_object()) {
    for (const auto& item : overrides->items()) {
      if (one_series && item.key() != std::to_string(series)) continue;
      if (!item.value().is_object()) continue;
      for (const auto& point : item.value().items()) {
        if (!point.value().is_object() || !point.value().contains(property)) continue;
        const std::string p = base + ".overrides." + item.key() + "." + point.key() + "." + property;
        if (path::get(doc, p)) out.push_back(reading::delete_command(p));
      }
    }
  }
  if (!one_series) {
    const Value* series_settings = path::get(doc, base + ".series");
    if (series_settings && series_settings->is_object()) {
      for (const auto& item : series_settings->items()) {
        if (!item.value().is_object() || !item.value().contains(property)) continue;
        if (auto c = delete_prop(doc, base + ".series." + item.key() + "." + property)) out.push_back(std::move(*c));
      }
    }
  }
  return out;
}

// Handles the line menu for lines and areas alike; kind is also the document section the overrides
// are written to. Writes that do not fit the kind or the value type give NotMulti.
Outcome line_write(const Value& doc, std::string_view kind, const std::vector<std::uint64_t>& series,
                   std::string_view write_path, const Value& value) {
  const std::string k(kind);
  if (write_path == "line.seriesColor") {
    if (!value.is_string()) return NotMulti{};
    std::vector<Command> further;
    const std::string type = reading::chart_type(doc);
    // A new colour on a stacked area also brings the fill back to fixed settings, but only where
    // the document stores something else: a fillOpacity of 0.3 becomes 0.6, and a missing one
    // stays missing.
    if (kind == "area" && (type == "stackedArea" || type == "stackedArea100")) {
      const Value* fill_type = path::get(doc, "area.fillType");
      if (fill_type && !reading::is_text(fill_type, "solid")) further.push_back(change("area.fillType", "solid"));
      const Value* target = path::get(doc, "area.gradientTarget");
      if (target && !reading::is_text(target, "transparent"))
        further.push_back(change("area.gradientTarget", "transparent"));
      const std::pair<const char*, double> numbers[] = {{"area.fillOpacity", 0.6},
                                                        {"area.fillOpacityTop", 0.35},
                                                        {"area.fillOpacityBottom", 0.05},
                                                        {"area.strokeOpacity", 1.0}};
      for (const auto& [p, target_value] : numbers)
        if (differs_from(path::get(doc, p), target_value)) further.push_back(change(p, target_value));
    }
    return handled(series_colours(series, value.get_ref<const std::string&>(), std::move(further)));
  }
  if (write_path == "line.strokeStyle") {
    if (!value.is_string()) return NotMulti{};
    auto style = reading::stroke_style(value);
    // A style that cannot be read ends here as handled without a command, unlike in fan, where the
    // other kinds answer NotMulti.
    if (!style) return Handled{};
    std::vector<Command> list;
    for (auto n : series) {
      const std::string p = k + ".overrides." + std::to_string(n);
      list.push_back(change(p + ".width", style->width));
      list.push_back(change(p + ".strokeDashArray", Value(style->pattern)));
    }
    return handled(std::move(list));
  }
  if (write_path == "line.fillOpacity") {
    if (kind != "area") return NotMulti{};
    return handled(set_each(series, "area", "fillOpacity", value));
  }
  // Both paths share one branch because the axis role is taken from the value, not from the path.
  if (write_path == "line.axisToggle.primaryRange" || write_path == "line.axisToggle.secondaryRange") {
    if (!value.is_string()) return NotMulti{};
    return handled(combo::bind_series_to_axes(doc, series, value.get_ref<const std::string&>()));
  }
  if (starts_with(write_path, "line.smoothness.")) {
    if (kind != "line" || !value.is_boolean()) return NotMulti{};
    const bool smooth = value.get<bool>();
    std::vector<Command> list;
    for (auto n : series) {
      const std::string p = "line.overrides." + std::to_string(n);
      // Curve type and parameter are written as a pair, so switching smoothing off also replaces
      // the 0.85 left from switching it on.
      list.push_back(change(p + ".curveType", smooth ? "cardinal" : "linear"));
      list.push_back(change(p + ".curveParameter", smooth ? 0.85 : 1.0));
    }
    return handled(std::move(list));
  }
  if (starts_with(write_path, "line.drawPoints.")) return handled(set_each(series, k, "drawPoints", value));
  return NotMulti{};
}

Outcome fan(const Value& doc, const std::vector<std::string>& ids, std::uint64_t category_count,
            std::uint64_t series_count, std::string_view write_path, const Value& value) {
  const Selection s = parse(doc, ids);
  // The positions here are the case numbers of the switch below, so both must keep the same order.
  const std::size_t sizes[] = {s.line_series.size(), s.area_series.size(), s.slices.size(),
                               s.points.size(),      s.scatter.size(),     s.connectors.size()};
  int kinds = 0;
  int kind = -1;
  for (int i = 0; i < 6; ++i) {
    if (sizes[i] == 0) continue;
    ++kinds;
    kind = i;
  }
  // A mixed selection or a single element is no matter for this function.
  if (kinds != 1 || sizes[kind] < 2) return NotMulti{};

  switch (kind) {
    case 0:
      return line_write(doc, "line", s.line_series, write_path, value);
    case 1:
      if (starts_with(write_path, "line.smoothness.")) return NotMulti{};
      return line_write(doc, "area", s.area_series, write_path, value);
    case 2: {
      if (write_path == "fillAndStroke.fillColor") {
        if (!value.is_string()) return NotMulti{};
        return handled(series_colours(s.slices, value.get_ref<const std::string&>(), {}));
      }
      if (write_path == "fillAndStroke.strokeColor")
        return handled(pie_fields(doc, s.slices, series_count, {{"stroke", value}}));
      if (write_path == "fillAndStroke.resetStroke")
        return handled(pie_fields(doc, s.slices, series_count,
                                  {{"stroke", std::nullopt}, {"strokeWidth", std::nullopt},
                                   {"strokeDashArray", std::nullopt}}));
      if (write_path == "fillAndStroke.strokeStyle") {
        auto style = reading::stroke_style(value);
        if (!style) return NotMulti{};
        return handled(pie_fields(doc, s.slices, series_count,
                                  {{"strokeWidth", style->width}, {"strokeDashArray", Value(style->pattern)}}));
      }
      return NotMulti{};
    }
    case 3: {
      // These four paths change a single marker property each; the stroke style is handled apart
      // because it sets width and dashes together.
      const std::pair<std::string_view, const char*> simple[] = {{"fillAndStroke.size", "radius"},
                                                                 {"fillAndStroke.shape", "shape"},
                                                                 {"fillAndStroke.fillColor", "fill"},
                                                                 {"fillAndStroke.strokeColor", "stroke"}};
      for (const auto& [p, prop] : simple)
        if (write_path == p) return point_markers(doc, s.points, category_count, series_count, {{prop, value}});
      if (write_path == "fillAndStroke.strokeStyle") {
        auto style = reading::stroke_style(value);
        if (!style) return NotMulti{};
        return point_markers(doc, s.points, category_count, series_count,
                             {{"strokeWidth", style->width}, {"strokeDashArray", Value(style->pattern)}});
      }
      return NotMulti{};
    }
    case 4: {
      // Overrides are keyed by the point number alone; the series from the id is used only for
      // outlines.
      auto per_point = [&](std::initializer_list<std::pair<const char*, Value>> writes) {
        std::vector<Command> list;
        for (auto p : s.scatter)
          for (const auto& [prop, v] : writes) list.push_back(change("scatter.overrides." + std::to_string(p) + "." + prop, v));
        return handled(std::move(list));
      };
      if (write_path == "fillAndStroke.shape") return per_point({{"shape", value}});
      if (write_path == "fillAndStroke.fillColor") return per_point({{"color", value}});
      // An outline colour or width goes with the other half the outline
      // needs, each point by what it and its series hold.
      auto outline = [&](std::initializer_list<std::pair<const char*, Value>> writes) {
        std::vector<Command> list;
        for (std::size_t i = 0; i < s.scatter.size(); ++i) {
          const std::string base = "scatter.overrides." + std::to_string(s.scatter[i]) + ".";
          for (const auto& [prop, v] : writes) list.push_back(change(base + prop, v));
          // Only the first write is handed on; the writes that complete the outline can differ per
          // point and follow that point's own writes.
          const auto& [first, v] = *writes.begin();
          for (auto& [prop, rest] :
               toolbar::scatter_outline_rest(doc, s.scatter_series[i], s.scatter[i], first, v))
            list.push_back(change(base + prop, std::move(rest)));
        }
        return handled(std::move(list));
      };
      if (write_path == "fillAndStroke.strokeColor") return outline({{"stroke", value}});
      if (write_path == "fillAndStroke.resetColor" || write_path == "fillAndStroke.resetStroke") {
        const bool colour = write_path == "fillAndStroke.resetColor";
        std::vector<Command> list;
        for (auto p : s.scatter) {
          const std::string base = "scatter.overrides." + std::to_string(p) + ".";
          if (colour) {
            // Resetting removes the overrides instead of writing defaults, and only those that
            // exist.
            if (auto c = delete_prop(doc, base + "color")) list.push_back(std::move(*c));
            continue;
          }
          for (const char* prop : {"stroke", "strokeWidth", "strokeDashArray"})
            if (auto c = delete_prop(doc, base + prop)) list.push_back(std::move(*c));
        }
        return handled(std::move(list));
      }
      if (write_path == "fillAndStroke.strokeStyle") {
        auto style = reading::stroke_style(value);
        if (!style) return NotMulti{};
        return outline({{"strokeWidth", style->width}, {"strokeDashArray", Value(style->pattern)}});
      }
      return NotMulti{};
    }
    case 5: {
      // Collects the members to set first, so that one loop below can serve both colour and stroke
      // style.
      std::vector<std::pair<const char*, Value>> members;
      if (write_path == "waterfallConnector.lineColor") {
        members = {{"connectorColor", value}};
      } else if (write_path == "waterfallConnector.strokeStyle") {
        auto style = reading::stroke_style(value);
        if (!style) return NotMulti{};
        members = {{"connectorWidth", style->width}, {"connectorDasharray", Value(style->pattern)}};
      } else {
        return NotMulti{};
      }
      std::vector<Command> list;
      for (auto i : s.connectors) {
        const std::string p = "waterfall.connectorOverrides." + std::to_string(i);
        // Starts from the stored style, so a colour change keeps a connector's width and dashes
        // although the whole object is written.
        Value style = reading::object_at(doc, p);
        for (const auto& [m, v] : members) style[m] = v;
        list.push_back(change(p, std::move(style)));
      }
      return handled(std::move(list));
    }
  }
  return NotMulti{};
}

}  // namespace plv_pptx_ui_model::menus::multi
