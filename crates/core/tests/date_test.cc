/*
 * Checks conversion between calendar dates and serial day numbers in the 1900 and 1904 date
 * systems, and the day-count functions for the real calendar. Tables cover rolled-over months and
 * days, both ends of the range and extreme integers. A loop then sends serials through
 * datetime_from_serial and back through serial_from_ymd, so the two must agree. The last tests
 * compare the clock reading with std::chrono and check the names of the systems.
 */
#include "cellwright_core/date.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "cellwright_core/date_system.h"

namespace date_test {

using cellwright_core::date::civil_from_days;
using cellwright_core::date::CivilDate;
using cellwright_core::date::date_system_from_name;
using cellwright_core::date::date_system_name;
using cellwright_core::date::DateParts;
using cellwright_core::date::DateSystem;
using cellwright_core::date::datetime_from_serial;
using cellwright_core::date::days_from_civil;
using cellwright_core::date::serial_from_ymd;
using cellwright_core::date::unix_now_ms;

constexpr auto D1900 = DateSystem::D1900;
constexpr auto D1904 = DateSystem::D1904;

TEST(DateTest, SerialFromYmd) {
  struct Row {
    DateSystem sys;
    // Full 64-bit fields let the table pass INT64_MIN and INT64_MAX, which must give nullopt and
    // not overflow.
    std::int64_t y, m, d;
    std::optional<double> want;
  };
  // The 1900 system counts a 29 February 1900 that the real calendar lacks, as serial 60, so 1
  // March is 61. Out-of-range months and days roll over: month 14 of 2024 is February 2025, and
  // day 0 is the last day of the month before. Year 99 is read as 1999. The 1904 serials are 1462
  // lower for the same date. Rows that expect another serial_from_ymd call test agreement only;
  // the checks after the loop pin two of those results to numbers.
  const Row rows[] = {
      {D1900, 1900, 1, 1, 1},
      {D1900, 1900, 2, 28, 59},
      {D1900, 1900, 2, 29, 60},
      {D1900, 1900, 3, 1, 61},
      {D1900, 1900, 1, 0, 0},
      {D1900, 2024, 3, 5, 45356},
      {D1900, 2024, 14, 1, serial_from_ymd(D1900, 2025, 2, 1)},
      {D1900, 2024, 1, 0, serial_from_ymd(D1900, 2023, 12, 31)},
      {D1900, 2024, 0, 15, serial_from_ymd(D1900, 2023, 12, 15)},
      {D1900, 2024, -1, 1, serial_from_ymd(D1900, 2023, 11, 1)},
      {D1900, 2024, 1, 32, serial_from_ymd(D1900, 2024, 2, 1)},
      {D1900, 99, 1, 1, serial_from_ymd(D1900, 1999, 1, 1)},
      {D1900, 0, 1, 1, 1},
      {D1900, 9999, 12, 31, 2958465},
      {D1900, 9999, 12, 32, std::nullopt},
      {D1900, 10000, 1, 1, std::nullopt},
      {D1900, 1900, 1, -1, std::nullopt},
      {D1900, -1, 1, 1, std::nullopt},
      {D1904, 1904, 1, 1, 0},
      {D1904, 1904, 1, 2, 1},
      {D1904, 2024, 3, 5, 45356 - 1462},
      {D1904, 9999, 12, 31, 2957003},
      {D1904, 1903, 12, 31, std::nullopt},
      {D1904, 0, 1, 1, std::nullopt},  // year 0 means 1900, before this system
      {D1900, INT64_MAX, INT64_MAX, INT64_MAX, std::nullopt},
      {D1900, INT64_MIN, INT64_MIN, INT64_MIN, std::nullopt},
      {D1900, 2024, INT64_MIN, 1, std::nullopt},
      {D1900, 1900, 1, INT64_MAX, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.y << "-" << r.m << "-" << r.d);
    EXPECT_EQ(serial_from_ymd(r.sys, r.y, r.m, r.d), r.want);
  }
  // The rolled months land on real dates.
  EXPECT_EQ(serial_from_ymd(D1900, 2025, 2, 1), 45689);
  EXPECT_EQ(serial_from_ymd(D1900, 2023, 12, 31), 45291);
}

// Fills the fields by name, so the tables do not depend on the member order of DateParts. Weekday
// 0 is Sunday.
DateParts parts(int y, int mo, int d, int h, int mi, int s, int ms, int wd) {
  DateParts p;
  p.year = y;
  p.month = mo;
  p.day = d;
  p.hour = h;
  p.minute = mi;
  p.second = s;
  p.millisecond = ms;
  p.weekday = wd;
  return p;
}

TEST(DateTest, DatetimeFromSerial) {
  struct Row {
    DateSystem sys;
    double serial;
    std::optional<DateParts> want;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The fraction is the time of day: .4375 * 24 = 10.5, hence 10:30. Times round to the
  // millisecond and may carry into the next day, so 0.99999999999 becomes midnight of 1 January.
  // The upper limit applies to the serial before rounding, which is why the value just under
  // 2958466 is accepted and shows year 10000. Weekdays advance by one per serial, even across the
  // extra leap day: 2, 3, 4 for serials 59 to 61.
  const Row rows[] = {
      {D1900, 60.5, parts(1900, 2, 29, 12, 0, 0, 0, 3)},
      {D1900, 0.99999999999, parts(1900, 1, 1, 0, 0, 0, 0, 0)},
      {D1900, 0, parts(1900, 1, 0, 0, 0, 0, 0, 6)},
      {D1900, 1, parts(1900, 1, 1, 0, 0, 0, 0, 0)},
      {D1900, 59, parts(1900, 2, 28, 0, 0, 0, 0, 2)},
      {D1900, 61, parts(1900, 3, 1, 0, 0, 0, 0, 4)},
      {D1900, 45356.4375, parts(2024, 3, 5, 10, 30, 0, 0, 2)},  // a Tuesday
      {D1900, 45356.999994213, parts(2024, 3, 5, 23, 59, 59, 500, 2)},
      {D1900, 2958465, parts(9999, 12, 31, 0, 0, 0, 0, 5)},
      {D1900, std::nextafter(2958466.0, 0.0), parts(10000, 1, 1, 0, 0, 0, 0, 6)},
      {D1900, 2958466, std::nullopt},
      {D1900, -1, std::nullopt},
      {D1900, -1e-9, std::nullopt},
      {D1900, nan, std::nullopt},
      {D1900, inf, std::nullopt},
      {D1904, 0, parts(1904, 1, 1, 0, 0, 0, 0, 5)},  // a Friday
      {D1904, 43894.25, parts(2024, 3, 5, 6, 0, 0, 0, 2)},
      {D1904, 2957003, parts(9999, 12, 31, 0, 0, 0, 0, 5)},
      {D1904, 2957004, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.serial << (r.sys == D1904 ? " (1904)" : " (1900)"));
    const auto got = datetime_from_serial(r.sys, r.serial);
    // Both optionals must agree before the block below reads r.want, which is checked nowhere
    // else.
    ASSERT_EQ(got.has_value(), r.want.has_value());
    if (got) {
      EXPECT_EQ(got->year, r.want->year);
      EXPECT_EQ(got->month, r.want->month);
      EXPECT_EQ(got->day, r.want->day);
      EXPECT_EQ(got->hour, r.want->hour);
      EXPECT_EQ(got->minute, r.want->minute);
      EXPECT_EQ(got->second, r.want->second);
      EXPECT_EQ(got->millisecond, r.want->millisecond);
      EXPECT_EQ(got->weekday, r.want->weekday);
    }
  }
}

TEST(DateTest, SerialsRoundTripThroughParts) {
  // Days of both systems map to their calendar dates and back: every day of
  // the first years, then a stride that visits every month and leap day kind.
  for (DateSystem sys : {D1900, D1904}) {
    const int max = sys == D1904 ? 2957003 : 2958465;
    // The 1900 system starts at 1 because its serial 0 shows as day 0 of January. Each day below
    // 3000 is visited, then every 13th to keep the run short.
    for (int s = sys == D1904 ? 0 : 1; s <= max; s += s < 3000 ? 1 : 13) {
      const auto p = datetime_from_serial(sys, s);
      ASSERT_TRUE(p.has_value()) << s;
      const auto back = serial_from_ymd(sys, p->year, p->month, p->day);
      ASSERT_EQ(back, std::optional<double>(s)) << s;
    }
  }
}

TEST(DateTest, CivilFromDaysAgreesWithTheStandardCalendar) {
  using namespace std::chrono;
  // Days count from 1 January 1970, so -1 is 31 December 1969. These values stay within the years
  // that std::chrono can represent, which lets it supply the expected dates.
  for (std::int64_t d : {-1000000LL, -719468LL, -25567LL, -1LL, 0LL, 1LL, 59LL, 11016LL, 19787LL,
                         2932896LL, 10000000LL}) {
    const year_month_day ymd{sys_days{days{d}}};
    const CivilDate want{static_cast<int>(ymd.year()), static_cast<int>(unsigned(ymd.month())),
                         static_cast<int>(unsigned(ymd.day()))};
    EXPECT_EQ(civil_from_days(d), want) << d;
    EXPECT_EQ(days_from_civil(want.year, want.month, want.day), d) << d;
  }
  // Extreme counts do not overflow.
  const CivilDate far = civil_from_days(INT64_MAX);
  EXPECT_GE(far.month, 1);
  EXPECT_LE(far.month, 12);
  const CivilDate early = civil_from_days(INT64_MIN);
  EXPECT_GE(early.day, 1);
  EXPECT_LE(early.day, 31);
}

TEST(DateTest, UnixNowAgreesWithTheSystemClock) {
  using namespace std::chrono;
  // The reading is bracketed by two samples of the system clock, so it must fall between them.
  const double before = static_cast<double>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  const auto now = unix_now_ms();
  const double after = static_cast<double>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  ASSERT_TRUE(now.has_value());
  EXPECT_GE(*now, before);
  // duration_cast drops the fraction of a millisecond, so the later sample can lie just under the
  // true time; the extra 1 allows for that.
  EXPECT_LE(*now, after + 1);
}

TEST(DateTest, DateSystemNames) {
  EXPECT_EQ(date_system_name(D1900), "D1900");
  EXPECT_EQ(date_system_name(D1904), "D1904");
  EXPECT_EQ(date_system_from_name("D1904"), D1904);
  EXPECT_EQ(date_system_from_name("D1900"), D1900);
  // Names must match exactly: lower case and a missing "D" are both refused.
  EXPECT_FALSE(date_system_from_name("d1904"));
  EXPECT_FALSE(date_system_from_name("1904"));
}

}  // namespace
