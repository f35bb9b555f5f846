// Readings of the chart document that decide what the menus show: the
// JavaScript-style integer reading of attribute texts, one step into a
// document value, the value of an axis tick, and whether one data, total,
// axis or point label (or a point marker) is shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/menus/context.h"

namespace plv_pptx_ui_model::menus::state {

// JavaScript's parseInt in base 10, within 64 signed bits: leading white
// space, an optional sign, the longest run of digits (anything after it is
// ignored). None without a text, without a digit, or on overflow.
std::optional<std::int64_t> parse_int(std::optional<std::string_view> text);
// The decimal text of `parse_int`, or "NaN": the key per-index overrides
// are stored under.
std::string parse_int_key(std::optional<std::string_view> text);

// One step into a value: an object's member, or a list's element at a plain
// decimal index (digits only, leading zeros allowed). Null pointer for none.
const plv_json::Value* index(const plv_json::Value* value, std::string_view key);

// The value an axis tick label stands for.
struct Tick {
  struct Null {};
  std::variant<std::string, Null, double> value;

  // A number when parseFloat finds one, else the text; Null without a text.
  static Tick parse(std::optional<std::string_view> text);
  // The key the tick's overrides are stored under: "null", the number as
  // JavaScript writes it, or the text itself.
  std::string key() const;

  bool is_null() const { return std::holds_alternative<Null>(value); }
  const double* number() const { return std::get_if<double>(&value); }
  const std::string* text() const { return std::get_if<std::string>(&value); }
};

// The chart-wide data-label switch for a series: one boolean, or a list
// with one entry per series.
bool series_level(const plv_json::Value* setting, std::string_view series);

// Whether the data label at (column, series) is shown; "total" as series is
// a waterfall's total column. The facts tell the line series of a
// combination chart.
bool should_show_data_label(const plv_json::Value& doc, const SceneFacts& facts,
                            std::string_view column, std::string_view series);
// Whether the total label of a column (of one bar of a clustered chart,
// with a series) is shown.
bool should_show_total_label(const plv_json::Value& doc, std::string_view column,
                             std::optional<std::string_view> series);

// The member that holds the point-marker settings: "line" for line and
// combination charts, "area" for stacked areas, nothing otherwise.
std::optional<std::string> point_marker_config_key(const plv_json::Value& doc);
bool line_series_draw_points_enabled(const plv_json::Value& doc, std::string_view series);
bool should_show_line_point_marker(const plv_json::Value& doc, std::string_view series,
                                   std::string_view point);
bool should_show_line_point_data_label(const plv_json::Value& doc, std::string_view series,
                                       std::string_view point);
// Whether a tick label of an axis side is shown; `scale` is the category
// scale ("linear" reads per-value overrides on a category axis).
bool should_show_axis_label(const plv_json::Value& doc, std::string_view side,
                            std::string_view index, const Tick& tick,
                            std::optional<std::string_view> scale);

}  // namespace plv_pptx_ui_model::menus::state
