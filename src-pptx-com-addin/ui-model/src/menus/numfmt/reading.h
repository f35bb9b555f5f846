// How the number format routines read the members of a custom format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plv_json/json.h"

namespace plv_pptx_ui_model::menus::numfmt::number_reading {

// The most fraction digits a label shows.
inline constexpr std::uint32_t kMaxDecimalPlaces = 100;

// A text trimmed of Unicode white space read as a floating-point literal:
// an optional sign, then digits with an optional fraction and exponent, or
// "inf", "infinity", "nan" in any letter case. Nothing when it is no such
// literal.
std::optional<double> float_literal(std::string_view text);

// "scaleDown" as a number: falsy values 0, true 1, texts read as literals
// (NaN when they are none), arrays and objects NaN.
double scale_down(const plv_json::Value* v);

// "decimalPlaces" as a digit count 0..100.
std::uint32_t decimal_places(const plv_json::Value* v);

// The member of an object; nothing for any other value.
const plv_json::Value* member(const plv_json::Value& v, std::string_view key);

// A separator, prefix or postfix as text: String(v), or the fallback when it
// is missing or null.
std::string rendered(const plv_json::Value& format, std::string_view key,
                     std::string_view fallback);

}  // namespace plv_pptx_ui_model::menus::numfmt::number_reading
