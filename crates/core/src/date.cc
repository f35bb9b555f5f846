/*
 * Converts between calendar dates and spreadsheet serials in the 1900 and 1904 date systems, and
 * reads the system clock. Both directions pass through a day count relative to 1970-01-01, which
 * is then shifted to the epoch of the date system. The 1900 system counts a 29 February 1900 that
 * the calendar lacks, so serials up to 60 need their own handling on both paths.
 */
#include "cellwright_core/date.h"

#include <cmath>
#include <ctime>

namespace cellwright_core::date {

namespace {

using i128 = __int128;

// Built-in division truncates towards zero, which would misplace negative months and days:
// floor_div(-1, 12) must be -1, not 0.
i128 floor_div(i128 a, i128 b) {
  i128 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days of a Gregorian date relative to 1970-01-01, wide enough for any input.
i128 days_from_civil_wide(i128 y, i128 m, i128 d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end.
  y -= m <= 2 ? 1 : 0;
  const i128 era = floor_div(y, 400);
  const i128 yoe = y - era * 400;
  const i128 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const i128 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Serials count from these day numbers (relative to 1970-01-01).
const i128 kEpoch1900Early = days_from_civil_wide(1899, 12, 31);  // January and February 1900
const i128 kEpoch1900 = days_from_civil_wide(1899, 12, 30);       // from March 1900 on
const i128 kEpoch1904 = days_from_civil_wide(1904, 1, 1);

}  // namespace

std::int64_t days_from_civil(std::int64_t year, std::int32_t month, std::int32_t day) {
  return static_cast<std::int64_t>(days_from_civil_wide(year, month, day));
}

CivilDate civil_from_days(std::int64_t days) {
  const i128 z = static_cast<i128>(days) + 719468;
  const i128 era = floor_div(z, 146097);
  const i128 doe = z - era * 146097;
  const i128 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const i128 y = yoe + era * 400;
  const i128 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const i128 mp = (5 * doy + 2) / 153;
  const i128 d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March as 0, so 10 and 11 are January and February of the next civil
  // year.
  const i128 m = mp < 10 ? mp + 3 : mp - 9;
  CivilDate out;
  out.year = static_cast<std::int64_t>(y + (m <= 2 ? 1 : 0));
  out.month = static_cast<std::int32_t>(m);
  out.day = static_cast<std::int32_t>(d);
  return out;
}

std::optional<double> serial_from_ymd(DateSystem sys, std::int64_t year, std::int64_t month,
                                      std::int64_t day) {
  const bool d1904 = sys == DateSystem::D1904;
  i128 y = year;
  // Short years are shifted before months carry over: 99 becomes 1999, while year 0 with month 0
  // becomes December 1899 and is refused.
  if (y >= 0 && y <= 1899) y += 1900;
  const i128 m0 = static_cast<i128>(month) - 1;
  const i128 q = floor_div(m0, 12);
  // Months outside 1 to 12 move the year: month 14 of 2023 has m0 = 13, q = 1, and becomes
  // February 2024.
  y += q;
  const i128 m = m0 - q * 12 + 1;
  if (y < (d1904 ? 1904 : 1900) || y > 9999) return std::nullopt;

  const i128 first_day = days_from_civil_wide(y, m, 1);
  i128 first;
  if (d1904) {
    first = first_day - kEpoch1904;
  } else if (y == 1900 && m <= 2) {
    // February 1900 starts at serial 32, so its day 29 gives 60; 1 March uses the other epoch and
    // gives 61.
    first = first_day - kEpoch1900Early;
  } else {
    first = first_day - kEpoch1900;
  }
  // The day is not checked against the month; excess days simply run on into later months.
  const i128 serial = first + (static_cast<i128>(day) - 1);
  const i128 max = d1904 ? 2957003 : 2958465;
  if (serial < 0 || serial > max) return std::nullopt;
  return static_cast<double>(serial);
}

std::optional<DateParts> datetime_from_serial(DateSystem sys, double serial) {
  const bool d1904 = sys == DateSystem::D1904;
  const double limit = d1904 ? 2957004.0 : 2958466.0;
  if (!std::isfinite(serial) || serial < 0 || serial >= limit) return std::nullopt;

  std::int64_t days = static_cast<std::int64_t>(std::floor(serial));
  std::int64_t ms =
      static_cast<std::int64_t>(std::round((serial - static_cast<double>(days)) * 86400000.0));
  // Rounding can reach a full day: a fraction of 0.999999999 gives 86400000 ms, which becomes
  // midnight of the next day.
  if (ms > 86399999) {
    ms -= 86400000;
    days += 1;
  }

  DateParts p;
  if (d1904) {
    const CivilDate c = civil_from_days(days - 24107);
    p.year = static_cast<std::int32_t>(c.year);
    p.month = c.month;
    p.day = c.day;
    // Sunday is 0. The second remainder keeps early days from going negative: day 0 gives -2, then
    // 5, a Friday.
    p.weekday = static_cast<std::int32_t>(((days - 24103) % 7 + 7) % 7);
  } else {
    // Serials 60 and 0 match no calendar date, so their parts are set by hand, serial 0 as day 0
    // of January 1900.
    if (days == 60) {
      p.year = 1900;
      p.month = 2;
      p.day = 29;
    } else if (days == 0) {
      p.year = 1900;
      p.month = 1;
      p.day = 0;
    } else {
      // Before the counted 1900-02-29 every serial is one day behind the
      // calendar count from 1899-12-30.
      const CivilDate c = civil_from_days(days - 25569 + (days < 60 ? 1 : 0));
      p.year = static_cast<std::int32_t>(c.year);
      p.month = c.month;
      p.day = c.day;
    }
    // Weekdays run unbroken through serial 60, so they match the calendar from serial 61 on: (61 +
    // 6) % 7 = 4, a Thursday.
    p.weekday = static_cast<std::int32_t>((days + 6) % 7);
  }
  p.hour = static_cast<std::int32_t>(ms / 3600000);
  p.minute = static_cast<std::int32_t>((ms / 60000) % 60);
  p.second = static_cast<std::int32_t>((ms / 1000) % 60);
  p.millisecond = static_cast<std::int32_t>(ms % 1000);
  return p;
}

std::optional<double> unix_now_ms() {
  timespec ts{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return std::nullopt;
  if (ts.tv_sec < 0) return std::nullopt;
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace cellwright_core::date
