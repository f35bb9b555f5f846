#pragma once
// Texts from files and workbooks may hold bytes that are not UTF-8: answers carry U+FFFD for
// them instead of failing to be written.

#include <nlohmann/json.hpp>

namespace cellwright_ui::control {

inline constexpr auto kLenient = nlohmann::json::error_handler_t::replace;

}  // namespace cellwright_ui::control
