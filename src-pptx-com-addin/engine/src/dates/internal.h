// Calendar helpers shared by the date sources; all arithmetic wraps.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "plv_pptx_engine/dates/dates.h"

namespace plv_pptx_engine::dates {

// English month abbreviations, January first.
inline constexpr std::array<std::string_view, 12> kMonthAbbrev = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace wrap {
std::int64_t add(std::int64_t a, std::int64_t b);
std::int64_t sub(std::int64_t a, std::int64_t b);
std::int64_t mul(std::int64_t a, std::int64_t b);
std::int64_t floor_div(std::int64_t a, std::int64_t b);
std::int64_t floor_mod(std::int64_t a, std::int64_t b);
// A double truncated toward zero to a 64-bit integer; out of range saturates
// and NaN gives 0.
std::int64_t saturating(double x);
}  // namespace wrap

// Days since 1970-01-01 of the civil date (month 1 to 12).
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d);
void civil_from_days(std::int64_t z, std::int64_t& y, std::int64_t& m, std::int64_t& d);
DateTime from_days(std::int64_t days, std::int64_t seconds_of_day);
std::int64_t day_number(const DateTime& date);

}  // namespace plv_pptx_engine::dates
