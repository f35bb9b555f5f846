// Tolerant reads of the chart document shared by the chart model, the value
// axes and their neighbours: a missing key or a value of the wrong JSON type
// reads as absent.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <plv_json/json.h>

namespace plv_pptx_engine::chart_read {

// The shared JSON null that stands for an absent member.
const plv_json::Value& null_value();

// Member `key` of an object, or the shared null.
const plv_json::Value& at(const plv_json::Value& v, std::string_view key);
// A path of members, or the shared null as soon as one is missing.
const plv_json::Value& at(const plv_json::Value& v, std::initializer_list<std::string_view> keys);

// Any JSON number as a double.
std::optional<double> number(const plv_json::Value& v);
// A string member's text.
std::optional<std::string_view> text(const plv_json::Value& v);
bool is_true(const plv_json::Value& v);
bool is_false(const plv_json::Value& v);
bool text_is(const plv_json::Value& v, std::string_view s);

// The decimal key of an index ("0", "12").
std::string index_key(std::size_t i);

// A cell as text: null is empty, a string itself, anything else compact JSON.
std::string cell_text(const plv_json::Value& v);

// `s` without Unicode white space at either end (UTF-8).
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);

// The length of the longest prefix of `s` that is a decimal floating-point
// number: optional sign, then digits with an optional point (at least one
// digit) and an optional exponent, or inf / infinity / nan in any case.
std::size_t decimal_prefix(std::string_view s);
// Reads a text that decimal_prefix accepted whole.
double read_decimal(std::string_view s);

}  // namespace plv_pptx_engine::chart_read
