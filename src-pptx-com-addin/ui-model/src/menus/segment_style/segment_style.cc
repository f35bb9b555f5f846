/*
 * Changes the colour and stroke of chart segments on a copy of the document and returns the
 * top-level members that differ as one composite command. The chart type decides the family, and
 * the family decides under which path the override of a cell is stored. Segment ids are parsed
 * into a series and a category, and the change is written per cell or for a whole series. When the
 * drawn cells of a series end up with the same override, it is lifted into a series setting and
 * the cell overrides are cleared. The document passed in is left as it was.
 */
#include "plv_pptx_ui_model/menus/segment_style.h"

#include <algorithm>

#include "menus/reading.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::segment_style {

using commands::Command;
using plv_json::Value;
using Kind = SegmentFamily::Kind;

// Bar, combo and waterfall charts have fixed storage paths, so their key stays empty. "mekko" and
// "barMekko" share one kind but store under their own member, which is why the key carries the
// chart type. Other chart types give nothing, which ends has_override and command early.
std::optional<SegmentFamily> family(const Value& doc) {
  const Value* t = doc.is_object() ? plv_json::find(doc, "chartType") : nullptr;
  if (!t || !t->is_string()) return std::nullopt;
  const std::string& s = t->get_ref<const std::string&>();
  if (s == "stackedBar" || s == "clusteredBar" || s == "stackedBar100") return SegmentFamily{Kind::Bar, {}};
  if (s == "combo") return SegmentFamily{Kind::Combo, {}};
  if (s == "mekko" || s == "barMekko") return SegmentFamily{Kind::Mekko, s};
  if (s == "waterfall") return SegmentFamily{Kind::Waterfall, {}};
  return std::nullopt;
}

// Splits at the last dash: "3-12" is series "3" and category 12, "total-4" is the total of
// category 4. An id without a dash, with an empty series or with a part that is no index is
// rejected.
std::optional<SegmentRef> parse_segment(std::string_view id) {
  std::size_t dash = id.rfind('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::string_view series = id.substr(0, dash);
  auto category = path::parse_index(id.substr(dash + 1));
  if (series.empty() || !category) return std::nullopt;
  if (series != "total" && !path::parse_index(series)) return std::nullopt;
  return SegmentRef{std::string(series), *category};
}

namespace {

// Text that is no index, "total" included, becomes 0. set_series therefore checks for "total"
// itself, and the waterfall cell path uses the series text directly.
std::uint64_t series_number(const std::string& s) { return path::parse_index(s).value_or(0); }

// Ids that do not parse are skipped without notice; duplicates stay in the list.
std::vector<SegmentRef> parse_all(const std::vector<std::string>& ids) {
  std::vector<SegmentRef> out;
  for (const auto& id : ids)
    if (auto r = parse_segment(id)) out.push_back(std::move(*r));
  return out;
}

// Null stands for both a missing override and one that is not an object.
const Value* override_object(const Value& doc, const SegmentFamily& f, const SegmentRef& r) {
  const Value* o = path::get(doc, cell_path(f, r.series, r.category));
  return o && o->is_object() ? o : nullptr;
}

// A stored null counts as no override. The value is returned as a copy because consolidate holds
// on to it while set_series changes the document it came from.
std::optional<Value> get_override(const Value& doc, const SegmentFamily& f, const std::string& series,
                                  std::uint64_t category, const std::string& property) {
  const Value* o = override_object(doc, f, {series, category});
  if (!o) return std::nullopt;
  const Value* v = plv_json::find(*o, property);
  if (!v || v->is_null()) return std::nullopt;
  return *v;
}

void set_override(Value& doc, const SegmentFamily& f, const std::string& series, std::uint64_t category,
                  const std::string& property, const Value& value) {
  // Bar overrides are reached through an index into bar.series, so an array is put there first
  // when the member is missing or has another type.
  if (f.kind == Kind::Bar || f.kind == Kind::Combo) {
    Value* bars = path::get_mut(doc, "bar.series");
    if (!bars || !bars->is_array()) path::set(doc, "bar.series", Value::array());
  }
  path::set(doc, cell_path(f, series, category) + "." + property, value);
}

// Erases the named properties and then tidies up, so that a reset does not leave empty objects
// behind in the cell.
void delete_override(Value& doc, const SegmentFamily& f, const std::string& series, std::uint64_t category,
                     const std::vector<std::string>& names) {
  const std::string cell = cell_path(f, series, category);
  Value* o = path::get_mut(doc, cell);
  if (!o || !o->is_object()) return;
  for (const auto& n : names) o->erase(n);
  // Other properties of the cell keep it alive; resetting the colour leaves a stroke in place.
  if (!o->empty()) return;
  // Frees the object that o points to, so o must not be used from here on.
  path::remove(doc, cell);
  // Waterfall overrides nest the series inside the category, so removing the last series of a
  // column can leave an empty column object, which goes too.
  if (f.kind == Kind::Waterfall) {
    const std::string column = "waterfall.overrides." + std::to_string(category);
    const Value* c = path::get(doc, column);
    if (c && c->is_object() && c->empty()) path::remove(doc, column);
  }
}

// Returns false without a change when the series has no place for the property, as with a stroke
// on "total". Callers must then keep the overrides of the cells, since those remain the only
// record of the value.
bool set_series(Value& doc, const SegmentFamily& f, const std::string& series, const std::string& property,
                const Value& value) {
  const std::string n = std::to_string(series_number(series));
  if (property == "color") {
    // Totals share one colour, so there is no index in the path.
    if (series == "total") {
      path::set(doc, "waterfall.totalBarColor", value);
      return true;
    }
    const Value* colours = path::get(doc, "legend.colors");
    if (!colours || !colours->is_array()) path::set(doc, "legend.colors", Value::array());
    path::set(doc, "legend.colors." + n, value);
    return true;
  }
  const char* array = property == "stroke"            ? "seriesStrokes"
                      : property == "strokeWidth"     ? "seriesStrokeWidths"
                      : property == "strokeDashArray" ? "seriesStrokeDashArrays"
                                                      : nullptr;
  if (!array || series == "total") return false;
  // Waterfall strokes go under "waterfall" and those of the other kinds, mekko included, under
  // "bar": the stroke of series 2 in a mekko chart is bar.seriesStrokes.2.
  const std::string base = std::string(f.kind == Kind::Waterfall ? "waterfall" : "bar") + "." + array;
  const Value* a = path::get(doc, base);
  if (!a || !a->is_array()) path::set(doc, base, Value::array());
  path::set(doc, base + "." + n, value);
  return true;
}

// Drops one property from the cells of one series. For bar and combo the container belongs to the
// series; for the other kinds it is shared, with the series nested inside each category.
void clear_series_overrides(Value& doc, const SegmentFamily& f, const std::string& series,
                            const std::string& property) {
  std::string container;
  switch (f.kind) {
    case Kind::Bar:
    case Kind::Combo:
      container = "bar.series." + std::to_string(series_number(series)) + ".overrides";
      break;
    case Kind::Mekko:
      container = f.key + ".overrides";
      break;
    case Kind::Waterfall:
      container = "waterfall.overrides";
      break;
  }
  const Value* c = path::get(doc, container);
  if (!c || !c->is_object()) return;
  // The categories are collected first because removing cells while iterating over the container
  // would invalidate the iteration. Keys that are no index are left alone.
  std::vector<std::uint64_t> categories;
  for (const auto& item : c->items())
    if (auto n = path::parse_index(item.key())) categories.push_back(*n);
  for (std::uint64_t category : categories) {
    if (f.kind == Kind::Bar || f.kind == Kind::Combo) {
      delete_override(doc, f, series, category, {property});
      continue;
    }
    const std::string cell = cell_path(f, series, category);
    Value* o = path::get_mut(doc, cell);
    if (!o || !o->is_object()) continue;
    o->erase(property);
    if (o->empty()) path::remove(doc, cell);
  }
}

// If series 1 is drawn in categories 0, 1 and 3 and all three override the colour with the same
// value, that value moves to legend.colors.1 and the three overrides go. One missing or different
// override leaves the document unchanged.
void consolidate(Value& doc, const SegmentFamily& f, const std::string& series, const std::string& property,
                 std::uint64_t category_count) {
  const auto drawn = actual_indices(doc, f, series, category_count);
  // Without this check, front() on the empty list would be undefined.
  if (drawn.empty()) return;
  auto first = get_override(doc, f, series, drawn.front(), property);
  if (!first) return;
  for (std::uint64_t c : drawn) {
    auto v = get_override(doc, f, series, c, property);
    if (!v || !plv_json::equal(*v, *first)) return;
  }
  // The overrides are cleared only once the series setting has taken the value; otherwise it would
  // be lost.
  if (set_series(doc, f, series, property, *first)) clear_series_overrides(doc, f, series, property);
}

void apply(Value& doc, const SegmentFamily& f, const std::vector<SegmentRef>& segments, const std::string& property,
           const Value& value, std::uint64_t category_count) {
  // One segment is written as an override first. If it is the only drawn cell of its series,
  // consolidate lifts it to the series at once.
  if (segments.size() == 1) {
    set_override(doc, f, segments[0].series, segments[0].category, property, value);
    consolidate(doc, f, segments[0].series, property, category_count);
    return;
  }
  std::vector<std::string> series;
  for (const auto& s : segments) series.push_back(s.series);
  // Leaves each series once, so that its segments are handled together.
  std::sort(series.begin(), series.end());
  series.erase(std::unique(series.begin(), series.end()), series.end());
  for (const auto& s : series) {
    std::vector<std::uint64_t> categories;
    for (const auto& seg : segments)
      if (seg.series == s) categories.push_back(seg.category);
    // As many segments as drawn cells means the whole series is selected. Counts are compared, not
    // categories, so the segments are expected to be distinct and drawn. set_series runs only if
    // the counts agree, and when it refuses, the cells are written one by one below.
    if (categories.size() == actual_indices(doc, f, s, category_count).size() &&
        set_series(doc, f, s, property, value)) {
      clear_series_overrides(doc, f, s, property);
      consolidate(doc, f, s, property, category_count);
      continue;
    }
    for (std::uint64_t c : categories) set_override(doc, f, s, c, property, value);
    consolidate(doc, f, s, property, category_count);
  }
}

// Accepts numbers and text that starts as a number after trimming. Null, booleans and blank text
// are not drawn.
bool drawn_value(const Value& v) {
  if (v.is_number()) return true;
  if (!v.is_string()) return false;
  std::string_view t = settings::js_trim(v.get_ref<const std::string&>());
  return !t.empty() && reading::parse_float(t).has_value();
}

// Call this only for a value drawn_value has accepted: whatever is not a number is read as a
// string without a check.
bool numeric_zero(const Value& v) {
  if (v.is_number()) return v.get<double>() == 0;
  auto x = reading::parse_float(settings::js_trim(v.get_ref<const std::string&>()));
  return x && *x == 0;
}

// With width, any value but null counts, so a stroke width of 0 is an override. Otherwise empty
// text and false count as not set.
bool set_member(const Value* o, const char* m, bool width) {
  const Value* v = o ? plv_json::find(*o, m) : nullptr;
  if (!v || v->is_null()) return false;
  if (width) return true;
  return !reading::is_text(v, "") && !(v->is_boolean() && !v->get<bool>());
}

}  // namespace

// Series 2 in category 5 gives bar.series.2.overrides.5 for bar and combo, mekko.overrides.5.2 for
// mekko and waterfall.overrides.5.2 for waterfall. Only the last keeps the series as text, so
// "total" stays a key of its own.
std::string cell_path(const SegmentFamily& f, const std::string& series, std::uint64_t category) {
  const std::string c = std::to_string(category);
  switch (f.kind) {
    case Kind::Bar:
    case Kind::Combo:
      return "bar.series." + std::to_string(series_number(series)) + ".overrides." + c;
    case Kind::Mekko:
      return f.key + ".overrides." + c + "." + std::to_string(series_number(series));
    case Kind::Waterfall:
      return "waterfall.overrides." + c + "." + series;
  }
  return {};
}

// Lists the categories in which a series has a cell to style, in rising order. apply and
// consolidate use it to decide whether a series is covered completely.
std::vector<std::uint64_t> actual_indices(const Value& doc, const SegmentFamily& f, const std::string& series,
                                          std::uint64_t category_count) {
  std::vector<std::uint64_t> out;
  // The count comes from the toolbar; the chart's own cells bound it.
  const std::uint64_t count = std::min(category_count, path::index_bound(doc));
  // Combo charts count each category, whatever its cell holds.
  if (f.kind == Kind::Combo) {
    for (std::uint64_t c = 0; c < count; ++c) out.push_back(c);
    return out;
  }
  if (f.kind == Kind::Waterfall && series == "total") {
    for (std::uint64_t c = 0; c < count; ++c)
      if (bar_toolbars::waterfall_metadata(doc, static_cast<std::int64_t>(c)).is_total) out.push_back(c);
    return out;
  }
  auto n = path::parse_index(series);
  if (!n) return out;
  const Value* rows = doc.is_object() ? plv_json::find(doc, "seriesData") : nullptr;
  // Row 0 and column 0 hold no series values, so series 2 in category 4 is read from row 3, column
  // 5.
  if (!rows || !rows->is_array() || *n + 1 >= rows->size()) return out;
  const Value& row = (*rows)[static_cast<std::size_t>(*n + 1)];
  if (!row.is_array()) return out;
  for (std::uint64_t c = 0; c < count; ++c) {
    // A row shorter than the category count reads as null past its end, which is not drawn.
    const Value cell = c + 1 < row.size() ? row[static_cast<std::size_t>(c + 1)] : Value(nullptr);
    if (!drawn_value(cell)) continue;
    // Total columns and zero values are passed over in a waterfall, so they do not keep the
    // remaining cells from counting as the whole series.
    if (f.kind == Kind::Waterfall &&
        (bar_toolbars::waterfall_metadata(doc, static_cast<std::int64_t>(c)).is_total || numeric_zero(cell)))
      continue;
    out.push_back(c);
  }
  return out;
}

// One segment with a matching override is enough. Ids that do not parse are ignored, and a value
// set for the whole series does not count.
bool has_override(const Value& doc, const std::vector<std::string>& ids, bool stroke) {
  auto f = family(doc);
  if (!f) return false;
  for (const auto& r : parse_all(ids)) {
    const Value* o = override_object(doc, *f, r);
    if (stroke) {
      if (set_member(o, "stroke", false) || set_member(o, "strokeWidth", true) ||
          set_member(o, "strokeDashArray", false))
        return true;
    } else if (set_member(o, "color", false)) {
      return true;
    }
  }
  return false;
}

std::optional<Command> command(const Value& doc, const std::vector<std::string>& ids, std::uint64_t category_count,
                               std::string_view key, const Value& value) {
  auto f = family(doc);
  if (!f) return std::nullopt;
  const auto segments = parse_all(ids);
  if (segments.empty()) return std::nullopt;
  // The edits go to this copy, so the original stays available for the comparison at the end.
  Value copy = doc;
  if (key == "color" || key == "stroke") {
    apply(copy, *f, segments, std::string(key), value, category_count);
  } else if (key == "resetColor") {
    // A reset removes overrides of cells; a colour set for the series remains and is not touched.
    for (const auto& s : segments) delete_override(copy, *f, s.series, s.category, {"color"});
  } else if (key == "resetStroke") {
    for (const auto& s : segments)
      delete_override(copy, *f, s.series, s.category, {"stroke", "strokeWidth", "strokeDashArray"});
  } else if (key == "strokeStyle") {
    auto style = reading::stroke_style(value);
    if (!style) return std::nullopt;
    // Width and pattern are separate properties, so each is written and lifted to the series on
    // its own.
    apply(copy, *f, segments, "strokeWidth", style->width, category_count);
    apply(copy, *f, segments, "strokeDashArray", Value(style->pattern), category_count);
  } else {
    return std::nullopt;
  }
  std::vector<Command> list;
  // These are the top-level members the edits above write to. A new storage place must be added
  // here, or its changes would not reach the command.
  for (const char* member : {"bar", "waterfall", "mekko", "barMekko", "legend"}) {
    const Value* before = doc.is_object() ? plv_json::find(doc, member) : nullptr;
    const Value* after = copy.is_object() ? plv_json::find(copy, member) : nullptr;
    // Unchanged means absent on both sides, or present on both and equal.
    if ((before == nullptr) == (after == nullptr) && (!before || plv_json::equal(*before, *after))) continue;
    // A member the edits removed is sent as null.
    list.push_back(Command::change_property(member, after ? *after : Value(nullptr)));
  }
  // Setting a value that is already there, or resetting a cell without overrides, gives no
  // command.
  if (list.empty()) return std::nullopt;
  return Command::composite(std::move(list));
}

}  // namespace plv_pptx_ui_model::menus::segment_style
