// Calendar arithmetic on 400-year eras. Every operation wraps around on
// overflow (through unsigned arithmetic) so that absurd document numbers give
// some date instead of undefined behaviour.
#include <cmath>
#include <cstdint>

#include "dates/internal.h"
#include "plv_pptx_engine/dates/dates.h"

namespace plv_pptx_engine::dates {
namespace wrap {

std::int64_t add(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t sub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
std::int64_t mul(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}
// Plain division truncates toward zero, so a negative remainder means the quotient is one too
// high: -1 / 400 gives 0, corrected to -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {  // b > 0
  std::int64_t q = a / b;
  if (a % b < 0) --q;
  return q;
}
// The result lies in 0 to b - 1: -1 modulo 12 gives 11.
std::int64_t floor_mod(std::int64_t a, std::int64_t b) {  // b > 0
  std::int64_t r = a % b;
  return r < 0 ? r + b : r;
}
std::int64_t saturating(double x) {
  if (std::isnan(x)) return 0;
  // As a double this literal is 2^63, the first value that no longer fits, hence >=. Casting it
  // would be undefined.
  if (x >= 9223372036854775807.0) return INT64_MAX;
  if (x <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(x);
}

}  // namespace wrap

std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // m is 1 to 12 here.
  y = wrap::sub(y, m <= 2 ? 1 : 0);
  // Years start in March here, which puts the leap day at the very end of a year; January and
  // February belong to the year before.
  const std::int64_t era = wrap::floor_div(y, 400);
  const std::int64_t yoe = wrap::sub(y, wrap::mul(era, 400));  // 0 to 399
  // Days from 1 March to the first of the month: 0 for March, 31 for April, 61 for May.
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day count of 1970-01-01 from 0000-03-01, so that date gives 0. The day is added
  // last and may lie outside the month.
  return wrap::add(wrap::add(wrap::mul(era, 146097), doe - 719468), wrap::sub(d, 1));
}

void civil_from_days(std::int64_t z, std::int64_t& y, std::int64_t& m, std::int64_t& d) {
  z = wrap::add(z, 719468);
  const std::int64_t era = wrap::floor_div(z, 146097);
  const std::int64_t doe = wrap::floor_mod(z, 146097);  // 0 to 146096
  // The corrections take out leap days. For the last day, 146096, they give 145999 / 365 = 399,
  // where plain division would give 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = wrap::add(wrap::add(yoe, wrap::mul(era, 400)), m <= 2 ? 1 : 0);
}

DateTime from_days(std::int64_t days, std::int64_t seconds_of_day) {
  DateTime t;
  std::int64_t m = 1;
  civil_from_days(days, t.year, m, t.day);
  // DateTime counts months from 0, the civil functions from 1.
  t.month = m - 1;
  t.hour = seconds_of_day / 3600;
  t.minute = seconds_of_day / 60 % 60;
  t.second = seconds_of_day % 60;
  return t;
}

std::int64_t day_number(const DateTime& date) {
  // Tolerates fields that were set by hand out of range.
  const std::int64_t year = wrap::add(date.year, wrap::floor_div(date.month, 12));
  const std::int64_t month = wrap::floor_mod(date.month, 12);
  return days_from_civil(year, month + 1, date.day);
}

DateTime DateTime::make(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                        std::int64_t minute, std::int64_t second) {
  // Time overflow carries into the days: second -1 gives 23:59:59 on the day before.
  const std::int64_t total =
      wrap::add(wrap::add(wrap::mul(hour, 3600), wrap::mul(minute, 60)), second);
  const std::int64_t y = wrap::add(year, wrap::floor_div(month, 12));
  const std::int64_t m = wrap::floor_mod(month, 12);
  std::int64_t days = days_from_civil(y, m + 1, 1);
  // Counting from the first lets any day number through: day 0 of March 2024 is 29 February.
  days = wrap::add(days, wrap::sub(day, 1));
  days = wrap::add(days, wrap::floor_div(total, 86400));
  return from_days(days, wrap::floor_mod(total, 86400));
}

int DateTime::weekday() const {
  // Day 0 was a Thursday, so adding 4 makes Sunday 0.
  return static_cast<int>(wrap::floor_mod(wrap::add(day_number(*this), 4), 7));
}

std::int64_t week_number(const DateTime& date) {
  const std::int64_t days = day_number(date);
  std::int64_t wd = wrap::floor_mod(wrap::add(days, 4), 7);
  if (wd == 0) wd = 7;
  // A week belongs to the year that holds its Thursday. For Friday 2021-01-01 that is 2020-12-31,
  // 365 days into 2020, which gives week 53.
  const std::int64_t thursday = wrap::add(days, 4 - wd);
  std::int64_t y = 0, m = 1, d = 1;
  civil_from_days(thursday, y, m, d);
  const std::int64_t since = wrap::sub(thursday, days_from_civil(y, 1, 1));
  return wrap::saturating(std::ceil(static_cast<double>(since) / 7 + 0.14285714285714285));
}

std::string yy(std::int64_t year) {
  // 2005 gives "05", but year 7 stays "7" without padding.
  std::string text = std::to_string(year);
  return text.size() > 2 ? text.substr(text.size() - 2) : text;
}

}  // namespace plv_pptx_engine::dates
