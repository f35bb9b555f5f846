/*
 * Checks how typed text becomes a cell value with an optional number format: numbers, percents,
 * currency, fractions, times, dates, booleans, error codes, or else the text itself. Most tables
 * run through `expect_input`, which parses under a given date system and compares kind, content
 * and format with a `Want`. Later tests call the number, time, date, month and year functions
 * directly. Dates without a year depend on the current year, so their expected serials are worked
 * out at run time.
 */
#include "cellwright_core/parse.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "cellwright_core/date.h"

namespace parse_test {

using cellwright_core::date::DateSystem;
using cellwright_core::date::serial_from_ymd;
using cellwright_core::parse::current_year;
using cellwright_core::parse::month_from_name;
using cellwright_core::parse::parse_date;
using cellwright_core::parse::parse_input;
using cellwright_core::parse::parse_number_text_in;
using cellwright_core::parse::parse_numeric;
using cellwright_core::parse::parse_time;
using cellwright_core::parse::valid_ymd;
using cellwright_core::parse::year_of_clock;
using cellwright_core::value::CellError;
using cellwright_core::value::Kind;
using cellwright_core::value::Value;

constexpr auto D1900 = DateSystem::D1900;
constexpr auto D1904 = DateSystem::D1904;

// Takes the UTC year from the system clock through the chrono calendar, as a second source to hold
// against current_year().
int clock_year() {
  using namespace std::chrono;
  return static_cast<int>(year_month_day{floor<days>(system_clock::now())}.year());
}

// Dereferenced without a check, so it may be used only with dates that the 1900 system can
// express.
double ymd1900(int y, int m, int d) { return *serial_from_ymd(D1900, y, m, d); }

// What a typed text is expected to become.
struct Want {
  Kind kind;
  double number = 0;     // Number
  std::string text;      // Text
  bool boolean = false;  // Bool
  CellError error;       // Error
  // Null is an expectation too: the parser must then return no format at all.
  const char* format = nullptr;
};

// These helpers fill `Want` by position, so a change in the order of its members must be carried
// through here.
Want num(double x, const char* format = nullptr) {
  return {Kind::Number, x, {}, false, {}, format};
}
Want txt(std::string t) { return {Kind::Text, 0, std::move(t), false, {}, nullptr}; }
Want boolean(bool b) { return {Kind::Bool, 0, {}, b, {}, nullptr}; }
// An error can carry a format, as when a fraction overflows.
Want err(CellError e, const char* format = nullptr) {
  return {Kind::Error, 0, {}, false, e, format};
}
Want blank() { return {Kind::Empty, 0, {}, false, {}, nullptr}; }

void expect_input(DateSystem sys, const std::string& input, const Want& want) {
  SCOPED_TRACE("input [" + input + "]");
  const auto got = parse_input(input, sys);
  // Must stop the test on a wrong kind, since the accessors below are chosen by the expected kind
  // and not by the actual one.
  ASSERT_EQ(got.value.kind(), want.kind);
  switch (want.kind) {
    case Kind::Number:
      // Relative above 1 and absolute below it. For a date serial near 45356 the slack is about
      // 0.000045 days, or 4 seconds, less than a minute of error in a time.
      EXPECT_NEAR(got.value.as_number(), want.number, 1e-9 * std::max(1.0, std::fabs(want.number)));
      // Refuses negative zero, which the comparison above can't tell from zero: "-0" must give a
      // plain 0.
      EXPECT_FALSE(std::signbit(got.value.as_number()) && got.value.as_number() == 0);
      break;
    case Kind::Text:
      EXPECT_EQ(got.value.as_text(), want.text);
      break;
    case Kind::Bool:
      EXPECT_EQ(got.value.as_bool(), want.boolean);
      break;
    case Kind::Error:
      EXPECT_EQ(got.value.as_error(), want.error);
      break;
    default:
      break;
  }
  if (want.format) {
    ASSERT_TRUE(got.format.has_value());
    EXPECT_EQ(*got.format, want.format);
  } else {
    // The dereference is evaluated only when the check fails, and then a format is present.
    EXPECT_FALSE(got.format.has_value()) << *got.format;
  }
}

TEST(ParseInputTest, BlanksTextBooleansAndErrors) {
  // A leading apostrophe forces text and is itself dropped; what follows is kept with its spaces.
  // Booleans and error codes ignore case and outer spaces. "inf" and "nan" stay text, although
  // common number parsers accept them.
  const std::pair<const char*, Want> rows[] = {
      {"", blank()},
      {"'00123", txt("00123")},
      {"'", txt("")},
      {"' padded ", txt(" padded ")},
      {"'TRUE", txt("TRUE")},
      {"true", boolean(true)},
      {"  FALSE  ", boolean(false)},
      {"tRuE", boolean(true)},
      {"#div/0!", err(CellError::Div0)},
      {" #n/a ", err(CellError::NA)},
      {"hello", txt("hello")},
      {"  hello  ", txt("  hello  ")},  // unrecognised input keeps its spaces
      {"1e999", txt("1e999")},
      {"TRUEX", txt("TRUEX")},
      {"inf", txt("inf")},
      {"nan", txt("nan")},
      {"-", txt("-")},
      {".", txt(".")},
      {"$", txt("$")},
      {"%", txt("%")},
      {"()", txt("()")},
  };
  for (const auto& [in, want] : rows) expect_input(D1900, in, want);
}

// Commas must split the digits into groups of three, so "12,34" is text. With an exponent the
// groups are not checked: "1,5e3" reads as 15e3 = 15000. A pair of parentheses flips the sign, so
// two pairs around 5 give 5 again.
TEST(ParseInputTest, PlainGroupedPercentCurrencyScientific) {
  // When several marks meet, one format wins: currency over percent in "$50%", percent over
  // scientific in "1e5%", whose value is 100000 / 100 = 1000. "1-2" is no number and falls through
  // to a date, January 2 of the current year.
  const std::pair<const char*, Want> rows[] = {
      {"00123", num(123)},
      {"42", num(42)},
      {" 3.25 ", num(3.25)},
      {"-0", num(0)},
      {"+7", num(7)},
      {".5", num(0.5)},
      {"5.", num(5)},
      {"1,234.5", num(1234.5, "#,##0.00")},
      {"1,234,567", num(1234567, "#,##0")},
      {"12,34", txt("12,34")},
      {",123", txt(",123")},
      {"1,2345", txt("1,2345")},
      {"1234,567", txt("1234,567")},
      {"$1,234", num(1234, "\"$\"#,##0")},
      {"$1,234.50", num(1234.5, "\"$\"#,##0.00")},
      {"$ 12", num(12, "\"$\"#,##0")},
      {"-$5", num(-5, "\"$\"#,##0")},
      {"$-5", num(-5, "\"$\"#,##0")},
      {"$- 5", txt("$- 5")},
      {"-$-5", txt("-$-5")},
      {"(5)", num(-5)},
      {"($5)", num(-5, "\"$\"#,##0")},
      {"( 1,000 )", num(-1000, "#,##0")},
      {"((5))", num(5)},
      {"(abc)", txt("(abc)")},
      {"50%", num(0.5, "0%")},
      {"12.5%", num(0.125, "0.00%")},
      {"$50%", num(0.5, "\"$\"#,##0")},
      {"- 50 %", num(-0.5, "0%")},
      {"1.5e3", num(1500, "0.00E+00")},
      {"1E-2", num(0.01, "0.00E+00")},
      {"1,5e3", num(15000, "0.00E+00")},
      {"1e5%", num(1000, "0%")},
      {"++5", txt("++5")},
      {"1-2", num(ymd1900(current_year(), 1, 2), "d-mmm")},
  };
  for (const auto& [in, want] : rows) expect_input(D1900, in, want);
}

// Past fifteen significant digits a typed number reads its digits as zeros, wherever the
// digits stand and whatever surrounds them; fifteen or fewer are kept exactly.
TEST(ParseInputTest, NumbersKeepFifteenSignificantDigits) {
  // Digits past the fifteenth are cut, not rounded: 12345678901234.5678 gives .5 where rounding
  // would give .6. Leading zeros don't count towards the fifteen, before or after the point.
  const std::pair<const char*, double> rows[] = {
      {"1234567890123456789", 1234567890123450000.0},
      {"4111111111111111", 4111111111111110.0},
      {"123456789012345", 123456789012345.0},
      {"-9999999999999999", -9999999999999990.0},
      {"0.1234567890123456789", 0.123456789012345},
      {"0.000012345678901234567", 0.0000123456789012345},
      {"12345678901234.5678", 12345678901234.5},
      {"1,234,567,890,123,456,789", 1234567890123450000.0},
      {"$1234567890123456.75", 1234567890123450.0},
      {"1234567890123456789%", 1234567890123450000.0 / 100},
      {"(1234567890123456789)", -1234567890123450000.0},
      {"1.2345678901234567e3", 1234.56789012345},
      {"00001234567890123456", 1234567890123450.0},
      {"0.1", 0.1},
  };
  for (const auto& [in, want] : rows) {
    const auto got = parse_input(in, D1900);
    ASSERT_TRUE(got.value.is_number()) << in;
    // Exact comparison on purpose: a relative slack of 1e-9 would hide the lost digits.
    EXPECT_EQ(got.value.as_number(), want) << in;
    EXPECT_EQ(parse_number_text_in(in, D1900), want) << in;
  }
}

// The sign covers the whole mixed number, so "-1 1/2" is -1.5 and not -0.5. Its three parts must
// be plain digits, and a zero denominator leaves the input as text.
TEST(ParseInputTest, FractionsAndTimes) {
  // Times are fractions of a day: 10:30 is 37800 / 86400 = 0.4375. Without AM or PM the hours may
  // pass 24, so 25:00 is 25 / 24 with an elapsed-time format. Hours may have a fraction: 1.5:30 is
  // 5400 + 1800 seconds. Minutes and seconds stay below 60.
  const std::pair<const char*, Want> rows[] = {
      {"1 1/2", num(1.5, "# ?/?")},
      {"-1 1/2", num(-1.5, "# ?/?")},
      {"2  3/4", num(2.75, "# ?/?")},
      {"1 1/0", txt("1 1/0")},
      {"1 1/2/3", txt("1 1/2/3")},
      {"0 1/2", num(0.5, "# ?/?")},
      {"+1 1/2", num(1.5, "# ?/?")},
      {"1.5 1/2", txt("1.5 1/2")},
      {"1 1.5/2", txt("1 1.5/2")},
      {"1 1/2.5", txt("1 1/2.5")},
      {"1 +1/2", txt("1 +1/2")},
      {"--1 1/2", txt("--1 1/2")},
      {"1e1 1/2", txt("1e1 1/2")},
      {"1 inf/2", txt("1 inf/2")},
      {"1 1/nan", txt("1 1/nan")},
      {"10:30", num(0.4375, "h:mm")},
      {"10:30:15", num((10 * 3600 + 30 * 60 + 15) / 86400.0, "h:mm:ss")},
      {"3 pm", num(0.625, "h:mm AM/PM")},
      {"3pm", num(0.625, "h:mm AM/PM")},
      {"3 P", num(0.625, "h:mm AM/PM")},
      {"12:00 am", num(0, "h:mm AM/PM")},
      {"12:00 pm", num(0.5, "h:mm AM/PM")},
      {"0 pm", num(0.5, "h:mm AM/PM")},
      {"9:15:30 AM", num((9 * 3600 + 15 * 60 + 30) / 86400.0, "h:mm:ss AM/PM")},
      {"13:00 pm", txt("13:00 pm")},
      {"25:00", num(25.0 / 24, "[h]:mm:ss")},
      {"10:60", txt("10:60")},
      {"10:30:60", txt("10:30:60")},
      {"10 : 30", txt("10 : 30")},
      {"10:", txt("10:")},
      {"1:2:3:4", txt("1:2:3:4")},
      {"1.5:30", num((1.5 * 3600 + 30 * 60) / 86400.0, "h:mm")},
      {"10000:00", txt("10000:00")},
      {"-1:00", txt("-1:00")},
      {"pm", txt("pm")},
  };
  for (const auto& [in, want] : rows) expect_input(D1900, in, want);
}

TEST(ParseInputTest, Dates1900) {
  // A literal serial for March 5, 2024, so these rows don't lean on serial_from_ymd as the ones
  // with ymd1900 do.
  const double mar5 = 45356;
  const int cy = current_year();
  // Two-digit years up to 29 mean 20xx and from 30 on 19xx. The month comes first, so "13/5" is
  // text. The 1900 system counts a February 29, 1900, as serial 60. A time of 25:00 behind a date
  // adds 25 / 24 and so runs into the next day.
  const std::pair<const char*, Want> rows[] = {
      {"2024-03-05", num(mar5, "yyyy-mm-dd")},
      {"3/5/2024", num(mar5, "m/d/yyyy")},
      {"3/5/24", num(mar5, "m/d/yyyy")},
      {"3/5/99", num(ymd1900(1999, 3, 5), "m/d/yyyy")},
      {"3/5/30", num(ymd1900(1930, 3, 5), "m/d/yyyy")},
      {"3/5/29", num(ymd1900(2029, 3, 5), "m/d/yyyy")},
      {"3.5.2024", num(mar5, "m/d/yyyy")},
      {"5-Mar-2024", num(mar5, "d-mmm-yy")},
      {"5-march-24", num(mar5, "d-mmm-yy")},
      {"March 5, 2024", num(mar5, "d-mmm-yy")},
      {"5 March 2024", num(mar5, "d-mmm-yy")},
      {"mar 5 2024,", num(mar5, "d-mmm-yy")},
      {"3/5", num(ymd1900(cy, 3, 5), "d-mmm")},
      {"5-Mar", num(ymd1900(cy, 3, 5), "d-mmm")},
      {"Mar-24", num(ymd1900(2024, 3, 1), "mmm-yy")},
      {"Sept-2024", num(ymd1900(2024, 9, 1), "mmm-yy")},
      {"3/2024", num(ymd1900(2024, 3, 1), "mmm-yy")},
      {"2/30/2024", txt("2/30/2024")},
      {"2024-02-30", txt("2024-02-30")},
      {"2/29/2024", num(ymd1900(2024, 2, 29), "m/d/yyyy")},
      {"2/29/2023", txt("2/29/2023")},
      {"2/29/1900", num(60, "m/d/yyyy")},
      {"1/1/1900", num(1, "m/d/yyyy")},
      {"12/31/1899", txt("12/31/1899")},
      {"12/31/9999", num(2958465, "m/d/yyyy")},
      {"1/1/10000", txt("1/1/10000")},
      {"13/5", txt("13/5")},
      {"3/99", txt("3/99")},
      {"3/1850", txt("3/1850")},
      {"Ju-24", txt("Ju-24")},
      {"Mayo 5 2024", txt("Mayo 5 2024")},
      {"3/5/2024 10:30", num(mar5 + 0.4375, "m/d/yyyy h:mm")},
      {"March 5, 2024 3 pm", num(mar5 + 0.625, "m/d/yyyy h:mm")},
      {"2024-03-05 25:00", num(mar5 + 25.0 / 24, "m/d/yyyy h:mm")},
      {"3/5/2024 10:60", txt("3/5/2024 10:60")},
  };
  for (const auto& [in, want] : rows) expect_input(D1900, in, want);
}

TEST(ParseInputTest, Dates1904) {
  // Serial 0 is January 1, 1904, and a given day is 1462 lower than in the 1900 system. February
  // 29, 1900 lies before the start and stays text.
  const std::pair<const char*, Want> rows[] = {
      {"1/1/1904", num(0, "m/d/yyyy")},
      {"12/31/1903", txt("12/31/1903")},
      {"2/29/1900", txt("2/29/1900")},
      {"3/5/2024", num(45356 - 1462, "m/d/yyyy")},
      {"1/2/1904 12:00", num(1.5, "m/d/yyyy h:mm")},
  };
  for (const auto& [in, want] : rows) expect_input(D1904, in, want);
}

// The 400 nines read as infinity, and so does the sum. The fraction was recognised by then, so the
// result is an error with the fraction format, unlike "1e999", which stays text.
TEST(ParseInputTest, InfiniteOrNaNResultsBecomeNumErrors) {
  // A numerator of more digits than a double holds overflows the fraction's value.
  expect_input(D1900, "1 " + std::string(400, '9') + "/2", err(CellError::Num, "# ?/?"));
}

TEST(ParseNumericTest, NumberCoercionTrimsAndKeepsOnlyTheNumber) {
  // The result is an optional, so comparing it with a number also requires that it holds one.
  EXPECT_EQ(parse_number_text_in("  12%  ", D1900), 0.12);
  EXPECT_EQ(parse_number_text_in("\xC2\xA0"
                                 "5\xE2\x80\x83",
                                 D1900),
            5);  // NBSP, EM SPACE
  EXPECT_EQ(parse_number_text_in("abc", D1900), std::nullopt);
  EXPECT_EQ(parse_number_text_in("TRUE", D1900), std::nullopt);
  EXPECT_EQ(parse_number_text_in("", D1900), std::nullopt);
  // Serial 0 is a result and must not be taken for "no number".
  EXPECT_EQ(parse_number_text_in("1/1/1904", D1904), 0);
  EXPECT_FALSE(parse_numeric("", D1900).has_value());
  const auto n = parse_numeric("$1,000.5", D1900);
  ASSERT_TRUE(n.has_value());
  EXPECT_EQ(n->value, 1000.5);
  EXPECT_EQ(n->format, "\"$\"#,##0.00");
}

TEST(ParseTimeTest, FlagsAndFractions) {
  struct Row {
    const char* text;
    std::optional<double> fraction;
    bool seconds, am_pm;
  };
  // PM adds 12 to hours below 12, so 11:59:59.5 pm counts from 23; 12 am is 0. Hours reach 9999. A
  // bare "10" has neither colon nor marker and is no time.
  const Row rows[] = {
      {"10:30", 0.4375, false, false},
      {" 10:30:15 ", (10 * 3600 + 30 * 60 + 15) / 86400.0, true, false},
      {"3 PM", 0.625, false, true},
      {"11:59:59.5 pm", (23 * 3600 + 59 * 60 + 59.5) / 86400.0, true, true},
      {"12 am", 0, false, true},
      {"1a", 1 / 24.0, false, true},
      {"9999:59", (9999 * 3600 + 59 * 60) / 86400.0, false, false},
      {"10", std::nullopt, false, false},
      {"13 pm", std::nullopt, false, false},
      {":30", std::nullopt, false, false},
      {"10:-5", std::nullopt, false, false},
      {"nan:00", std::nullopt, false, false},
      {"10:inf", std::nullopt, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const auto got = parse_time(r.text);
    // After this either both optionals hold a value or neither does, which makes the dereference
    // of `r.fraction` valid.
    ASSERT_EQ(got.has_value(), r.fraction.has_value());
    if (got) {
      EXPECT_DOUBLE_EQ(got->fraction, *r.fraction);
      EXPECT_EQ(got->has_seconds, r.seconds);
      EXPECT_EQ(got->has_am_pm, r.am_pm);
    }
  }
}

TEST(ParseDateTest, FirstMatchingShapeDecides) {
  // A matching shape with an impossible date does not fall through to the
  // word forms.
  EXPECT_FALSE(parse_date("2024-13-01", D1900).has_value());
  EXPECT_FALSE(parse_date("30-Feb-2024", D1900).has_value());
  EXPECT_FALSE(parse_date("Feb 30 2024", D1900).has_value());
  // Trailing commas and outer spaces are dropped before the shape is matched.
  const auto d = parse_date(" 3/5/2024,, ", D1900);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->serial, 45356);
  EXPECT_EQ(d->format, "m/d/yyyy");
  // Four parts fit no date shape.
  EXPECT_FALSE(parse_date("1/2/3/4", D1900).has_value());
}

TEST(ParseDateTest, MonthNames) {
  // A name matches as a prefix of the full month name with at least three letters, in either case.
  // "mayo" is longer than "may", and "mar " fails because nothing is trimmed here.
  const std::pair<const char*, std::optional<int>> rows[] = {
      {"jun", 6},
      {"JUNE", 6},
      {"ju", std::nullopt},
      {"sept", 9},
      {"mayo", std::nullopt},
      {"Jan", 1},
      {"december", 12},
      {"decembers", std::nullopt},
      {"", std::nullopt},
      {"mar ", std::nullopt},
      {"Ma", std::nullopt},
      {"nov", 11},
  };
  for (const auto& [text, want] : rows) EXPECT_EQ(month_from_name(text), want) << text;
}

TEST(ParseDateTest, ValidYmdIsStrict) {
  struct Row {
    DateSystem sys;
    std::int64_t y, m, d;
    std::optional<double> want;
  };
  // No widening of short years at this level: 99 is refused, while "3/5/99" typed as a date means
  // 1999. 2100 is no leap year, as a century must divide by 400, which 2000 does.
  const Row rows[] = {
      {D1900, 1900, 2, 29, 60},
      {D1904, 1900, 2, 29, std::nullopt},
      {D1900, 2000, 2, 29, ymd1900(2000, 2, 29)},
      {D1900, 2100, 2, 29, std::nullopt},
      {D1900, 2024, 4, 31, std::nullopt},
      {D1900, 2024, 13, 1, std::nullopt},
      {D1900, 2024, 1, 0, std::nullopt},
      {D1900, 99, 1, 1, std::nullopt},
      {D1900, 1899, 12, 31, std::nullopt},
      {D1904, 1903, 12, 31, std::nullopt},
      {D1904, 1904, 1, 1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.y << "-" << r.m << "-" << r.d);
    EXPECT_EQ(valid_ymd(r.sys, r.y, r.m, r.d), r.want);
  }
}

TEST(ParseDateTest, CurrentYear) {
  EXPECT_EQ(current_year(), clock_year());
  // The argument is milliseconds since the start of 1970. A missing or negative clock gives the
  // fixed year 2026, while 0 is a real reading.
  EXPECT_EQ(year_of_clock(std::nullopt), 2026);
  EXPECT_EQ(year_of_clock(-1.0), 2026);
  EXPECT_EQ(year_of_clock(0.0), 1970);
  EXPECT_EQ(year_of_clock(1709596800000.0), 2024);  // 2024-03-05T00:00:00Z
  // One more millisecond, 1704067200000, is the start of 2024, so the year must be cut down and
  // not rounded.
  EXPECT_EQ(year_of_clock(1704067199999.0), 2023);  // the last millisecond of 2023
}

TEST(ParseInputTest, LongAndNestedInputStaysBounded) {
  // Deep parentheses are peeled without recursion.
  const std::string deep = std::string(200000, '(') + "5" + std::string(200000, ')');
  // Each pair flips the sign, so an even count of 200000 leaves 5 and the odd count below gives
  // -5.
  expect_input(D1900, deep, num(5));
  const std::string odd = std::string(200001, '(') + "5" + std::string(200001, ')');
  expect_input(D1900, odd, num(-5));

  // Many spaces: the date-and-time search is not tried on such long text.
  std::string spaced = "3/5/2024";
  for (int i = 0; i < 50000; ++i) spaced += " x";
  expect_input(D1900, spaced, txt(spaced));

  // Reads as infinity, which the number reading refuses, so it stays text.
  const std::string digits(100000, '7');
  const auto big = parse_input(digits, D1900);
  ASSERT_TRUE(big.value.is_text());
  EXPECT_EQ(big.value.as_text().size(), digits.size());

  // The value is 1e-5001, far under the smallest double. It reads as 0 and stays a number, unlike
  // the overflow above, which turns into text.
  const std::string tiny = "0." + std::string(5000, '0') + "1";
  expect_input(D1900, tiny, num(0));
}

}  // namespace
