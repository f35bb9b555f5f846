/*
 * Turns a selection of chart element keys into one command holding the edits that hide or remove
 * those elements, and maps element ids to such keys. delete_action sorts the keys first: whole
 * objects are set aside, switches such as the legend become one visible flag each, and prefixed
 * keys go to a step for their element kind. The steps read the stored document, which stays
 * unchanged, and append edits to a shared Builder. Stored values never reflect edits already
 * queued, so two steps writing the same path must share one edit, as the pie label steps do.
 */
#include "plv_pptx_ui_model/delete_action.h"

#include <algorithm>
#include <array>

#include "menus/reading.h"
#include "plv_pptx_ui_model/menus/toolbar.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::delete_action {

using commands::Command;
using commands::Edit;
using menus::reading::starts_with;
using plv_json::Value;

// Walks down the names, creating objects on the way, and marks the last one hidden. With
// {"byIndex", "2"} an empty target becomes {"byIndex": {"2": {"visible": false}}}. Other members
// of objects already on the path, such as a colour, are kept; a value on the path that is not an
// object is replaced by one.
void hide_at(Value& target, const std::vector<std::string>& names) {
  if (!target.is_object()) target = Value::object();
  Value* cur = &target;
  for (const std::string& name : names) {
    Value& member = (*cur)[name];
    if (!member.is_object()) member = Value::object();
    cur = &member;
  }
  (*cur)["visible"] = false;
}

namespace {

// Keys with these prefixes belong to the steps that delete_action runs after sorting, so they are
// neither whole objects nor switches. A new step needs its prefix here, or its keys could also be
// matched by the object and switch tests.
constexpr std::array<std::string_view, 10> kStepPrefixes = {
    "break-",      "gridLine-",     "axisLabel-",      "dataLabel-",       "totalLabel-",
    "seriesLabel-", "pieCenterLabel-", "arrowLabelPart::", "linePoint-", "waterfallConnector-"};

bool has_step_prefix(std::string_view key) {
  for (std::string_view p : kStepPrefixes)
    if (starts_with(key, p)) return true;
  return false;
}

// The range check comes before the cast because the lists in the facts hold 32-bit numbers.
// Without it 4294967296 would wrap to 0 and pass for series 0.
std::optional<std::uint32_t> parse_u32(std::string_view s) {
  auto n = path::parse_index(s);
  if (!n || *n > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

bool listed(const std::vector<std::uint32_t>& list, std::uint32_t n) {
  return std::find(list.begin(), list.end(), n) != list.end();
}

// Tells whether the key names a record that is deleted as a whole through commands::delete_edit,
// rather than hidden by a flag. Step prefixes are ruled out first, so an annotation whose key
// happens to start with one is still left to the step.
bool is_object_key(const Value& doc, std::string_view key) {
  if (has_step_prefix(key)) return false;
  // The title, subtitle and footnote are fixed parts of the chart with a visible switch in
  // switch_path, so they are kept out of the multiline objects here.
  if (starts_with(key, "multiline-") && key != "multiline-title" && key != "multiline-subtitle" &&
      key != "multiline-footnote")
    return true;
  if (const Value* lines = doc.is_object() ? plv_json::find(doc, "multilines") : nullptr; lines && lines->is_array()) {
    for (const Value& line : *lines) {
      if (!line.is_object() || !menus::reading::is_text(plv_json::find(line, "id"), key)) continue;
      // A line of text counts when its "deletable" is a truthy plain value; an object or array
      // there does not count.
      const Value* d = plv_json::find(line, "deletable");
      if (d && !d->is_structured() && menus::reading::truthy(d)) return true;
    }
  }
  // Arrow keys carry no prefix that tells them apart, so they are recognised by being present in
  // one of the stored collections.
  for (const char* c : {"annotations.cagrs", "annotations.differenceArrows", "annotations.levelArrows"}) {
    const Value* coll = path::get(doc, c);
    if (coll && coll->is_object() && coll->contains(key)) return true;
  }
  return starts_with(key, "level-line-") || starts_with(key, "shaded-region-");
}

// Gives the path of the flag that hides the element, or none. Parts of one element share a path:
// "legend", "legend-labels" and a "legendIcon-" key all lead to "legend.visible", which is why the
// caller removes duplicates.
std::optional<std::string> switch_path(const Value& doc, std::string_view key) {
  if (key == "legend" || key == "legend-labels" || key == "legend-markers" || starts_with(key, "legendText-") ||
      starts_with(key, "legendIcon-"))
    return "legend.visible";
  if (key == "sizeKey" || key == "sizeKey-labels" || key == "sizeKey-circles") return "sizeKey.visible";
  if (key == "sizeKey-title") return "sizeKey.titleVisible";
  if (key == "multiline-title") return "title.visible";
  if (key == "multiline-subtitle") return "subtitle.visible";
  if (key == "multiline-footnote") return "footnote.visible";
  for (const char* side : {"left", "right", "bottom", "top"}) {
    if (key != std::string("axis-") + side) continue;
    auto id = menus::reading::text_at(doc, std::string("axes.") + side + ".id");
    // An axis can be switched off only in a value role. For an axis with another id the result is
    // none, and its key then leads to no edit at all.
    if (id && (*id == "primaryRange" || *id == "secondaryRange")) return std::string("axes.") + side + ".visible";
    return std::nullopt;
  }
  return std::nullopt;
}

// Members of a gridline entry compared with its base.
bool repeats_base(const Value& entry, const Value& base) {
  for (const char* m : {"visible", "color", "width", "dashArray"}) {
    const Value* e = plv_json::find(entry, m);
    // A member the entry leaves out does not count as a difference, while one it has and the base
    // lacks does.
    if (!e) continue;
    const Value* b = plv_json::find(base, m);
    if (!b || !plv_json::equal(*e, *b)) return false;
  }
  return true;
}

// Collects the edits in the order the steps make them. It refers to the document without copying
// it, so the document must outlive the builder. Edits are only appended, which keeps an index into
// the list valid from one step to the next.
struct Builder {
  const Value& doc;
  std::vector<Edit> edits;
  void set(std::string p, Value v) { edits.push_back(Edit::set(std::move(p), std::move(v))); }
};

// Works side by side. If the selection covers all the gridlines the facts list for a side, the
// gridlines are switched off as a group; otherwise the selected ones get an override each.
void gridlines(Builder& b, const std::vector<std::string>& keys, const DeleteFacts& facts) {
  for (const char* side : {"left", "right", "bottom", "top"}) {
    const std::string prefix = std::string("gridLine-") + side + "-";
    std::vector<std::string> selected;
    for (const auto& k : keys)
      if (starts_with(k, prefix)) selected.push_back(k);
    if (selected.empty()) continue;
    const std::string base_path = std::string("axes.") + side + ".gridlines";
    const Value base = menus::reading::object_at(b.doc, base_path);
    std::vector<std::string> scene;
    for (const auto& k : facts.gridline_keys)
      if (starts_with(k, prefix)) scene.push_back(k);
    // An empty list from the facts must not count as fully selected, or the loop below would leave
    // the flag true and a single key would switch off the whole side.
    bool whole = !scene.empty();
    for (const auto& s : scene) whole = whole && std::find(selected.begin(), selected.end(), s) != selected.end();
    if (whole) {
      b.set(base_path + ".visible", false);
      // The overrides are emptied along with the switch, so no entry for a single gridline
      // outlives it.
      b.set(base_path + ".overrides", Value::object());
      continue;
    }
    const Value* stored = plv_json::find(base, "overrides");
    Value overrides = stored && stored->is_object() ? *stored : Value::object();
    for (const auto& k : selected) {
      // The rest of the key names the override entry: "gridLine-left-20" gives "20".
      const std::string gridline = k.substr(prefix.size());
      hide_at(overrides, {gridline});
      // An entry that says nothing beyond its base is dropped. If the base already has visible
      // false and the entry holds just that, storing it would add nothing; an entry with its own
      // colour stays.
      if (repeats_base(overrides[gridline], base)) overrides.erase(gridline);
    }
    b.set(base_path + ".overrides", std::move(overrides));
  }
}

// Splits each key after the side into an index and a value, and files the hidden label under one
// of the two, depending on the axis and chart type. The top side has no step here, so its label
// keys produce no edit.
void axis_labels(Builder& b, const std::vector<std::string>& keys, const DeleteFacts& facts,
                 const std::string& type) {
  for (const char* side : {"left", "bottom", "right"}) {
    const std::string prefix = std::string("axisLabel-") + side + "-";
    std::vector<std::string_view> rests;
    for (const auto& k : keys)
      if (starts_with(k, prefix)) rests.push_back(std::string_view(k).substr(prefix.size()));
    if (rests.empty()) continue;
    if (std::string_view(side) == "right") {
      const Value* right = path::get(b.doc, "axes.right");
      // Skipping a missing or null right axis keeps the edit from writing label overrides for an
      // axis the document does not have.
      if (!right || right->is_null()) continue;
    }
    const std::string p = std::string("axes.") + side + ".labels.overrides";
    Value overrides = menus::reading::object_at(b.doc, p);
    // Both maps are made objects even though one of them is used per side, so the written
    // overrides have the same shape either way.
    for (const char* m : {"byIndex", "byValue"})
      if (!overrides[m].is_object()) overrides[m] = Value::object();
    // Labels go by position on the bottom axis, except on scatter charts, where they go by value
    // as on the left and right. The two mekko types go by position whatever is_scatter says.
    const bool by_index =
        std::string_view(side) == "bottom" && (!facts.is_scatter || type == "mekko" || type == "barMekko");
    for (std::string_view rest : rests) {
      // Only the first dash separates, so a negative value keeps its sign: "3--5" splits into
      // index "3" and value "-5".
      std::size_t dash = rest.find('-');
      std::string index(rest.substr(0, dash));
      std::string value = dash == std::string_view::npos ? std::string() : std::string(rest.substr(dash + 1));
      if (by_index) {
        hide_at(overrides, {"byIndex", index});
      } else {
        hide_at(overrides, {"byValue", value});
      }
    }
    b.set(p, std::move(overrides));
  }
}

// Both parts stay text because they become member names in the overrides. The order of the parts
// differs between key kinds: "dataLabel-4-1" is point 4 of series 1, while "linePoint-4-1" is
// point 1 of series 4.
struct LabelKey {
  std::string point;
  std::string series;
};

// Per-series bar label overrides, series by numeric value.
void bar_series_labels(Builder& b, const std::vector<LabelKey>& kept) {
  std::vector<std::string> series;
  for (const auto& k : kept) series.push_back(k.series);
  std::stable_sort(series.begin(), series.end(), [](const std::string& x, const std::string& y) {
    return *path::parse_index(x) < *path::parse_index(y);
  });
  // Equal names must be adjacent for unique to drop them, which the sort has ensured: "10", "2",
  // "2" becomes "2", "2", "10" and then "2", "10". Each series then gets one write that holds all
  // its hidden labels.
  series.erase(std::unique(series.begin(), series.end()), series.end());
  for (const auto& s : series) {
    const std::string p = "bar.series." + s + ".overrides";
    Value overrides = menus::reading::object_at(b.doc, p);
    for (const auto& k : kept)
      if (k.series == s) hide_at(overrides, {k.point, "dataLabel"});
    b.set(p, std::move(overrides));
  }
}

// Returns the index of the edit that wrote "pie.dataLabels.overrides", if any.
std::optional<std::size_t> data_labels(Builder& b, const std::vector<std::string>& keys, const DeleteFacts& facts,
                                       const std::string& type) {
  std::vector<LabelKey> labels;
  for (const auto& k : keys) {
    if (!starts_with(k, "dataLabel-")) continue;
    auto pieces = menus::reading::split_all(k, "-");
    // A key that does not split into exactly three pieces is ignored.
    if (pieces.size() != 3) continue;
    labels.push_back({std::string(pieces[1]), std::string(pieces[2])});
  }
  if (labels.empty()) return std::nullopt;

  // Starts from the stored overrides, so labels hidden earlier stay hidden. Line and area charts
  // nest the point under its series; a pie has one level, keyed by the last piece of the label
  // key.
  auto nested = [&](const char* p, bool series_first) {
    Value overrides = menus::reading::object_at(b.doc, p);
    for (const auto& l : labels) {
      if (series_first) {
        hide_at(overrides, {l.series, l.point});
      } else {
        hide_at(overrides, {l.series});
      }
    }
    b.set(p, std::move(overrides));
  };
  if (type == "pie") {
    nested("pie.dataLabels.overrides", false);
    // An index rather than a pointer is handed on, because later appends can move the edits in
    // memory.
    return b.edits.size() - 1;
  }
  if (type == "line") {
    nested("line.dataLabels.overrides", true);
    return std::nullopt;
  }
  if (type == "stackedArea" || type == "stackedArea100") {
    nested("area.dataLabels.overrides", true);
    return std::nullopt;
  }
  if (type == "scatter") {
    const Value* stored = path::get(b.doc, "scatter.dataLabels.overrides");
    // Scatter overrides are an array whose position is the point number, so gaps are filled with
    // null. With one stored entry and point 3, entries 1 to 3 are added as null and entry 3 then
    // becomes an object with visible false.
    Value list = stored && stored->is_array() ? *stored : Value::array();
    // Points past the chart's own data do not exist; they are not padded in.
    const std::uint64_t bound = path::index_bound(b.doc);
    for (const auto& l : labels) {
      auto point = path::parse_index(l.point);
      if (!point || *point >= bound) continue;
      while (list.size() <= *point) list.push_back(nullptr);
      Value& e = list[static_cast<std::size_t>(*point)];
      if (!e.is_object()) e = Value::object();
      e["visible"] = false;
    }
    b.set("scatter.dataLabels.overrides", std::move(list));
    return std::nullopt;
  }
  const bool bar = type == "stackedBar" || type == "clusteredBar" || type == "stackedBar100";
  const bool cells = type == "mekko" || type == "barMekko" || type == "waterfall";
  if (bar || cells) {
    std::vector<LabelKey> totals;
    std::vector<LabelKey> kept;
    for (const auto& l : labels) {
      // A "total" label has its own place only in a waterfall; for the other types of this branch
      // the key is dropped. It must be caught before the numeric test, which would reject it.
      if (l.series == "total") {
        if (type == "waterfall") totals.push_back(l);
      } else if (parse_u32(l.point) && parse_u32(l.series)) {
        kept.push_back(l);
      }
    }
    // With nothing usable in the selection no edit is made, rather than one that writes the stored
    // overrides back unchanged.
    if (kept.empty() && totals.empty()) return std::nullopt;
    // These types keep one map for the chart, by column and then series or "total". Plain bar
    // types keep a map per series, by column.
    if (cells) {
      const std::string p = type + ".overrides";
      Value overrides = menus::reading::object_at(b.doc, p);
      for (const auto& l : totals) hide_at(overrides, {l.point, "total", "dataLabel"});
      for (const auto& l : kept) hide_at(overrides, {l.point, l.series, "dataLabel"});
      b.set(p, std::move(overrides));
    } else {
      bar_series_labels(b, kept);
    }
    return std::nullopt;
  }
  if (type == "combo") {
    std::vector<LabelKey> bars;
    std::vector<LabelKey> lines;
    for (const auto& l : labels) {
      auto s = parse_u32(l.series);
      // Both numbers must parse: the series chooses the list, and bar_series_labels relies on it
      // being numeric.
      if (!parse_u32(l.point) || !s) continue;
      (listed(facts.combo_line_series, *s) ? lines : bars).push_back(l);
    }
    bar_series_labels(b, bars);
    if (!lines.empty()) {
      Value overrides = menus::reading::object_at(b.doc, "line.dataLabels.overrides");
      for (const auto& l : lines) hide_at(overrides, {l.series, l.point});
      b.set("line.dataLabels.overrides", std::move(overrides));
    }
  }
  return std::nullopt;
}

// Hides point markers on line and area charts, and in a combination chart only for the series the
// facts list as lines. For other types the keys are dropped and nothing is written.
void line_points(Builder& b, const std::vector<std::string>& keys, const DeleteFacts& facts,
                 const std::string& type) {
  const bool area = type == "stackedArea" || type == "stackedArea100";
  std::vector<LabelKey> kept;
  for (const auto& k : keys) {
    if (!starts_with(k, "linePoint-")) continue;
    auto pieces = menus::reading::split_all(k, "-");
    if (pieces.size() < 3) continue;
    bool keep = type == "line" || area;
    if (type == "combo") {
      auto s = parse_u32(pieces[1]);
      keep = s && listed(facts.combo_line_series, *s);
    }
    // The key has the series before the point, so the pieces are swapped into the struct here.
    if (keep) kept.push_back({std::string(pieces[2]), std::string(pieces[1])});
  }
  if (kept.empty()) return;
  const std::string p = std::string(area ? "area" : "line") + ".pointMarker.overrides";
  Value overrides = menus::reading::object_at(b.doc, p);
  for (const auto& k : kept) hide_at(overrides, {k.series, k.point});
  b.set(p, std::move(overrides));
}

void total_labels(Builder& b, const std::vector<std::string>& keys) {
  // Read when the first matching key turns up, so having a value also records that there is
  // something to write.
  std::optional<Value> overrides;
  for (const auto& k : keys) {
    if (!starts_with(k, "totalLabel-")) continue;
    if (!overrides) overrides = menus::reading::object_at(b.doc, "annotations.totals.overrides");
    std::string_view rest = std::string_view(k).substr(11);
    std::size_t dash = rest.find('-');
    // A key without a further dash hides one entry, such as "2". With one, as in "2-5", the entry
    // "5" inside "2" is hidden, and anything after a second dash stays part of that inner name.
    if (dash == std::string_view::npos) {
      hide_at(*overrides, {std::string(rest)});
    } else {
      hide_at(*overrides, {std::string(rest.substr(0, dash)), std::string(rest.substr(dash + 1))});
    }
  }
  if (overrides) b.set("annotations.totals.overrides", std::move(*overrides));
}

// Must run after data_labels, whose edit index it takes. On a pie, hiding the series label of a
// slice the facts list as outside hides that slice's data label too.
void series_labels(Builder& b, const std::vector<std::string>& keys, const DeleteFacts& facts,
                   const std::string& type, std::optional<std::size_t> pie_edit) {
  std::vector<std::string> rests;
  for (const auto& k : keys)
    if (starts_with(k, "seriesLabel-")) rests.push_back(k.substr(12));
  if (rests.empty()) return;
  Value overrides = menus::reading::object_at(b.doc, "seriesLabels.overrides");
  for (const auto& r : rests) hide_at(overrides, {r});
  b.set("seriesLabels.overrides", std::move(overrides));
  if (type != "pie") return;
  std::vector<std::string> outside;
  // A rest that is not a number, or a slice not in the list, has just its series label hidden.
  for (const auto& r : rests)
    if (auto n = parse_u32(r); n && listed(facts.pie_outside_slices, *n)) outside.push_back(r);
  if (outside.empty()) return;
  // One write of the pie's label overrides: when the data labels were hidden
  // too, their entries stay.
  if (pie_edit) {
    for (const auto& r : outside) hide_at(b.edits[*pie_edit].value, {r});
    return;
  }
  Value pie = menus::reading::object_at(b.doc, "pie.dataLabels.overrides");
  for (const auto& r : outside) hide_at(pie, {r});
  b.set("pie.dataLabels.overrides", std::move(pie));
}

// Selecting the headline hides the whole centre label and outweighs any other part of it in the
// selection. Without the headline, just the caption is rewritten.
void centre_label(Builder& b, const std::vector<std::string>& keys) {
  bool any = false;
  bool headline = false;
  for (const auto& k : keys) {
    if (!starts_with(k, "pieCenterLabel-")) continue;
    any = true;
    headline = headline || k == "pieCenterLabel-headline";
  }
  if (!any) return;
  if (headline) {
    b.set("pie.centerLabel.visible", false);
  } else {
    b.set("pie.centerLabel.caption", "");
  }
}

void arrow_parts(Builder& b, const std::vector<std::string>& keys) {
  // Parts are gathered per arrow, in the order the arrows first appear, because each write
  // replaces the arrow's whole list. Writing part by part from the stored document would bring
  // back the part removed just before.
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (const auto& k : keys) {
    if (!starts_with(k, "arrowLabelPart::")) continue;
    auto pieces = menus::reading::split_all(k, "::");
    if (pieces.size() != 3) continue;
    std::string arrow(pieces[1]);
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == arrow; });
    if (it == groups.end()) {
      groups.emplace_back(arrow, std::vector<std::string>{});
      it = std::prev(groups.end());
    }
    it->second.emplace_back(pieces[2]);
  }
  struct Collection {
    const char* name;
    const char* kind;
  };
  for (const auto& [arrow, names] : groups) {
    // The arrow's key does not say which collection it is in, so they are tried in turn and the
    // first that has the key ends the search. The kind goes along because the list of parts is
    // worked out per kind.
    for (const Collection& c : {Collection{"differenceArrows", "difference"}, Collection{"levelArrows", "level"},
                                Collection{"cagrs", "cagr"}}) {
      const Value* coll = path::get(b.doc, std::string("annotations.") + c.name);
      const Value* value = coll && coll->is_object() ? plv_json::find(*coll, arrow) : nullptr;
      if (!value) continue;
      Value remaining = Value::array();
      for (const auto& part : menus::toolbar::arrow_label_parts(*value, c.kind))
        if (std::find(names.begin(), names.end(), part) == names.end()) remaining.push_back(part);
      // The stored value is the list of parts that remain, so with parts a, b, c and b selected it
      // becomes a, c. If none would remain, no edit is made for the arrow.
      if (!remaining.empty())
        b.set(std::string("annotations.") + c.name + "." + arrow + ".labelParts", std::move(remaining));
      break;
    }
  }
}

// Breaks live in a list on the primary value axis, whichever side it is on. The first side with
// that role gets the filtered list, and the search stops there.
void breaks(Builder& b, const std::vector<std::string>& keys) {
  std::vector<std::string> ids;
  for (const auto& k : keys)
    if (starts_with(k, "break-")) ids.push_back(k.substr(6));
  if (ids.empty()) return;
  for (const char* side : {"left", "right", "bottom", "top"}) {
    auto id = menus::reading::text_at(b.doc, std::string("axes.") + side + ".id");
    if (!id || *id != "primaryRange") continue;
    const std::string p = std::string("axes.") + side + ".breaks";
    Value kept = Value::array();
    if (const Value* stored = path::get(b.doc, p); stored && stored->is_array()) {
      for (const Value& e : *stored) {
        // An entry without a text id cannot be matched against the selection and is kept as it is.
        const Value* bid = e.is_object() ? plv_json::find(e, "id") : nullptr;
        if (bid && bid->is_string() &&
            std::find(ids.begin(), ids.end(), bid->get_ref<const std::string&>()) != ids.end())
          continue;
        kept.push_back(e);
      }
    }
    b.set(p, std::move(kept));
    return;
  }
}

}  // namespace

// Returns one command with all the edits, or none if no key led to an edit. The order is switches,
// then the steps, then whole deletions.
std::optional<Command> delete_action(const Value& doc, const std::vector<std::string>& keys,
                                     const DeleteFacts& facts) {
  const std::string type = menus::reading::chart_type(doc);
  Builder b{doc, {}};

  std::vector<std::string> objects;
  std::vector<std::string> switches;
  for (const auto& k : keys) {
    if (is_object_key(doc, k)) {
      // An object key is settled here and must not reach switch_path as well, or one element could
      // be both hidden and deleted.
      objects.push_back(k);
      continue;
    }
    if (has_step_prefix(k)) continue;
    auto p = switch_path(doc, k);
    // The search keeps one edit per flag: selecting "legend" together with "legend-labels" writes
    // "legend.visible" once.
    if (p && std::find(switches.begin(), switches.end(), *p) == switches.end()) switches.push_back(*p);
  }
  for (auto& p : switches) b.set(std::move(p), false);

  gridlines(b, keys, facts);
  axis_labels(b, keys, facts, type);
  auto pie_edit = data_labels(b, keys, facts, type);
  line_points(b, keys, facts, type);
  total_labels(b, keys);
  series_labels(b, keys, facts, type, pie_edit);
  centre_label(b, keys);
  arrow_parts(b, keys);
  breaks(b, keys);

  // Connectors were passed over in the first loop because of their step prefix. They are gathered
  // here and go through delete_edit ahead of the objects; a key for which it returns nothing is
  // left out.
  std::vector<std::string> last;
  for (const auto& k : keys)
    if (starts_with(k, "waterfallConnector-")) last.push_back(k);
  last.insert(last.end(), objects.begin(), objects.end());
  for (const auto& k : last)
    if (auto e = commands::delete_edit(doc, k)) b.edits.push_back(std::move(*e));

  if (b.edits.empty()) return std::nullopt;
  Command c;
  c.body = commands::Edits{std::move(b.edits), {}};
  return c;
}

// The results are in the forms the sorting above recognises, for instance "multiline-title" for a
// switch and "level-line-7" for an object. An id that fits no rule gives none.
std::optional<std::string> engine_delete_key(const Value& doc, std::string_view id) {
  if (id == "title") return "multiline-title";
  if (id == "subtitle") return "multiline-subtitle";
  if (id == "footnote") return "multiline-footnote";
  if (id == "legend") return "legend";
  if (starts_with(id, "waterfallConnector-") || starts_with(id, "pieCenterLabel-") || starts_with(id, "shaded-region-"))
    return std::string(id);
  if (starts_with(id, "textbox:")) return std::string(id.substr(8));
  // These two prefixes must be tested before the plain "annotation-" one, which they also match.
  // The key runs to the next dash, so "annotation-hll-line-7-x" gives "level-line-7".
  for (std::string_view prefix : {std::string_view("annotation-hll-line-"), std::string_view("annotation-hll-label-")}) {
    if (!starts_with(id, prefix)) continue;
    std::string_view rest = id.substr(prefix.size());
    return "level-line-" + std::string(rest.substr(0, rest.find('-')));
  }
  if (starts_with(id, "annotation-")) {
    std::string_view rest = id.substr(11);
    // The last dash cuts off the part name, so a key that has dashes itself survives:
    // "annotation-a-b-line" gives "a-b".
    std::size_t dash = rest.rfind('-');
    if (dash == std::string_view::npos) return std::nullopt;
    return std::string(rest.substr(0, dash));
  }
  if (starts_with(id, "axisTitle-")) {
    // An axis title's key is the id stored in the document, so each level is checked on the way
    // down, and a missing one falls through to none.
    const Value* axes = doc.is_object() ? plv_json::find(doc, "axes") : nullptr;
    const Value* axis = axes && axes->is_object() ? plv_json::find(*axes, id.substr(10)) : nullptr;
    const Value* title = axis && axis->is_object() ? plv_json::find(*axis, "axisTitle") : nullptr;
    const Value* tid = title && title->is_object() ? plv_json::find(*title, "id") : nullptr;
    if (tid && tid->is_string()) return tid->get<std::string>();
  }
  return std::nullopt;
}

}  // namespace plv_pptx_ui_model::delete_action
