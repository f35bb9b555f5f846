// Tolerant readers of chart documents: a missing key or a value of the wrong
// JSON type reads as absent, so the caller's default applies; nothing here
// ever rejects a document.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "plv_json/json.h"

namespace plv_pptx_engine::document {

// The member `key` of `object`, or null when `object` is null, not an object
// or lacks the key.
const plv_json::Value* member(const plv_json::Value* object, std::string_view key);
const plv_json::Value* member(const plv_json::Value& object, std::string_view key);

// Any JSON number (integer or fraction) as a 64-bit float; absent otherwise.
std::optional<double> number(const plv_json::Value* value);

// The string held by `value`, absent when it is no string.
std::optional<std::string_view> text(const plv_json::Value* value);
// Whether `value` is the string `expected`.
bool text_is(const plv_json::Value* value, std::string_view expected);

// A flag that is on only when it holds the JSON literal true.
bool flag_true(const plv_json::Value* value);
// A flag that is on unless it holds the JSON literal false.
bool flag_not_false(const plv_json::Value* value);

// A data-grid cell as a number: a JSON number, or a string that parses as a
// decimal floating-point number once surrounding white space is removed. Only
// finite results count; every other cell is blank (absent).
std::optional<double> cell_number(const plv_json::Value& cell);

// The key that addresses a series, category, column or label by position:
// decimal digits without leading zeros.
std::string index_key(std::size_t index);

// Charts run their categories down the left side only for exactly "horizontal".
bool is_horizontal(const plv_json::Value& document);

// The chart's identifier, "chart" when "id" is absent or not a string.
std::string chart_id(const plv_json::Value& document);

// "chart type {} is not drawn yet" with the document's chartType written as
// JSON text (a string in double quotes, null when the key is absent).
std::string not_drawn_message(const plv_json::Value& document);

// How the rows of seriesData are laid out for a chart kind.
enum class SeriesLayout { SeriesRows, WidthRowThenHeightRows, CategoryValue, PointRows };

// One entry of the chart kind table.
struct KindInfo {
  std::string_view name;        // the chartType value
  std::string_view label;       // shown by pickers
  std::string_view option_bag;  // top-level key of the kind's options
  std::string_view family;      // bar, waterfall, mekko, line, area, combo, pie, scatter
  SeriesLayout series_layout;
  std::string_view series_layout_name;  // as in the schema metadata
  int min_rows;
  int min_columns;
  std::string_view description;
};

// The twelve chart kinds, in table order; aliases are not kinds.
const KindInfo* kinds_begin();
const KindInfo* kinds_end();
// The kind named exactly `chart_type`, or null (also for an alias).
const KindInfo* kind_info(std::string_view chart_type);

// The kind an alias names: "bubble" → "scatter", "donut" → "pie",
// "area" → "stackedArea", "area100" → "stackedArea100".
std::optional<std::string_view> alias_target(std::string_view name);
// "area" and "area100" are kept only for old documents.
bool is_deprecated_alias(std::string_view name);

}  // namespace plv_pptx_engine::document
