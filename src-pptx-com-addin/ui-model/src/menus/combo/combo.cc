/*
 * Answers what the series menu shows for a chart document and builds the writes that a change of
 * series type or axis needs. The readers take a const document and return plain values; the
 * writers return path and value pairs that commands() turns into one combined command. A type
 * change gathers its own writes first, applies them to a copy of the document and lets
 * resolve_writes pick the chart type from that copy. Axis binding is stored on the secondary side
 * only, so a series counts as primary when that side's list does not name it.
 */
#include "plv_pptx_ui_model/menus/combo.h"

#include <algorithm>

#include "menus/reading.h"

namespace plv_pptx_ui_model::menus::combo {

using commands::Command;
using plv_json::Value;
using reading::is_text;
using reading::text_at;

namespace {

// The order settles ties: position_of returns the first side in this list whose id matches.
constexpr const char* kSides[] = {"left", "right", "bottom", "top"};

std::string index_text(std::uint64_t i) { return std::to_string(i); }

// An empty string counts as not stored, so the callers go on to their own defaults.
std::optional<std::string> stored_type(const Value& doc, std::uint64_t i) {
  auto t = text_at(doc, "combo.seriesTypes." + index_text(i));
  if (t && !t->empty()) return t;
  return std::nullopt;
}

bool one_of(const std::string& s, std::initializer_list<const char*> list) {
  for (const char* l : list)
    if (s == l) return true;
  return false;
}

Value numbers(const std::vector<std::uint64_t>& list) {
  Value out = Value::array();
  for (auto n : list) out.push_back(n);
  return out;
}

bool contains(const std::vector<std::uint64_t>& list, std::uint64_t n) {
  return std::find(list.begin(), list.end(), n) != list.end();
}

}  // namespace

std::uint64_t series_count(const Value& doc) { return reading::series_count(doc); }

std::optional<std::string> position_of(const Value& doc, std::string_view axis_id) {
  for (const char* side : kSides)
    if (is_text(path::get(doc, std::string("axes.") + side + ".id"), axis_id)) return std::string(side);
  return std::nullopt;
}

// A stored type wins, then the chart type decides; for other charts, such as a combo, series 0 is
// a line and the rest are bars. Unlike fallback_type, this does not read combo.baseChartType.
std::string panel_type(const Value& doc, std::uint64_t i) {
  if (auto t = stored_type(doc, i)) return *t;
  const std::string type = reading::chart_type(doc);
  if (type == "clusteredBar" || type == "stackedBar") return "bar";
  if (type == "line") return "line";
  return i == 0 ? "line" : "bar";
}

// The default when no type is stored: a base of "line" makes the series a line, another truthy
// base makes it a bar, and without a base only series 0 is a line.
std::string fallback_type(const Value& doc, std::uint64_t i) {
  const Value* base = path::get(doc, "combo.baseChartType");
  if (reading::truthy(base)) return is_text(base, "line") ? "line" : "bar";
  return i == 0 ? "line" : "bar";
}

// The override lets a caller ask about a type that is not yet in the document; it wins over the
// stored type, but for its own series only.
std::string series_type(const Value& doc, std::uint64_t i,
                        const std::optional<std::pair<std::uint64_t, std::string>>& override_type) {
  if (override_type && override_type->first == i) return override_type->second;
  if (auto t = stored_type(doc, i)) return *t;
  return fallback_type(doc, i);
}

// Entries that are not whole numbers of zero or more are skipped, while order and duplicates stay:
// [2, -1, 1.5, 0] reads as [2, 0]. A missing side or a value that is no list gives an empty
// result.
std::vector<std::uint64_t> bound(const Value& doc, std::string_view side) {
  std::vector<std::uint64_t> out;
  const Value* list = path::get(doc, "axes." + std::string(side) + ".boundSeries");
  if (!list || !list->is_array()) return out;
  for (const Value& e : *list) {
    if (e.is_number_unsigned()) {
      out.push_back(e.get<std::uint64_t>());
    } else if (e.is_number_integer()) {
      if (e.get<std::int64_t>() >= 0) out.push_back(e.get<std::uint64_t>());
    }
  }
  return out;
}

// Only a stored false hides a series; a missing or non-boolean override leaves it visible.
bool visible(const Value& doc, std::uint64_t i) {
  const Value* v = path::get(doc, "seriesVisibility.overrides." + index_text(i));
  return !(v && v->is_boolean() && !v->get<bool>());
}

std::string series_axis_role(const Value& doc, std::uint64_t i) {
  auto side = position_of(doc, "secondaryRange");
  if (side && contains(bound(doc, *side), i)) return "secondaryRange";
  return "primaryRange";
}

bool shows_type_column(const Value& doc) {
  return one_of(reading::chart_type(doc), {"line", "combo", "stackedBar", "clusteredBar"});
}

bool shows_axis_column(const Value& doc) {
  const std::string type = reading::chart_type(doc);
  if (type == "line") return true;
  if (type != "combo") return false;
  const std::uint64_t n = series_count(doc);
  for (std::uint64_t i = 0; i < n; ++i)
    if (panel_type(doc, i) == "line") return true;
  return false;
}

std::string type_toggle_value(const Value& doc, std::uint64_t i) {
  if (panel_type(doc, i) == "line") return "line";
  const std::string type = reading::chart_type(doc);
  if (type == "clusteredBar" || (type == "combo" && is_text(path::get(doc, "combo.barLayout"), "clustered")))
    return "clustered";
  return "stacked";
}

std::vector<AxisOption> axis_toggle_options(const Value& doc) {
  auto label = [](const std::string& side) -> std::string {
    if (side == "top") return "Top axis";
    if (side == "bottom") return "Bottom axis";
    if (side == "right") return "Right axis";
    return "Left axis";
  };
  const std::string primary = position_of(doc, "primaryRange").value_or("left");
  const std::string secondary = position_of(doc, "secondaryRange").value_or("right");
  AxisOption p{"primaryRange", label(primary)};
  AxisOption s{"secondaryRange", label(secondary)};
  // The option on the left or top side comes first. With primary on the right and secondary on the
  // left the pair is swapped to "Left axis", "Right axis"; if both or neither are far sides,
  // primary stays first.
  const bool primary_far = primary == "right" || primary == "bottom";
  const bool secondary_far = secondary == "right" || secondary == "bottom";
  if (primary_far && !secondary_far) return {s, p};
  return {p, s};
}

// Switches an axis on or off when its number of visible series moves between zero and above zero.
// With three visible series, going from [] to [2] turns the given side on (0 to 1), while the
// primary axis goes from 3 to 2 and gets no write.
Writes axis_transitions(const Value& doc, std::string_view side, const std::vector<std::uint64_t>& before,
                        const std::vector<std::uint64_t>& after) {
  Writes out;
  auto shown = [&](const std::vector<std::uint64_t>& list) {
    std::uint64_t n = 0;
    for (auto i : list) n += visible(doc, i) ? 1 : 0;
    return n;
  };
  auto apply = [&](const std::string& s, std::uint64_t was, std::uint64_t now) {
    if ((was == 0) == (now == 0)) return;
    const bool on = now > 0;
    out.push_back({"axes." + s + ".visible", on});
    out.push_back({"axes." + s + ".enabled", on});
  };
  apply(std::string(side), shown(before), shown(after));
  // The primary axis has no list of its own here, so its count is the visible series that the
  // given list leaves out.
  if (auto primary = position_of(doc, "primaryRange")) {
    const std::uint64_t n = series_count(doc);
    std::uint64_t was = 0, now = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
      if (!visible(doc, i)) continue;
      was += contains(before, i) ? 0 : 1;
      now += contains(after, i) ? 0 : 1;
    }
    apply(*primary, was, now);
  }
  return out;
}

std::optional<Command> commands(Writes writes) {
  std::vector<Command> list;
  for (auto& w : writes) list.push_back(Command::change_property(w.path, std::move(w.value)));
  return reading::combine(std::move(list));
}

// Adds the series to the secondary side's list, or takes them out for a role other than
// "secondaryRange". With [1] bound and series {1, 3}, the secondary role gives [1, 3] and the
// primary role gives []. Without series or a secondary axis there is no command.
std::optional<Command> bind_series_to_axes(const Value& doc, const std::vector<std::uint64_t>& series,
                                           std::string_view role) {
  if (series.empty()) return std::nullopt;
  auto side = position_of(doc, "secondaryRange");
  if (!side) return std::nullopt;
  const std::vector<std::uint64_t> old_list = bound(doc, *side);
  std::vector<std::uint64_t> list = old_list;
  if (role == "secondaryRange") {
    for (auto s : series)
      if (!contains(list, s)) list.push_back(s);
  } else {
    list.erase(std::remove_if(list.begin(), list.end(), [&](std::uint64_t n) { return contains(series, n); }),
               list.end());
  }
  Writes writes;
  // An unchanged list is not written, and axis_transitions then adds nothing either, because both
  // counts are equal.
  if (list != old_list) writes.push_back({"axes." + *side + ".boundSeries", numbers(list)});
  for (auto& w : axis_transitions(doc, *side, old_list, list)) writes.push_back(std::move(w));
  return commands(std::move(writes));
}

namespace {

bool valid_anchor(const Value* v, const std::vector<std::uint64_t>& non_line) {
  if (!v) return false;
  std::uint64_t n = 0;
  if (v->is_number_unsigned()) {
    n = v->get<std::uint64_t>();
  } else if (v->is_number_integer() && v->get<std::int64_t>() >= 0) {
    n = v->get<std::uint64_t>();
  } else {
    return false;
  }
  return contains(non_line, n);
}

// Fits arrow anchors to a new bar layout. Both collections are rebuilt from copies, entries that
// are no objects are carried over as they are, and a collection is written back only if something
// in it changed.
void reconcile_arrows(const Value& doc, const std::string& layout, std::uint64_t changed,
                      const std::vector<std::uint64_t>& non_line, Writes& writes) {
  for (const char* name : {"differenceArrows", "cagrs"}) {
    const std::string p = std::string("annotations.") + name;
    const Value* coll = path::get(doc, p);
    if (!coll || !coll->is_object()) continue;
    Value rebuilt = Value::object();
    bool touched = false;
    for (const auto& item : coll->items()) {
      const Value& arrow = item.value();
      if (!arrow.is_object()) {
        rebuilt[item.key()] = arrow;
        continue;
      }
      Value a = arrow;
      if (layout == "stacked") {
        const Value* start = plv_json::find(a, "start");
        const Value* end = plv_json::find(a, "end");
        // Without series anchors an arrow is told apart by its categories alone, so one that
        // starts and ends at the same category has no span left and is dropped.
        if (start && end && start->is_number() && end->is_number() &&
            start->get<double>() == end->get<double>()) {
          touched = true;
          continue;
        }
        const Value* ss = plv_json::find(a, "startSeries");
        const Value* es = plv_json::find(a, "endSeries");
        if ((ss && !ss->is_null()) || (es && !es->is_null())) {
          if (!(ss && ss->is_null() && es && es->is_null())) touched = true;
          a["startSeries"] = nullptr;
          a["endSeries"] = nullptr;
        }
      } else {
        // Clustered arrows need a non-line series at both ends. If series 1 has just become a bar
        // and non_line is {1, 2}, an arrow from 0 to 2 becomes one from 1 to 2.
        for (const char* m : {"startSeries", "endSeries"}) {
          if (valid_anchor(plv_json::find(a, m), non_line)) continue;
          a[m] = changed;
          touched = true;
        }
      }
      rebuilt[item.key()] = std::move(a);
    }
    if (touched) writes.push_back({p, std::move(rebuilt)});
  }
}

}  // namespace

// Collects all writes for one series taking a new type. The document itself is not changed on the
// way, so the checks in between read the old state and must be told about the new type.
Command series_type_change(const Value& doc, std::uint64_t i, std::string_view new_type,
                           const std::optional<std::string>& layout) {
  Writes writes;
  const std::string type = reading::chart_type(doc);
  writes.push_back({"combo.seriesTypes." + index_text(i), Value(new_type)});
  bool layout_change = false;
  if (new_type == "bar" && layout && (*layout == "clustered" || *layout == "stacked") &&
      !is_text(path::get(doc, "combo.barLayout"), *layout)) {
    writes.push_back({"combo.barLayout", Value(*layout)});
    layout_change = true;
  }
  const std::uint64_t n = series_count(doc);
  if (new_type == "bar" && one_of(type, {"line", "combo", "stackedBar", "clusteredBar"})) {
    auto side = position_of(doc, "secondaryRange");
    const std::vector<std::uint64_t> old_list = side ? bound(doc, *side) : std::vector<std::uint64_t>{};
    // The changed series goes in first without a check, since the document may still call it a
    // line.
    std::vector<std::uint64_t> non_line{i};
    for (std::uint64_t j = 0; j < n; ++j)
      if (j != i && series_type(doc, j) != "line") non_line.push_back(j);
    if (layout_change) reconcile_arrows(doc, *layout, i, non_line, writes);
    std::vector<std::uint64_t> list;
    // Only lines may stay bound to the secondary side, so this drops the other non-line series
    // too, not just the changed one.
    for (auto b : old_list)
      if (!contains(non_line, b)) list.push_back(b);
    if (side && list != old_list) {
      writes.push_back({"axes." + *side + ".boundSeries", numbers(list)});
      for (auto& w : axis_transitions(doc, *side, old_list, list)) writes.push_back(std::move(w));
    }
  }
  if (type == "combo" && new_type != "bar" && series_type(doc, i) == "bar") {
    // The override makes the changed series count with its new type. When no visible bar is left,
    // both arrow collections are emptied, as they have no bars to attach to.
    const std::pair<std::uint64_t, std::string> over{i, std::string(new_type)};
    bool bar_left = false;
    for (std::uint64_t j = 0; j < n && !bar_left; ++j)
      bar_left = visible(doc, j) && series_type(doc, j, over) == "bar";
    if (!bar_left) {
      for (const char* name : {"differenceArrows", "cagrs"}) {
        const std::string p = std::string("annotations.") + name;
        const Value* coll = path::get(doc, p);
        if (coll && coll->is_object() && !coll->empty()) writes.push_back({p, Value::object()});
      }
    }
  }
  // resolve_writes must see the new series type and bar layout, so the writes so far go into a
  // copy first; on the old document it would judge the old mix.
  Value copy = doc;
  for (const auto& w : writes) path::set(copy, w.path, w.value);
  for (auto& w : resolve_writes(copy)) writes.push_back(std::move(w));
  // The series type is written unconditionally above, so the list behind this dereference has at
  // least one entry.
  return *commands(std::move(writes));
}

// Picks the chart type that fits the mix of series types: both kinds give "combo", lines alone
// "line", and otherwise a bar type. It returns no writes for other chart types, without stored
// series types, or when the type already fits.
Writes resolve_writes(const Value& doc) {
  Writes out;
  const std::string type = reading::chart_type(doc);
  const Value* types = path::get(doc, "combo.seriesTypes");
  if (!one_of(type, {"combo", "stackedBar", "line", "clusteredBar"}) || !types || !types->is_object() ||
      types->empty())
    return out;
  const Value* rows = plv_json::find(doc, "seriesData");
  const bool enough = rows && rows->is_array() && rows->size() >= 2;
  bool any_line = false, any_other = false;
  if (enough) {
    // One entry of seriesData is not counted as a series, hence the minimum of two entries above.
    const std::uint64_t n = rows->size() - 1;
    const auto base = text_at(doc, "combo.baseChartType");
    for (std::uint64_t i = 0; i < n; ++i) {
      std::string t;
      if (auto s = stored_type(doc, i)) {
        t = *s;
      } else if (type == "line") {
        t = "line";
      } else if (type == "stackedBar" || type == "clusteredBar") {
        t = "bar";
      } else if (base && *base == "line") {
        t = "line";
      } else if (base && !base->empty()) {
        t = "bar";
      } else {
        t = i == 0 ? "line" : "bar";
      }
      (t == "line" ? any_line : any_other) = true;
    }
  }
  const auto layout = text_at(doc, "combo.barLayout");
  if (enough && any_line && any_other) {
    if (type == "combo") return out;
    // The old type is kept as the base, which later decides series without a stored type. A
    // clusteredBar chart whose series 0 becomes a line gets base "clusteredBar", layout
    // "clustered" and type "combo".
    out.push_back({"combo.baseChartType", Value(type)});
    std::string l = type == "clusteredBar" ? "clustered" : layout && !layout->empty() ? *layout : "stacked";
    out.push_back({"combo.barLayout", Value(l)});
    out.push_back({"chartType", "combo"});
    return out;
  }
  if (enough && any_line) {
    if (type == "line") return out;
    if (type == "combo") {
      out.push_back({"chartType", "line"});
      return out;
    }
    out.push_back({"combo.baseChartType", Value(type)});
    if (type == "clusteredBar") out.push_back({"combo.barLayout", "clustered"});
    out.push_back({"chartType", "line"});
    return out;
  }
  std::string target;
  // Reached when no line was found, or when there is too little data to tell. The stored layout
  // picks the bar type, and the base type is asked only if no layout is stored.
  if (layout && *layout == "clustered") {
    target = "clusteredBar";
  } else if (layout && !layout->empty()) {
    target = "stackedBar";
  } else {
    target = is_text(path::get(doc, "combo.baseChartType"), "clusteredBar") ? "clusteredBar" : "stackedBar";
  }
  if (type == target) return out;
  if (type != "combo") out.push_back({"combo.baseChartType", Value(target)});
  out.push_back({"chartType", Value(target)});
  return out;
}

}  // namespace plv_pptx_ui_model::menus::combo
