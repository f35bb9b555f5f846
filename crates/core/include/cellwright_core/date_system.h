#pragma once

#include <optional>
#include <string_view>

namespace cellwright_core::date {

// The two date systems of spreadsheets. Every function that takes a date
// system treats anything but D1904 as the 1900 system.
enum class DateSystem : unsigned char { D1900 = 0, D1904 = 1 };

// "D1900" / "D1904", the workbook format's names.
std::string_view date_system_name(DateSystem sys);
std::optional<DateSystem> date_system_from_name(std::string_view name);

}  // namespace cellwright_core::date
