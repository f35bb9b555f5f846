/*
 * Checks how serial day numbers are rendered through date and time codes, for calendar dates,
 * clock times, elapsed times and fractions of a second. Most cases go through show, which parses
 * the code and formats one number; a few read the full result for the overflow flag or the fill.
 * Rounding to the shown precision comes before the split into parts, so it can carry into the next
 * minute or day.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cellwright_numfmt/number_format.h"
#include "cellwright_numfmt/parse.h"
#include "cellwright_numfmt/render.h"

namespace cellwright_numfmt {
namespace render_date_test {

struct Case {
  std::string code;
  double x;
  std::string text;
};

// Parses the code afresh on each call and drops the overflow flag, so a refused value shows up
// here only as hashes.
std::string show(const std::string& code, double x, bool d1904 = false) {
  return NumberFormat::parse(code).format_number(d1904, x).formatted.text;
}

// Times of day a little after noon: 12:00:01.2345 and 12:00:01.2344.
const double kNoonAndABit = 43201.2345 / 86400.0;
const double kNoonAndALittle = 43201.2344 / 86400.0;

TEST(RenderDate, CalendarParts) {
  // Serial 45292 is 2024-01-01. The 1900 system has a 29 February 1900 at serial 60 and a day 0 at
  // serial 0, so both must render. 45292.99999999 is under a millisecond short of midnight and
  // rounds into the next day.
  const std::vector<Case> cases = {
      {"yyyy-mm-dd", 45292, "2024-01-01"},
      {"d/m/yy", 45292, "1/1/24"},
      {"dddd, mmmm d", 45292, "Monday, January 1"},
      {"mmm", 45292, "Jan"},
      {"mmmmm", 45292, "J"},
      {"mmmmmm", 45292, "January"},
      {"mmmm", 45292 + 250, "September"},
      {"ddd", 45292, "Mon"},
      {"dd", 45292 + 5, "06"},
      {"ddddd", 45292 + 5, "Saturday"},
      {"yyy", 45292, "2024"},
      {"y", 45292 + 3650, "33"},
      {"e", 45292, "2024"},
      {"mm/dd", 45292 + 40, "02/10"},
      {"yyyy-mm-dd", 60, "1900-02-29"},
      {"yyyy-mm-dd", 61, "1900-03-01"},
      {"yyyy-mm-dd", 1, "1900-01-01"},
      {"yyyy-mm-dd", 0, "1900-01-00"},
      {"yy", 0, "00"},
      {"yyyy-mm-dd", 2958465, "9999-12-31"},
      {"yyyy-mm-dd hh:mm", 45292.99999999, "2024-01-02 00:00"},
      {"\"on \"dddd", 45292 + 2, "on Wednesday"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(c.code, c.x), c.text) << c.code << " " << c.x;
  }
}

TEST(RenderDate, The1904SystemCountsFrom1904) {
  // The two systems differ by 1462 days, which puts the last valid day at 2958465 - 1462 =
  // 2957003.
  EXPECT_EQ(show("yyyy-mm-dd", 0, true), "1904-01-01");
  EXPECT_EQ(show("yyyy-mm-dd dddd", 45292 - 1462, true), "2024-01-01 Monday");
  EXPECT_EQ(show("yyyy-mm-dd", 2957003, true), "9999-12-31");
  EXPECT_EQ(show("yyyy-mm-dd", 2957004, true), "########");
  EXPECT_EQ(show("h:mm", 2957003.5, true), "12:00");
}

TEST(RenderDate, ClockAndHalfDays) {
  // AM/PM comes out in upper case however it is written, but a/p keeps the case of each letter in
  // the code. Clock hours wrap, so 0.99999999 shows midnight as 00:00:00.
  const std::vector<Case> cases = {
      {"h:mm AM/PM", 0.75, "6:00 PM"},
      {"h:mm AM/PM", 0, "12:00 AM"},
      {"h:mm AM/PM", 0.5, "12:00 PM"},
      {"h:mm am/pm", 0.25, "6:00 AM"},
      {"h:mm a/p", 0.25, "6:00 a"},
      {"h:mm A/p", 0.75, "6:00 p"},
      {"hh:mm:ss", 0.99999999, "00:00:00"},
      {"hh:mm:ss", 0.25 + 1.0 / 86400 * 5.4, "06:00:05"},
      {"hh:mm:ss", 0.25 + 1.0 / 86400 * 5.6, "06:00:06"},
      {"h", 0.3, "7"},
      {"hh", 0.3, "07"},
      {"hhh", 0.3, "007"},
      {"mm:ss", 0.5 + 61.0 / 86400, "01:01"},
      {"h:m:s", 0.5 + 61.0 / 86400, "12:1:1"},
      {"hh:mm", 45292.75, "18:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(c.code, c.x), c.text) << c.code << " " << c.x;
  }
}

TEST(RenderDate, ElapsedTimes) {
  // A bracketed unit holds the whole total and does not wrap: 1.5 days are 36 hours and half a day
  // is 720 minutes. The letter count is a minimum width, so "[hhh]" gives 036.
  const std::vector<Case> cases = {
      {"[h]:mm:ss", 1.5, "36:00:00"},
      {"[mm]:ss", 0.5, "720:00"},
      {"[s]", 1, "86400"},
      {"[hhh]", 1.5, "036"},
      {"[h]", 45292, "1087008"},
      {"[h]:mm", 0.99999999, "24:00"},
      {"[ss].00", 1.0 / 86400 * 3.456, "03.46"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(c.code, c.x), c.text) << c.code << " " << c.x;
  }
}

TEST(RenderDate, FractionalSeconds) {
  // Rounding follows the decimals shown: 59.996 seconds at two places reach 60.00 and wrap to
  // 0.00. Precision ends at milliseconds, so a fourth place is a padded zero and 1.2344 shows as
  // 1.2340.
  const std::vector<Case> cases = {
      {"h:mm:ss.00", kNoonAndABit, "12:00:01.23"},
      {"h:mm:ss.0", kNoonAndABit, "12:00:01.2"},
      {"yyyy-mm-dd h:mm:ss.00", 45292 + kNoonAndABit, "2024-01-01 12:00:01.23"},
      {"ss.000", kNoonAndALittle, "01.234"},
      {"ss.000", 1.0 / 86400 * 1.2346, "01.235"},
      {"s.0000", kNoonAndALittle, "1.2340"},
      {"s.00", 1.0 / 86400 * 59.996, "0.00"},
      {"h:mm:ss.0", 0.99999999, "0:00:00.0"},
      {"0.00 h", 0.25, "0.00 6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(c.code, c.x), c.text) << c.code << " " << c.x;
  }
}

TEST(RenderDate, RefusalsShowHashes) {
  struct Refusal {
    std::string code;
    double x;
  };
  // The range applies to codes with only a time as well, so "h:mm" refuses 2958466. A negative
  // value is refused when the code has just one section.
  const std::vector<Refusal> cases = {
      {"yyyy", 2958466},
      {"h:mm", 2958466},
      {"h:mm", 1e300},
      {"yyyy", -1},
      {"[h]:mm", -0.5},
      // Rounding up past the last day leaves the calendar.
      {"yyyy-mm-dd hh:mm:ss", 2958465.999999999},
  };
  for (const auto& c : cases) {
    const NumberResult r = NumberFormat::parse(c.code).format_number(false, c.x);
    EXPECT_EQ(r.formatted.text, "########") << c.code << " " << c.x;
    EXPECT_TRUE(r.overflow) << c.code << " " << c.x;
    EXPECT_TRUE(r.formatted.numeric);
  }
  // A section of its own for negatives shows the magnitude.
  EXPECT_EQ(show("h:mm;\"-\"h:mm", -0.25), "-6:00");
  // Calling the renderer directly checks its own refusal of non-finite values, apart from
  // format_number. The last day is valid up to its end, as 2958465.9 shows.
  parse::Section s = parse::analyze(parse::tokenize("h"));
  EXPECT_FALSE(render::render_date(s, false, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(render::render_date(s, false, std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(render::render_date(s, false, 2958465.9));
}

TEST(RenderDate, FillAndLiterals) {
  const Formatted f = NumberFormat::parse("h*.\"h\"").format_number(false, 0.5).formatted;
  EXPECT_EQ(f.text, "12h");
  ASSERT_TRUE(f.fill.has_value());
  // The fill character is kept out of the text; fill_at is its place in it, here 2, between "12"
  // and "h".
  EXPECT_EQ(*f.fill, U'.');
  EXPECT_EQ(f.fill_at, 2u);
}

}  // namespace
}  // namespace cellwright_numfmt
