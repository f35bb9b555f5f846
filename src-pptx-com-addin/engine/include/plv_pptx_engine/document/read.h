// Tolerant readers of chart documents, the one set every module of the engine
// reads document JSON with: a missing key or a value of the wrong JSON type
// reads as absent, so the caller's default applies; nothing here ever rejects
// a document.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "plv_json/json.h"

namespace plv_pptx_engine::document {

// The shared JSON null that stands for an absent member in the reference
// forms below.
const plv_json::Value& null_value();

// The member `key` of `object`, or null when `object` is null, not an object
// or lacks the key.
const plv_json::Value* member(const plv_json::Value* object, std::string_view key);
const plv_json::Value* member(const plv_json::Value& object, std::string_view key);
// A path of members, or null as soon as one is missing.
const plv_json::Value* path(const plv_json::Value* value,
                            std::initializer_list<std::string_view> keys);

// The reference forms of member and path: the shared null when absent.
const plv_json::Value& at(const plv_json::Value& object, std::string_view key);
const plv_json::Value& at(const plv_json::Value* object, std::string_view key);
const plv_json::Value& at(const plv_json::Value& object,
                          std::initializer_list<std::string_view> keys);

// Any JSON number (integer or fraction) as a 64-bit float; absent otherwise.
std::optional<double> number(const plv_json::Value* value);
std::optional<double> number(const plv_json::Value& value);

// The string held by `value`, absent when it is no string.
std::optional<std::string_view> text(const plv_json::Value* value);
std::optional<std::string_view> text(const plv_json::Value& value);
// The same, as a copy the caller keeps.
std::optional<std::string> string(const plv_json::Value* value);
// Whether `value` is the string `expected`.
bool text_is(const plv_json::Value* value, std::string_view expected);
bool text_is(const plv_json::Value& value, std::string_view expected);

// Whether `value` is the JSON literal true: a flag that is on only then.
bool is_true(const plv_json::Value* value);
bool is_true(const plv_json::Value& value);
// Whether `value` is the JSON literal false: a flag that is on unless then.
bool is_false(const plv_json::Value* value);
bool is_false(const plv_json::Value& value);

// A data-grid cell as a number: a JSON number, or a string that reads whole
// as a decimal number (see `decimal`) once surrounding Unicode white space is
// removed. Only finite results count; every other cell is blank (absent).
std::optional<double> cell_number(const plv_json::Value& cell);
// A cell as text: null is empty, a string itself, anything else compact JSON.
std::string cell_text(const plv_json::Value& cell);

// The length of the longest prefix of `s` that is a decimal floating-point
// number: optional sign, then digits with an optional point (at least one
// digit) and an optional exponent, or inf / infinity / nan in any case.
// Hexadecimal forms are not decimal and do not count.
std::size_t decimal_prefix(std::string_view s);
// `s` read whole as such a number, correctly rounded (overflow reads as an
// infinity, underflow as the nearest subnormal or zero); absent unless the
// whole text is one.
std::optional<double> decimal(std::string_view s);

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
