#pragma once
// JSON helpers of the window: a reader that refuses a key given twice and deep nesting, and
// small accessors for command parameters and results.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace cellwright_ui::json_util {

using Json = nlohmann::json;

inline constexpr std::size_t kMaxDepth = 64;

// Parses `text`; an error when it is no JSON, nests deeper than kMaxDepth, or an object
// repeats a key.
std::variant<Json, std::string> parse_strict(std::string_view text);

// Parses command text leniently: null on anything that is no JSON.
Json parse_or_null(std::string_view text);

std::optional<std::string> text_at(const Json& j, std::string_view key);
std::optional<bool> bool_at(const Json& j, std::string_view key);

}  // namespace cellwright_ui::json_util
