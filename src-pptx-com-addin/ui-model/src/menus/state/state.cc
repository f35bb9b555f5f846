/*
 * Decides from the document whether labels and point markers are shown, and reads numbers out of
 * text in the manner of JavaScript. Each visibility question starts with the most specific
 * override and falls back step by step to wider settings, ending in a default. The lookups go
 * through one path walker that handles objects and arrays alike. Nothing is cached, so an answer
 * reflects the document as passed in.
 */
#include "plv_pptx_ui_model/menus/state.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "menus/js_space.h"
#include "menus/reading.h"
#include "plv_pptx_ui_model/menus/parse_float.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::state {

using plv_json::Value;

// Takes an optional sign and the digits that follow, and ignores the rest: "12px" gives 12, "-7.9"
// gives -7, and "px" or a lone sign gives nothing.
std::optional<std::int64_t> parse_int(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  std::string_view s = skip_number_lead_space(*text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::size_t n = 0;
  while (n < s.size() && s[n] >= '0' && s[n] <= '9') ++n;
  if (n == 0) return std::nullopt;
  // The run is read as a positive value first, so the most negative
  // integer overflows too: JavaScript would give a float there.
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + n, v);
  // A run of digits too large for 64 bits gives nothing instead of a wrapped or clamped number.
  if (ec != std::errc() || end != s.data() + n) return std::nullopt;
  // v is not negative here, so negating it cannot overflow.
  return negative ? -v : v;
}

// Normalises text into a lookup key: "007" becomes "7". Unreadable text becomes "NaN", the key
// JavaScript would use.
std::string parse_int_key(std::optional<std::string_view> text) {
  const auto v = parse_int(text);
  return v ? std::to_string(*v) : std::string("NaN");
}

// Objects are searched by key and arrays by position; other values have no members. The result
// points into the value and is valid only while that stays unchanged.
const Value* index(const Value* value, std::string_view key) {
  if (!value) return nullptr;
  if (value->is_object()) return plv_json::find(*value, key);
  if (!value->is_array()) return nullptr;
  // Keys such as "-1", "1.5" or "length" are no array positions. Checking for digits first also
  // keeps from_chars from accepting just the leading part.
  if (key.empty() || key.find_first_not_of("0123456789") != std::string_view::npos) return nullptr;
  std::uint64_t i = 0;
  const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), i);
  if (ec != std::errc() || end != key.data() + key.size() || i >= value->size()) return nullptr;
  return &(*value)[static_cast<std::size_t>(i)];
}

namespace {

// A chain of steps from the document; null as soon as one finds nothing.
const Value* walk(const Value& doc, std::initializer_list<std::string_view> keys) {
  const Value* v = &doc;
  for (std::string_view k : keys) {
    v = index(v, k);
    if (!v) return nullptr;
  }
  return v;
}

// The view refers to the string inside the document, so it must not outlive it. A missing or
// non-text type gives an empty view, which matches none of the types tested here.
std::string_view doc_chart_type(const Value& doc) {
  const Value* v = doc.is_object() ? plv_json::find(doc, "chartType") : nullptr;
  return v && v->is_string() ? std::string_view(v->get_ref<const std::string&>())
                             : std::string_view();
}

}  // namespace

// A number wins over text: "5" becomes the number 5, "Q1" stays text, and missing text becomes
// Null.
Tick Tick::parse(std::optional<std::string_view> text) {
  const double v = menus::parse_float(text.value_or(std::string_view()));
  if (!std::isnan(v)) return Tick{v};
  if (text) return Tick{std::string(*text)};
  return Tick{Null{}};
}

// Since numbers are formatted afresh, ticks read from "5" and "5.0" share one key. The text is
// dereferenced unchecked, so the other two cases must come first.
std::string Tick::key() const {
  if (is_null()) return "null";
  if (const double* d = number()) return settings::js_number(*d);
  return *text();
}

// The setting is either one boolean for the whole chart or an array with an entry per series.
// Other single values, such as 1 or text, count as off.
bool series_level(const Value* setting, std::string_view series) {
  if (!setting) return false;
  if (!setting->is_array()) return setting->is_boolean() && setting->get<bool>();
  if (series == "null") return false;
  const auto n = reading::parse_float(series);
  // A series past the end or not readable as a number takes the first entry: with [true, false],
  // series "5" gives true and series "1" gives false. The negated comparison catches NaN too.
  if (!n || !(*n < static_cast<double>(setting->size()))) {
    return !setting->empty() && truthy((*setting)[0]);
  }
  return truthy(index(setting, series));
}

bool should_show_data_label(const Value& doc, const SceneFacts& facts, std::string_view column,
                            std::string_view series) {
  // Totals have no series number, so they look at the total override of the column and then at the
  // general setting, using its first entry if it is an array.
  if (series == "total") {
    if (const Value* v =
            walk(doc, {"waterfall", "overrides", column, "total", "dataLabel", "visible"}))
      return truthy(v);
    const Value* d = walk(doc, {"annotations", "dataLabels", "visible"});
    if (d && d->is_array()) return !d->empty() && truthy((*d)[0]);
    return d && d->is_boolean() && d->get<bool>();
  }
  // Worked out once, as each branch below uses it when there is no override.
  const bool fallback = series_level(walk(doc, {"annotations", "dataLabels", "visible"}), series);
  const std::string_view type = doc_chart_type(doc);
  if (type == "combo" && facts.combo_series_types) {
    const auto it = facts.combo_series_types->find(series);
    // Line series of a combo chart keep their overrides under "line", with the series before the
    // column. Its other series go on to the bar path at the end.
    if (it != facts.combo_series_types->end() && it->second == "line") {
      const Value* v = walk(doc, {"line", "dataLabels", "overrides", series, column, "visible"});
      return v ? truthy(v) : fallback;
    }
  }
  // These types nest the series inside the column, and the chart type doubles as the top-level
  // key.
  if (type == "mekko" || type == "barMekko" || type == "waterfall") {
    const Value* v = walk(doc, {type, "overrides", column, series, "dataLabel", "visible"});
    return v ? truthy(v) : fallback;
  }
  const Value* v =
      walk(doc, {"bar", "series", series, "overrides", column, "dataLabel", "visible"});
  return v ? truthy(v) : fallback;
}

bool should_show_total_label(const Value& doc, std::string_view column,
                             std::optional<std::string_view> series) {
  if (series) {
    if (const Value* v =
            walk(doc, {"annotations", "totals", "overrides", column, *series, "visible"}))
      return truthy(v);
  }
  if (const Value* v = walk(doc, {"annotations", "totals", "overrides", column, "visible"}))
    return truthy(v);
  const Value* all = walk(doc, {"annotations", "totals", "visible"});
  if (all && all->is_boolean()) return all->get<bool>();
  if (doc_chart_type(doc) == "mekko") {
    const Value* shows = walk(doc, {"mekko", "showTotals"});
    if (shows && shows->is_boolean()) return shows->get<bool>();
  }
  return true;
}

std::optional<std::string> point_marker_config_key(const Value& doc) {
  const std::string_view type = doc_chart_type(doc);
  if (type == "line" || type == "combo") return std::string("line");
  if (type == "stackedArea" || type == "stackedArea100") return std::string("area");
  return std::nullopt;
}

// An override of the series wins over the drawPoints of the chart, even when it turns the points
// off. Chart types without a config key have no points.
bool line_series_draw_points_enabled(const Value& doc, std::string_view series) {
  const auto key = point_marker_config_key(doc);
  if (!key) return false;
  const Value* config = walk(doc, {*key});
  if (const Value* v = walk(doc, {*key, "overrides", series, "drawPoints"})) return truthy(v);
  return truthy(index(config, "drawPoints"));
}

bool should_show_line_point_marker(const Value& doc, std::string_view series,
                                   std::string_view point) {
  const auto key = point_marker_config_key(doc);
  if (!key) return false;
  const Value* v = walk(doc, {*key, "pointMarker", "overrides", series, point, "visible"});
  // Only a boolean override counts for a marker; another value falls through to the series
  // setting.
  if (v && v->is_boolean()) return v->get<bool>();
  return line_series_draw_points_enabled(doc, series);
}

bool should_show_line_point_data_label(const Value& doc, std::string_view series,
                                       std::string_view point) {
  const std::string_view type = doc_chart_type(doc);
  // Types other than the two stacked areas read their overrides under "line".
  const std::string_view family =
      type == "stackedArea" || type == "stackedArea100" ? "area" : "line";
  const Value* v = walk(doc, {family, "dataLabels", "overrides", series, point, "visible"});
  if (v && v->is_boolean()) return v->get<bool>();
  return series_level(walk(doc, {"annotations", "dataLabels", "visible"}), series);
}

bool should_show_axis_label(const Value& doc, std::string_view side, std::string_view index_key,
                            const Tick& tick, std::optional<std::string_view> scale) {
  // A tick without text has no label to show, whatever the overrides say.
  if (tick.is_null()) return false;
  if (const std::string* t = tick.text(); t && t->empty()) return false;
  const Value* overrides = walk(doc, {"axes", side, "labels", "overrides"});
  if (!overrides || !truthy(overrides)) return true;
  const std::string_view type = doc_chart_type(doc);
  // Left and right axes, and linear scales outside the mekko types, look overrides up by tick
  // value; other axes use the position. A left tick of 20 reads byValue.20.visible, the bottom
  // category with index 3 reads byIndex.3.visible.
  const bool by_value = side == "left" || side == "right" ||
                        (scale && *scale == "linear" && type != "barMekko" && type != "mekko");
  const Value* v = by_value ? walk(*overrides, {"byValue", tick.key(), "visible"})
                            : walk(*overrides, {"byIndex", index_key, "visible"});
  return v ? truthy(v) : true;
}

}  // namespace plv_pptx_ui_model::menus::state
