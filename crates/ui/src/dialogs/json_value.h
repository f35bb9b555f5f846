#pragma once
// The JSON value behind `dialogs::JsonValue`, for the dialog sources.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "cellwright_ui/dialogs.h"

namespace cellwright_ui::dialogs {

using Json = nlohmann::json;

struct JsonValue::Impl {
  Json value = Json::object();
};

inline Json& json(JsonValue& v) { return v.impl().value; }
inline const Json& json(const JsonValue& v) { return v.impl().value; }

// The member `key` of an object, or null.
const Json& member(const Json& j, std::string_view key);
// A member's text when it is a string.
std::optional<std::string> text_of(const Json& j, std::string_view key);
// A member's flag when it is a boolean.
std::optional<bool> flag_of(const Json& j, std::string_view key);
// The whole text as a decimal number (no trimming); none when it does not read.
std::optional<double> parse_decimal(std::string_view text);
// A number as JSON: null when it is not finite.
Json finite_or_null(double x);
// Compact JSON text that keeps invalid UTF-8 readable instead of throwing.
std::string dump(const Json& j);

}  // namespace cellwright_ui::dialogs
