// The modules of a pie slice and of the pie's series labels.
#include <algorithm>

#include "menus/toolbar/common.h"

namespace plv_pptx_ui_model::menus::toolbar {

using plv_json::Value;

namespace {

// An unsigned decimal: an optional "+" and digits only; 0 for anything else.
std::uint64_t slice_index_of(const Target& target) {
  // The second attribute is read only when the first is absent. A first attribute that is there
  // but malformed gives 0 and does not fall back to "data-index".
  auto text = target.attr("data-series-index");
  if (!text) text = target.attr("data-index");
  if (!text) return 0;
  // The view points into the local copy held by `text`, so `text` has to stay alive and unchanged
  // until the loop ends.
  std::string_view s = *text;
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return 0;
  std::uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    const auto d = static_cast<std::uint64_t>(c - '0');
    // Tests for overflow before multiplying, since unsigned arithmetic would wrap silently. With n
    // = 1844674407370955161 a next digit of 5 still fits and gives exactly UINT64_MAX, while a 6
    // returns 0.
    if (n > (UINT64_MAX - d) / 10) return 0;
    n = n * 10 + d;
  }
  return n;
}

Value pie_checkbox(std::string_view label, bool flag) {
  return Value::object({{"currentValue", flag}, {"label", Value(label)}, {"type", "checkbox"}});
}

}  // namespace

// Builds one module for a slice. For a series label it builds a text module, followed by a display
// module when the chart type is "pie". Any other kind returns nullopt, which callers can tell
// apart from an empty list.
std::optional<std::vector<Value>> pie_modules(const Context& context, const Target& target,
                                              PieKind kind) {
  const Value& document = detail::doc(context);
  std::vector<Value> out;
  if (kind == PieKind::Slice) {
    const std::uint64_t index = slice_index_of(target);
    const Value* pie = detail::member(document, "pie");
    const Value* line = detail::member(pie, "line");
    // Reads the settings under "pie.line", which hold for the pie as a whole. The fallback is used
    // when there is nothing to show there.
    auto pie_wide = [&](std::string_view key, Value fallback) {
      return detail::or_when_null(detail::member(line, key), std::move(fallback));
    };
    // The slice's own value: its override, else its entry of the series
    // list; a null found there is no value.
    auto per_slice = [&](std::string_view key,
                         std::string_view series_key) -> std::optional<Value> {
      // Overrides are keyed by the index as decimal text, so slice 3 is looked up as "3". A null
      // under the key ends the search with no value: the series list is not consulted, and the
      // caller goes on to the pie-wide setting. Only an override that lacks the key lets the
      // series list answer.
      const Value* overrides = detail::member(pie, "overrides");
      if (const Value* entry = detail::member(overrides, std::to_string(index));
          entry && entry->is_object()) {
        if (const Value* v = detail::member(entry, key)) {
          if (v->is_null()) return std::nullopt;
          return *v;
        }
      }
      const Value* list = detail::member(pie, series_key);
      if (const Value* v = detail::element(list, index)) {
        if (v->is_null()) return std::nullopt;
        return *v;
      }
      return std::nullopt;
    };
    // The first row of "seriesData" is not counted as a slice, so 5 rows mean 4 slices. A missing,
    // non-array or empty table leaves the count at 0, which also avoids wrapping below zero in the
    // subtraction.
    std::uint64_t slices = 0;
    if (const Value* rows = detail::member(document, "seriesData");
        rows && rows->is_array() && !rows->empty())
      slices = rows->size() - 1;
    std::uint64_t selected = 0;
    for (const Value& item : detail::selection(context))
      if (detail::is_text(detail::member(item, "type"), "pie")) ++selected;
    // Decides whether the card speaks for the whole pie. With 4 rows there are 3 slices: three
    // selected "pie" items switch to the pie-wide settings, two do not. At least two slices are
    // needed, so a pie of one slice keeps showing that slice's own values.
    const bool whole = slices >= 2 && selected == slices;
    // Resolves one outline setting. Unless the whole pie is selected, the slice's own value wins,
    // and the pie-wide one fills in when it has none. The keys differ by level: "strokeWidth" in
    // an override, "seriesStrokeWidths" in the list, "width" under "line".
    auto value = [&](std::string_view key, std::string_view series_key, std::string_view line_key,
                     Value fallback) {
      if (!whole)
        if (auto own = per_slice(key, series_key)) return *own;
      return pie_wide(line_key, std::move(fallback));
    };
    const Value stroke = value("stroke", "seriesStrokes", "color", "#ffffff");
    const Value width = value("strokeWidth", "seriesStrokeWidths", "width", 0);
    const Value dash = value("strokeDashArray", "seriesStrokeDashArrays", "dashArray", "");

    ControlPairs pairs;
    pairs.emplace_back("fillColor", Value::object({{"type", "colorPicker"}, {"label", "Slice"}}));
    detail::append_stroke_controls(pairs, width, &dash);
    Value config = Value::object();
    // The fill comes from the legend colours or the palette by slice index, and is not affected by
    // a whole-pie selection. The index and identity below likewise stay those of the target slice.
    config["fillColor"] = series_colour(document, index);
    config["strokeColor"] = stroke;
    config["strokeWidth"] = width;
    config["seriesIndex"] = index;
    config["identity"] = Value("pie-" + std::to_string(index));
    config["controls"] = controls(std::move(pairs));
    out.push_back(detail::module("fillAndStroke", "Fill & Stroke", std::move(config)));
    return out;
  }
  if (kind != PieKind::SeriesLabel) return std::nullopt;

  const Value* labels = detail::member(document, "seriesLabels");
  // Set unless absent, null, empty or the integer 0.
  auto label_setting = [&](std::string_view key, Value fallback) {
    const Value* v = detail::member(labels, key);
    // The integer test guards the `get`, so the value is read as an integer only when it is one. A
    // stored font size of 0 therefore shows as 12, and an empty font name as "Arial".
    const bool unset = !v || v->is_null() || detail::is_text(v, "") ||
                       (v->is_number_integer() && v->get<std::int64_t>() == 0);
    return unset ? fallback : *v;
  };
  Value families = Value::array();
  for (const auto& family : detail::facts(context).font_families) families.push_back(Value(family));
  ControlPairs text_pairs;
  text_pairs.emplace_back("fontFamily", Value::object({{"options", std::move(families)}}));
  text_pairs.emplace_back(
      "fontSize", Value::object({{"type", "stepper"}, {"min", 4}, {"max", 72}, {"step", 1}}));
  text_pairs.emplace_back("fontColor", Value::object());
  Value text = Value::object();
  text["fontFamily"] = label_setting("fontFamily", "Arial");
  text["fontSize"] = label_setting("fontSize", 12);
  text["fontColor"] = label_setting("fontColor", "rgba(0,0,0,1)");
  text["identity"] = "pieLabel";
  text["controls"] = controls(std::move(text_pairs));
  out.push_back(detail::module("text", "Text", std::move(text)));
  // Other chart types stop here with the text module alone, because the value, percentage and
  // label switches are offered for pies only.
  if (context.chart_type() != "pie") return out;

  std::vector<std::string> parts;
  if (const Value* stored = detail::member(labels, "labelParts"); stored && stored->is_array()) {
    // Keeps the three known names, once each, and skips everything else, so ["text", "total",
    // "text", 3] becomes ["text"].
    for (const Value& p : *stored) {
      if (!p.is_string()) continue;
      const std::string& name = p.get_ref<const std::string&>();
      if (name != "percentage" && name != "absolute" && name != "text") continue;
      if (std::find(parts.begin(), parts.end(), name) == parts.end()) parts.push_back(name);
    }
  }
  // "displayType" counts only when no usable part was found, which includes an empty "labelParts"
  // array and one holding only unknown names. "label_percentage" then gives text and percentage. A
  // missing or unknown type gives text alone, so at least one switch is on.
  if (parts.empty()) {
    const std::string display = detail::text_of(detail::member(labels, "displayType"));
    if (display == "absolute") {
      parts = {"absolute"};
    } else if (display == "percentage") {
      parts = {"percentage"};
    } else if (display == "label_absolute") {
      parts = {"text", "absolute"};
    } else if (display == "label_percentage") {
      parts = {"text", "percentage"};
    } else {
      parts = {"text"};
    }
  }
  // Tests membership only, so the order of the parts has no effect on the module.
  auto shows = [&](std::string_view p) {
    return std::find(parts.begin(), parts.end(), p) != parts.end();
  };
  ControlPairs display_pairs;
  display_pairs.emplace_back("showValues", pie_checkbox("Show Values", shows("absolute")));
  display_pairs.emplace_back("showPercentages",
                             pie_checkbox("Show Percentages", shows("percentage")));
  display_pairs.emplace_back("showLabels", pie_checkbox("Show Labels", shows("text")));
  Value display = Value::object();
  // The same three flags are also the current values of the checkboxes above. Both come from
  // `shows`, which keeps the module and its controls in agreement.
  display["showValues"] = shows("absolute");
  display["showPercentages"] = shows("percentage");
  display["showLabels"] = shows("text");
  display["identity"] = "pieLabel";
  display["controls"] = controls(std::move(display_pairs));
  out.push_back(detail::module("pieSeriesLabel", "Display", std::move(display)));
  return out;
}

}  // namespace plv_pptx_ui_model::menus::toolbar
