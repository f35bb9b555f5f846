#pragma once

#include <cstdint>
#include <optional>

#include "cellwright_core/date_system.h"

namespace cellwright_core::date {

// The calendar parts of a date serial.
struct DateParts {
  std::int32_t year = 0;
  std::int32_t month = 0;        // 1..12
  std::int32_t day = 0;          // 0..31 (day 0 only for serial 0 of the 1900 system)
  std::int32_t hour = 0;         // 0..23
  std::int32_t minute = 0;       // 0..59
  std::int32_t second = 0;       // 0..59
  std::int32_t millisecond = 0;  // 0..999
  std::int32_t weekday = 0;      // 0 Sunday .. 6 Saturday

  friend bool operator==(const DateParts&, const DateParts&) = default;
};

// A proleptic Gregorian date.
struct CivilDate {
  std::int64_t year = 0;
  std::int32_t month = 0;  // 1..12
  std::int32_t day = 0;    // 1..31

  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

// Largest serials (9999-12-31) of the two systems.
inline constexpr double kMaxSerial1900 = 2958465;
inline constexpr double kMaxSerial1904 = 2957003;

// The serial of a date with the lenient rules of the DATE worksheet function:
// years 0..1899 get 1900 added, months and days outside their range roll
// over. Nothing when the result falls outside the date system.
std::optional<double> serial_from_ymd(DateSystem sys, std::int64_t year, std::int64_t month,
                                      std::int64_t day);

// The calendar parts of a serial; nothing for negative, non-finite or too
// large serials. Serial 60 of the 1900 system is 1900-02-29.
std::optional<DateParts> datetime_from_serial(DateSystem sys, double serial);

// The proleptic Gregorian date of a day count relative to 1970-01-01 (day 0).
CivilDate civil_from_days(std::int64_t days);
// The inverse: days of a Gregorian date relative to 1970-01-01.
std::int64_t days_from_civil(std::int64_t year, std::int32_t month, std::int32_t day);

// Milliseconds since 1970-01-01T00:00:00 UTC from the real-time clock, with
// fractions; nothing when the clock reads a time before 1970.
std::optional<double> unix_now_ms();

}  // namespace cellwright_core::date
