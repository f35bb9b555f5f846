/*
 * Pins down how written numbers are read under a decimal point and a decimal comma. A text first
 * loses its sign, currency and scale word in split_affixes, separator_roles decides what dot and
 * comma mean in the remaining core, and parse_number_text gives the value or nothing. The last
 * tests cover where the culture comes from: a locale's separator or a vote among pasted cells.
 */
#include "plv_pptx_datasheet/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace plv_pptx_datasheet::number {
namespace {

constexpr Culture kPoint = Culture::DecimalPoint;
constexpr Culture kComma = Culture::DecimalComma;

// An empty optional means the text is refused and stays a label, which differs from reading it as
// zero.
struct NumberCase {
  const char* text;
  std::optional<double> point;  // under a decimal point
  std::optional<double> comma;  // under a decimal comma
};

// What people paste from spreadsheets, reports and web pages, under both cultures.
TEST(NumberText, ReadsTheFormsPeopleWriteAndRefusesLabels) {
  const std::optional<double> none;
  // The culture matters just where one separator stands before exactly three digits: "1,234" is
  // 1234 or 1.234. A leading zero ("0.123"), four digits in front ("1234.567") or a repeated
  // separator ("1.234.567") settles the role under both cultures. Overflow ("1e400") is refused,
  // while underflow ("1e-400") gives 0.
  const NumberCase cases[] = {
      {"1,234.5", 1234.5, 1234.5},
      {"1.234,5", 1234.5, 1234.5},
      {"€1.234,50", 1234.5, 1234.5},
      {"USD 1,234.50", 1234.5, 1234.5},
      {"1 234,5", 1234.5, 1234.5},
      {"1\u00a0234,5", 1234.5, 1234.5},
      {"1,234", 1234, 1.234},
      {"1.234", 1.234, 1234},
      {"0.123", 0.123, 0.123},
      {"1234.567", 1234.567, 1234.567},
      {"1.2345", 1.2345, 1.2345},
      {"1.234.567", 1234567, 1234567},
      {"12,34,567.89", 1234567.89, 1234567.89},
      {"1,2,3", none, none},
      {"1,234.5.6", none, none},
      {"(1,234)", -1234, -1.234},
      {"-1,234", -1234, -1.234},
      {"1,234-", -1234, -1.234},
      {"\u22121,234", -1234, -1.234},
      {"1,234\u2212", -1234, -1.234},
      {"--5", 5, 5},
      {"45%", 45, 45},
      {"10 %", 10, 10},
      {"%5", none, none},
      {"1.5k", 1500, 1500},
      {"2 Mln", 2000000, 2000000},
      {"3bn", 3e9, 3e9},
      {"2 Trillion", 2e12, 2e12},
      {"5%k", none, none},
      {"US$12", 12, 12},
      {"12 eur", 12, 12},
      {"EURO 12", none, none},
      {"-$5", -5, -5},
      {"($5)", -5, -5},
      {"5x", none, none},
      {"12abc", none, none},
      {"abc", none, none},
      {"$", none, none},
      {"", none, none},
      {"   ", none, none},
      {"1'234'567.5", 1234567.5, 1234567.5},
      {"1\u2019234", 1234, 1234},
      {"1 234 5", none, none},
      {"1  234", none, none},
      {"5.", none, none},
      {".5", 0.5, 0.5},
      {",5", 0.5, 0.5},
      {"1e3", 1000, 1000},
      {"-2.5E-3", -0.0025, -0.0025},
      {"+.5e2", 50, 50},
      {"1.e3", 1000, 1000},
      {"1,5e3", none, none},
      {"1e400", none, none},
      {"1e-400", 0, 0},
      {"\ufeff 42 ", 42, 42},
      {"١٢", none, none},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The optionals are compared exactly, without a tolerance, so parsing must land on the same
    // double as the literal.
    EXPECT_EQ(parse_number_text(c.text, kPoint), c.point);
    EXPECT_EQ(parse_number_text(c.text, kComma), c.comma);
  }
}

TEST(NumberText, SplitsAffixesAndNamesSeparatorRoles) {
  const auto s = split_affixes(" (USD 1 234,5 mln) ");
  ASSERT_TRUE(s);
  // The core loses its grouping space but keeps the comma, whose role is decided later; with
  // exponent 6 and the sign, the text stands for -1234.5 million.
  EXPECT_EQ(s->core, "1234,5");
  EXPECT_EQ(s->exponent, 6);
  EXPECT_TRUE(s->negative);
  // A space groups digits only in threes, so two digits after it are refused.
  EXPECT_FALSE(split_affixes("1 23"));

  using R = SeparatorRole;
  using Roles = std::optional<std::pair<R, R>>;
  // The pair gives the dot's role first, then the comma's. Two absent separators are a valid
  // answer, unlike the empty optional for contradictory ones below.
  EXPECT_EQ(separator_roles("1234", kPoint), (Roles{{R::Absent, R::Absent}}));
  EXPECT_EQ(separator_roles("1.234,5", kPoint), (Roles{{R::Group, R::Decimal}}));
  EXPECT_EQ(separator_roles("1,2,3.4.5", kPoint), Roles{});
  EXPECT_EQ(separator_roles("0,123", kPoint), (Roles{{R::Absent, R::Decimal}}));
  EXPECT_EQ(separator_roles(".123", kComma), (Roles{{R::Decimal, R::Absent}}));
}

TEST(NumberText, CultureFromTheLocaleSeparator) {
  EXPECT_EQ(culture_from_decimal_separator(" , "), kComma);
  EXPECT_EQ(culture_from_decimal_separator("."), kPoint);
  EXPECT_EQ(culture_from_decimal_separator(""), kPoint);
  // Anything but a single comma, after trimming, falls back to the decimal point.
  EXPECT_EQ(culture_from_decimal_separator(",,"), kPoint);
}

TEST(NumberText, PastedColumnsVoteForTheirCulture) {
  // Column 0 has a decimal point (1,000 is ambiguous), column 1 a decimal comma, column 2
  // only whole numbers and takes the block's overall choice; labels cast no vote.
  const std::vector<std::vector<std::string>> block = {
      {"1.5", "1,5", "7"}, {"2.25", "2,75", "8"}, {"1,000", "x"}, {"3.5"}};
  // Three cells settle on a point and two on a comma, so column 2 gets the point although the
  // fallback passed in is a comma. The widest row sets the number of results.
  EXPECT_EQ(detect_column_cultures(block, kComma), (std::vector{kPoint, kComma, kPoint}));
  // No vote at all: the culture passed in, for every column.
  EXPECT_EQ(detect_column_cultures({{"a", "12"}, {"1,000"}}, kComma),
            (std::vector{kComma, kComma}));
  EXPECT_TRUE(detect_column_cultures({}, kPoint).empty());
}

}  // namespace
}  // namespace plv_pptx_datasheet::number
