#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "cellwright_core/date_system.h"
#include "cellwright_core/value.h"

namespace cellwright_core::parse {

// Recognition of typed input by fixed United States English rules (month
// before day, "." decimal point, "," thousands separator, "$" currency,
// English month names), whatever the user's locale. The format codes returned
// are static texts ("0%", "#,##0.00", "m/d/yyyy", ...).

struct Recognized {
  value::Value value;
  std::optional<std::string_view> format;  // implied number-format code
};

struct Numeric {
  double value = 0;
  std::optional<std::string_view> format;
};

struct TimeOfDay {
  double fraction = 0;  // fraction of a day (may be >= 1 without AM/PM)
  bool has_seconds = false;
  bool has_am_pm = false;
};

struct DateSerial {
  double serial = 0;
  std::string_view format;
};

// The meaning of typed cell input: Empty, Text (apostrophe prefix or nothing
// else recognised), Bool, Error literal or Number with its implied format.
Recognized parse_input(std::string_view text, date::DateSystem sys);
// The same with the year that dates typed without one fall in (the forms above take it from
// the system clock).
Recognized parse_input(std::string_view text, date::DateSystem sys, std::int32_t year);

// The number coercion of text: parse_numeric of the trimmed text, number only.
std::optional<double> parse_number_text_in(std::string_view text, date::DateSystem sys);

// Numeric recognition of an already trimmed text.
std::optional<Numeric> parse_numeric(std::string_view text, date::DateSystem sys);
std::optional<Numeric> parse_numeric(std::string_view text, date::DateSystem sys,
                                     std::int32_t year);

std::optional<TimeOfDay> parse_time(std::string_view text);
std::optional<DateSerial> parse_date(std::string_view text, date::DateSystem sys);
std::optional<DateSerial> parse_date(std::string_view text, date::DateSystem sys,
                                     std::int32_t year);

// Case-insensitive prefix (three letters or more) of an English month name.
std::optional<int> month_from_name(std::string_view text);

// The calendar year of the current UTC date; 2026 when the clock reads a
// time before 1970.
std::int32_t current_year();
// The same rule for a given clock reading (milliseconds since 1970, nothing
// for a clock before 1970).
std::int32_t year_of_clock(std::optional<double> unix_ms);

// Strict date check (1 <= month <= 12, year >= 1900, day within the month;
// February 1900 has 29 days in the 1900 system), then serial_from_ymd.
std::optional<double> valid_ymd(date::DateSystem sys, std::int64_t year, std::int64_t month,
                                std::int64_t day);

}  // namespace cellwright_core::parse
