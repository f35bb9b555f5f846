/*
 * Checks date handling from a raw cell to a chart label. Most cases go the way a cell does:
 * detect() names a form, parse() turns the cell and that detection into a DateTime, and format()
 * writes it; category_labels() covers the whole path for a list of cells. The small text readers
 * and the field normalisation are also called directly. Expected values are literal tables, so a
 * changed rule shows up as a failing row, printed with its input where the row has one.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/dates/dates.h"

namespace plv_pptx_engine::dates {
namespace dates_test {

using plv_json::Value;

// Months are written 1 to 12 here but stored from 0, so ymd(2024, 5, 6) holds month 4. The fields
// go in without normalising, so an expected date must already be in range.
DateTime ymd(std::int64_t y, std::int64_t m1, std::int64_t d, std::int64_t h = 0,
             std::int64_t mi = 0, std::int64_t s = 0) {
  return DateTime{y, m1 - 1, d, h, mi, s};
}

TEST(Dates, DetectsWrittenForms) {
  struct Case {
    Value cell;
    const char* format;
    double confidence;
    // Empty for numbers and for anything that is not recognised as a date.
    std::optional<char> separator;
    // In the slash forms this follows the last part, not the first: 2024/05/06 gives false and
    // 2024/05/2006 gives true, though both are "iso".
    bool four;
  };
  // When both leading numbers could be a month, as in 06/05/2024, the day is taken first at
  // confidence 0.7; a 13 settles the order and lifts it to 0.95. The number rows pin the borders:
  // 1 and 100000 are still serials, 100000.5 already counts as seconds and 1e10 as milliseconds.
  const Case cases[] = {
      {"2024-05-06", "iso", 0.98, '-', true},
      {"  2024-05-06 ", "iso", 0.98, '-', true},
      {"2024-05-06T10:30:00Z", "iso-datetime", 0.98, '-', true},
      {"2024-05-06 10:30:00", "iso-datetime", 0.98, '-', true},
      {"06/05/2024", "eu-long", 0.7, '/', true},
      {"13/05/2024", "eu-long", 0.95, '/', true},
      {"05/13/2024", "us-long", 0.95, '/', true},
      {"06.05.24", "eu-short", 0.7, '.', false},
      {"6-5-49", "eu-short", 0.7, '-', false},
      {"2024/05/06", "iso", 0.95, '/', false},
      {"2024/05/2006", "iso", 0.95, '/', true},
      {"0012.1.2", "iso", 0.98, '.', false},
      {"2024/5/6", "iso", 0.95, '/', false},
      {"May 6, 2024", "month-name", 0.95, ' ', true},
      {"6 May 2024", "month-name", 0.95, ' ', true},
      {"Sept 6 2024", "month-name", 0.95, ' ', true},
      {"May 6th, 2024", "eu-long", 0.7, ' ', true},
      {"6 May, 2024", "eu-long", 0.7, ' ', true},
      {"2024", "invalid", 0, std::nullopt, false},
      {"a/b", "invalid", 0, std::nullopt, false},
      {"1/2/3/4", "invalid", 0, std::nullopt, false},
      {45418, "excel-serial", 0.9, std::nullopt, false},
      {1, "excel-serial", 0.9, std::nullopt, false},
      {100000, "excel-serial", 0.9, std::nullopt, false},
      {100000.5, "unix-timestamp", 0.95, std::nullopt, false},
      {1.715e9, "unix-timestamp", 0.95, std::nullopt, false},
      {1e10, "unix-timestamp-ms", 0.95, std::nullopt, false},
      {0.5, "invalid", 0, std::nullopt, false},
      {-3, "invalid", 0, std::nullopt, false},
      {true, "invalid", 0, std::nullopt, false},
      {Value(), "invalid", 0, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const Detection d = detect(c.cell);
    EXPECT_EQ(d.format, c.format) << plv_json::dump(c.cell);
    EXPECT_EQ(d.confidence, c.confidence) << plv_json::dump(c.cell);
    EXPECT_EQ(d.separator, c.separator) << plv_json::dump(c.cell);
    EXPECT_EQ(d.four_digit_year, c.four) << plv_json::dump(c.cell) << " four";
  }
}

// Each cell is read with its own detection, so a row here depends on the form that detect() picks
// as well as on parse().
TEST(Dates, ParsesDetectedCells) {
  struct Case {
    Value cell;
    std::optional<DateTime> date;
  };
  // Two-digit years turn at 50: 49 gives 2049 and 50 gives 1950. Days past the month's end roll
  // over, so February 30 of a leap year is March 1. "May 6th, 2024" is read as day, month, year
  // and lands on May 31, which is day 0 of June. Serial 25569 is 1970-01-01 and 45418 is 19849
  // days later; the fraction of 45418.9 is dropped. The number 2024 is a serial too, hence 1905.
  const Case cases[] = {
      {"2024-05-06", ymd(2024, 5, 6)},
      {"2024-05-06T10:30:00Z", ymd(2024, 5, 6, 10, 30, 0)},
      {"06/05/2024", ymd(2024, 5, 6)},
      {"05/13/2024", ymd(2024, 5, 13)},
      {"06.05.24", ymd(2024, 5, 6)},
      {"06.05.75", ymd(1975, 5, 6)},
      {"6-5-49", ymd(2049, 5, 6)},
      {"6-5-50", ymd(1950, 5, 6)},
      {"2024/05/06", std::nullopt},
      {"2024-02-30", ymd(2024, 3, 1)},
      {"May 6, 2024", ymd(2024, 5, 6)},
      {"6 May 2024", ymd(2024, 5, 6)},
      {"Sept 6 2024", ymd(2024, 9, 6)},
      {"May 6th, 2024", ymd(2024, 5, 31)},
      {45418, ymd(2024, 5, 6)},
      {25569, ymd(1970, 1, 1)},
      {45418.9, ymd(2024, 5, 6)},
      {2024, ymd(1905, 7, 16)},
      {1.715e9, ymd(2024, 5, 6, 12, 53, 20)},
      {1.715e12, ymd(2024, 5, 6, 12, 53, 20)},
      {0.5, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.cell, detect(c.cell)), c.date) << plv_json::dump(c.cell);
  }
  // Text forms of numbers read through the given detection.
  Detection serial;
  serial.format = "excel-serial";
  // Blanks around the number are accepted, while one trailing letter rejects the text and a
  // boolean is not taken as 1.
  EXPECT_EQ(parse(" 45418 ", serial), ymd(2024, 5, 6));
  EXPECT_EQ(parse("45418x", serial), std::nullopt);
  EXPECT_EQ(parse(true, serial), std::nullopt);
  Detection ms;
  ms.format = "unix-timestamp-ms";
  // One second before the epoch belongs to the previous day, so the division into days has to
  // round down, not towards zero.
  EXPECT_EQ(parse("-1000", ms), ymd(1969, 12, 31, 23, 59, 59));
  Detection eu;
  eu.format = "eu-long";
  EXPECT_EQ(parse("6/5/2024", eu), std::nullopt);  // no separator recorded
}

// make() takes the month from 0 and carries fields that are out of range into the next larger one,
// in both directions.
TEST(Dates, NormalisesLikeTheUtcConstructor) {
  struct Case {
    DateTime made, expected;
  };
  // The carry runs from seconds upwards: 25:61:61 becomes 25:62:01, then 26:02:01, then 02:02:01
  // on the next day. February 29 stands in 2024 but becomes March 1 in 2023 and in 1900, which is
  // no leap year. Years are taken as they are, and year 0 follows year -1.
  const Case cases[] = {
      {DateTime::make(2024, -1, 1, 0, 0, 0), ymd(2023, 12, 1)},
      {DateTime::make(2024, 12, 1, 0, 0, 0), ymd(2025, 1, 1)},
      {DateTime::make(2024, 0, 0, 0, 0, 0), ymd(2023, 12, 31)},
      {DateTime::make(2024, 1, 29, 0, 0, 0), ymd(2024, 2, 29)},
      {DateTime::make(2023, 1, 29, 0, 0, 0), ymd(2023, 3, 1)},
      {DateTime::make(2000, 0, 1, 0, 0, -1), ymd(1999, 12, 31, 23, 59, 59)},
      {DateTime::make(2000, 0, 1, 25, 61, 61), ymd(2000, 1, 2, 2, 2, 1)},
      {DateTime::make(1900, 1, 29, 0, 0, 0), ymd(1900, 3, 1)},
      {DateTime::make(-1, 11, 32, 0, 0, 0), ymd(0, 1, 1)},
      {DateTime::make(-1, 11, 31, 0, 0, 0), ymd(-1, 12, 31)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.made, c.expected) << c.expected.year;

  // Weekdays count from Sunday as 0, so Thursday, January 1, 1970 is 4. The Sunday in 1969 covers
  // a day count below zero.
  EXPECT_EQ(ymd(1970, 1, 1).weekday(), 4);
  EXPECT_EQ(ymd(2024, 5, 6).weekday(), 1);
  EXPECT_EQ(ymd(1969, 12, 28).weekday(), 0);
  // Weeks follow ISO 8601: a week belongs to the year of its Thursday. January 1, 2021 is a Friday
  // and so still in week 53 of 2020; December 30, 2024 is a Monday whose Thursday falls in 2025,
  // so it is in week 1. January 4, 2026 is the Sunday that closes week 1.
  EXPECT_EQ(week_number(ymd(2021, 1, 1)), 53);
  EXPECT_EQ(week_number(ymd(2024, 12, 30)), 1);
  EXPECT_EQ(week_number(ymd(2024, 5, 6)), 19);
  EXPECT_EQ(week_number(ymd(2026, 1, 4)), 1);
}

// With input this large the exact date does not matter and is not checked. What must hold is that
// the fields stay in range and that the result can still be formatted.
TEST(Dates, OverflowingNumbersStayDefined) {
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  const std::int64_t small = std::numeric_limits<std::int64_t>::min();
  std::vector<DateTime> dates = {
      DateTime::make(big, big, big, big, big, big),
      DateTime::make(small, small, small, small, small, small),
      DateTime::make(0, 0, big, 0, 0, 0),
  };
  // Digits too long for 64 bits, the lowest 64-bit year and huge numbers must still be detected as
  // some form and give a date.
  const Value cells[] = {"99999999999999999999999-1-1", "1/1/99999999999999999999",
                         "-9223372036854775808/13/1", 1e300, 9e15, 1e20};
  for (const Value& cell : cells) {
    auto d = parse(cell, detect(cell));
    // Stops the test here, because the next line dereferences the result.
    ASSERT_TRUE(d.has_value()) << plv_json::dump(cell);
    dates.push_back(*d);
  }
  Detection ms;
  ms.format = "unix-timestamp-ms";
  dates.push_back(*parse(-1e300, ms));
  Detection serial;
  serial.format = "excel-serial";
  dates.push_back(*parse(-1e300, serial));
  // A written number too large for a double names no date at all.
  for (const Detection* d : {&ms, &serial}) {
    EXPECT_FALSE(parse(Value("1e999"), *d).has_value()) << d->format;
    EXPECT_FALSE(parse(Value("-1e999"), *d).has_value()) << d->format;
    // The control for the two lines above: ordinary text gives a date under both detections, so
    // the refusals come from the size of the number.
    EXPECT_TRUE(parse(Value(" 45418 "), *d).has_value()) << d->format;
  }
  for (const DateTime& d : dates) {
    // The stored month runs from 0 to 11, unlike the day.
    EXPECT_TRUE(d.month >= 0 && d.month <= 11) << d.month;
    EXPECT_TRUE(d.day >= 1 && d.day <= 31) << d.day;
    EXPECT_TRUE(d.hour >= 0 && d.hour <= 23 && d.minute >= 0 && d.minute <= 59 &&
                d.second >= 0 && d.second <= 59);
    // The two patterns reach the weekday and month names and the week number, which are worked out
    // from the fields.
    EXPECT_FALSE(format(d, "DDDD, MMMM D, YYYY").empty());
    EXPECT_FALSE(format(d, "YYYY-W[W]").empty());
  }
}

TEST(Dates, FixedPatterns) {
  // Month, day, minute and second have one digit each, so padded and unpadded tokens give
  // different text, and hour 14 tells the 24-hour clock from the 12-hour one.
  const DateTime d = ymd(2024, 5, 6, 14, 7, 9);  // a Monday
  struct Case {
    const char* pattern;
    const char* text;
  };
  // Listed patterns are matched whole, which is why [Q] and [W] can stand for plain letters.
  // Others have their tokens replaced wherever they occur, even inside words: "Day D" gives "6ay
  // 6". "MMM" alone is not listed, so it becomes MM and M, "05" and "5". Tokens are
  // case-sensitive, so "yyyy" stays.
  const Case cases[] = {
      {"YYYY", "2024"},
      {"MMM D", "May 6"},
      {"HH:mm", "14:07"},
      {"M/D/YY", "5/6/24"},
      {"MMM YY", "May 24"},
      {"h:mm A", "2:07 PM"},
      {"YYYY-MM", "2024-05"},
      {"MMMM YY", "May 24"},
      {"MMM 'YY", "May '24"},
      {"MM/DD/YY", "05/06/24"},
      {"M/D/YYYY", "5/6/2024"},
      {"DD.MM.YY", "06.05.24"},
      {"DD/MM/YY", "06/05/24"},
      {"MMM YYYY", "May 2024"},
      {"Q[Q] 'YY", "Q2 '24"},
      {"HH:mm:ss", "14:07:09"},
      {"MMMM YYYY", "May 2024"},
      {"YYYY-Q[Q]", "2024-Q2"},
      {"Q[Q] YYYY", "Q2 2024"},
      {"YYYY-W[W]", "2024-W19"},
      {"YYYY-MM-DD", "2024-05-06"},
      {"YYYY/MM/DD", "2024/05/06"},
      {"MM/DD/YYYY", "05/06/2024"},
      {"DD.MM.YYYY", "06.05.2024"},
      {"DD/MM/YYYY", "06/05/2024"},
      {"DD-MM-YYYY", "06-05-2024"},
      {"D MMM YYYY", "6 May 2024"},
      {"DDD, MMM D", "Mon, May 6"},
      {"MMM D, YYYY", "May 6, 2024"},
      {"D MMMM YYYY", "6 May 2024"},
      {"MMMM D, YYYY", "May 6, 2024"},
      {"excel-serial", "45418"},
      {"YYYY-MM-DD HH:mm", "2024-05-06 14:07"},
      {"MM/DD/YYYY h:mm A", "05/06/2024 2:07 PM"},
      {"DDDD, MMMM D, YYYY", "Monday, May 6, 2024"},
      // Token replacement for every other pattern.
      {"D.M.YYYY", "6.5.2024"},
      {"Day D", "6ay 6"},
      {"MMM", "055"},
      {"H:m:s", "14:7:9"},
      {"yyyy", "yyyy"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(format(d, c.pattern), c.text) << c.pattern;

  const DateTime sept = ymd(2023, 9, 17, 0, 5, 0);  // a Sunday
  EXPECT_EQ(format(sept, "MMMM D, YYYY"), "September 17, 2023");
  EXPECT_EQ(format(sept, "DDDD, MMMM D, YYYY"), "Sunday, September 17, 2023");
  // On the 12-hour clock hour 0 is written as 12 AM, and hour 12, below, as 12 PM.
  EXPECT_EQ(format(sept, "h:mm A"), "12:05 AM");
  EXPECT_EQ(format(ymd(2023, 12, 1, 12, 30), "h:mm A"), "12:30 PM");
  EXPECT_EQ(format(ymd(2023, 12, 1), "Q[Q] YYYY"), "Q4 2023");
  // YYYY is the date's own calendar year while the week is the ISO one, written without padding.
  EXPECT_EQ(format(ymd(2024, 12, 30), "YYYY-W[W]"), "2024-W1");
  EXPECT_EQ(format(ymd(5, 1, 2), "M/D/YY"), "1/2/5");
}

TEST(Dates, TextHelpers) {
  // Takes the last two digits of the year and drops the sign; a year of one digit is not padded.
  EXPECT_EQ(yy(2024), "24");
  EXPECT_EQ(yy(5), "5");
  EXPECT_EQ(yy(-2024), "24");
  EXPECT_EQ(yy(100), "00");

  // The first three letters decide, in either case, so "Janvier" is January. What follows may be
  // "é" or "_2" but not a full stop, and two letters are too few.
  EXPECT_EQ(month_index("May"), 4);
  EXPECT_EQ(month_index("SEPT"), 8);
  EXPECT_EQ(month_index("Janvier"), 0);
  EXPECT_EQ(month_index("dec_2"), 11);
  EXPECT_EQ(month_index("Mayé"), 4);
  EXPECT_EQ(month_index("May."), std::nullopt);
  EXPECT_EQ(month_index("Ma"), std::nullopt);
  EXPECT_EQ(month_index("Mär"), std::nullopt);
  EXPECT_EQ(month_index("Foo"), std::nullopt);

  using Triple = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
  // Needs the fixed widths of four, two and two digits, ignores what follows and does not check
  // ranges. The month stays as written, from 1, whereas month_name() below gives it from 0.
  EXPECT_EQ(iso_date("2024-05-06xyz"), Triple(2024, 5, 6));
  EXPECT_EQ(iso_date("2024-13-99"), Triple(2024, 13, 99));
  EXPECT_EQ(iso_date("2024-5-06"), std::nullopt);
  EXPECT_EQ(iso_date("2024-05-0"), std::nullopt);
  EXPECT_EQ(iso_date("2024+05-06"), std::nullopt);
  EXPECT_EQ(time_of("10:30:00.000Z"), Triple(10, 30, 0));
  EXPECT_EQ(time_of("10:30"), std::nullopt);
  EXPECT_EQ(time_of("1a:30:00"), std::nullopt);
  EXPECT_EQ(month_name("May 6, 2024"), Triple(2024, 4, 6));
  EXPECT_EQ(month_name("6 May 2024"), Triple(2024, 4, 6));
  // The comma after the month is not accepted, which is why detect() falls back to "eu-long" for
  // this text. The year needs four digits and the day at most two.
  EXPECT_EQ(month_name("6 May, 2024"), std::nullopt);
  EXPECT_EQ(month_name("May 6, 24"), std::nullopt);
  EXPECT_EQ(month_name("May 123 2024"), std::nullopt);

  // Null becomes empty text and a string stays without quotes; other values are written as JSON.
  EXPECT_EQ(label_text(Value()), "");
  EXPECT_EQ(label_text("x"), "x");
  EXPECT_EQ(label_text(3), "3");
  EXPECT_EQ(label_text(2.5), "2.5");
  EXPECT_EQ(label_text(true), "true");
  EXPECT_EQ(label_text(Value::array({1, "a"})), "[1,\"a\"]");
}

TEST(Dates, CategoryLabels) {
  const Value on = {{"treatAsDate", true}};
  struct Case {
    std::vector<Value> cells;
    Value settings;
    std::vector<std::string> labels;
  };
  // The cells turn into dates when at least half of the non-blank ones are: one of two is enough,
  // one of three is not. Then cells that give no date keep their text, like "hello" and
  // "2024/05/06". An absent or empty format means "MMM D, YYYY", and only a boolean true switches
  // the treatment on.
  const Case cases[] = {
      {{"2024-05-06", "hello", ""}, on, {"May 6, 2024", "hello", ""}},
      {{"2024-05-06", "hello", "world"}, on, {"2024-05-06", "hello", "world"}},
      {{"2024-05-06", "2024-06-01"},
       {{"treatAsDate", true}, {"format", "MMM YYYY"}},
       {"May 2024", "Jun 2024"}},
      {{"2024-05-06", "2024-06-01"}, {{"treatAsDate", true}, {"format", ""}}, {"May 6, 2024", "Jun 1, 2024"}},
      {{"2024-05-06"}, {{"treatAsDate", "true"}}, {"2024-05-06"}},
      {{"2024-05-06", 7}, {{"treatAsDate", false}}, {"2024-05-06", "7"}},
      {{2024, "2024"}, on, {"Jul 16, 1905", "2024"}},
      {{"2024/05/06"}, on, {"2024/05/06"}},
      {{"", "  ", Value()}, on, {"", "  ", ""}},
      {{}, on, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(category_labels(c.cells, c.settings), c.labels) << plv_json::dump(c.settings);
  }
}

}  // namespace dates_test
}  // namespace plv_pptx_engine::dates
