// Dates in category cells: recognising the written form of a cell, reading
// it into a calendar date-time and writing it back in the axis's date format.
// Calendar arithmetic is proleptic Gregorian, UTC, without leap seconds; all
// integer arithmetic wraps on overflow instead of being undefined.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <plv_json/json.h>

namespace plv_pptx_engine::dates {

struct DateTime {
  std::int64_t year = 1970;
  std::int64_t month = 0;  // 0 = January
  std::int64_t day = 1;    // 1 to 31
  std::int64_t hour = 0;
  std::int64_t minute = 0;
  std::int64_t second = 0;

  // Normalises out-of-range fields like the UTC date constructor of
  // JavaScript: months carry into years, days and seconds into the date.
  static DateTime make(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                       std::int64_t minute, std::int64_t second);
  // 0 = Sunday ... 6 = Saturday.
  int weekday() const;

  friend bool operator==(const DateTime&, const DateTime&) = default;
};

struct Detection {
  std::string format = "invalid";  // "excel-serial", "iso", "us-long", ...
  double confidence = 0;           // 0 to 0.98
  std::optional<char> separator;
  bool four_digit_year = false;
};

// One label per category cell; dates are rewritten in the pattern of the
// axis's date settings ({"treatAsDate": bool, "format": string}).
std::vector<std::string> category_labels(const std::vector<plv_json::Value>& categories,
                                         const plv_json::Value& settings);

// Plain text of a cell: "" for null, a string itself, else compact JSON.
std::string label_text(const plv_json::Value& value);

Detection detect(const plv_json::Value& value);
std::optional<DateTime> parse(const plv_json::Value& value, const Detection& detection);
std::string format(const DateTime& date, std::string_view pattern);

// (year, month 1 to 12 as written, day) from the first ten bytes "YYYY-MM-DD".
std::optional<std::tuple<std::int64_t, std::int64_t, std::int64_t>> iso_date(std::string_view text);
// (hour, minute, second) from the first eight bytes "HH:MM:SS".
std::optional<std::tuple<std::int64_t, std::int64_t, std::int64_t>> time_of(std::string_view text);
// (year, month 0 to 11, day) from "May 6, 2024" or "6 May 2024".
std::optional<std::tuple<std::int64_t, std::int64_t, std::int64_t>> month_name(
    std::string_view text);
// 0 to 11 for a word that begins with a month abbreviation.
std::optional<int> month_index(std::string_view word);
// ISO 8601 week number.
std::int64_t week_number(const DateTime& date);
// The year's last two characters ("24" for 2024, "5" for 5).
std::string yy(std::int64_t year);

}  // namespace plv_pptx_engine::dates
