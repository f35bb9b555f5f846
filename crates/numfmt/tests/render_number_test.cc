/*
 * Checks the text, colour and fill that number formats give for plain numbers. Most tests are
 * tables: a row's code goes through NumberFormat::parse, then format_number, and the result is
 * compared with the row's expected values. Rows that need only the text share expect_texts, while
 * colours and fills have their own row types and loops. The last test skips parsing and calls
 * render::fill_int directly, to pin how digits are spread over placeholders.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "cellwright_numfmt/number_format.h"
#include "cellwright_numfmt/parse.h"
#include "cellwright_numfmt/render.h"

namespace cellwright_numfmt {
namespace render_number_test {

using parse::SectionColour;
using K = SectionColour::Kind;

struct Case {
  std::string code;
  double x;
  std::string text;
};

// Uses EXPECT, so one failing row does not hide the rows after it, and the code and number are
// printed to tell rows apart.
void expect_texts(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    const NumberResult r = NumberFormat::parse(c.code).format_number(false, c.x);
    EXPECT_EQ(r.formatted.text, c.text) << "code '" << c.code << "' x " << c.x;
    // Holds for an empty text too: 0 under "#,###" shows nothing and still counts as numeric.
    EXPECT_TRUE(r.formatted.numeric) << c.code;
    // Size alone is no overflow: even the largest double under "0.00" must leave this false.
    EXPECT_FALSE(r.overflow) << c.code;
  }
}

// Digits past the fifteenth become zeros, so 12345678901234567 shows as 12345678901234600. Halves
// round away from zero: 0.125 under "0%" is 12.5 and gives 13%. The minus sign is decided after
// rounding, so -0.004 under "0.00" loses it, while -0.06 under "0.0" becomes -0.1.
TEST(RenderNumber, FixedPointPlaceholders) {
  expect_texts({
      {"#,##0.00", 1234.567, "1,234.57"},
      {"#,##0.00", -1234.567, "-1,234.57"},
      {"#,##0.00", 1234567890, "1,234,567,890.00"},
      {"#,##0", 999, "999"},
      {"#,##0", 1000, "1,000"},
      {"#,##0", 0, "0"},
      {"#,###", 0, ""},
      {"0,000", 5, "0,005"},
      {"?,???", 5, "    5"},
      {"0.00", -0.004, "0.00"},
      {"0.00", 1e20, "100000000000000000000.00"},
      {"0.00", 0.1 + 0.2, "0.30"},
      {"0", 12345678901234567.0, "12345678901234600"},
      {"0%", 0.125, "13%"},
      {"0.0%%", 0.01, "100.0%%"},
      {"#,##0,\\K", 1234567, "1,235K"},
      {"0,,", 123456789, "123"},
      // A comma with literals and then more placeholders after it groups;
      // only one after the last placeholder scales.
      {"0,## ##, ##", 1234567890, "1,234,56 7,8 90"},
      {"0,\" K\"", 1234567, "1235 K"},
      {"0, ", 1234567, "1235 "},
      {"#,##0, \"k\" 0", 1234567, "1,234,56 k 7"},
      {"0.0#", 2.5, "2.5"},
      {"0.0#", 2, "2.0"},
      {"?.??", 1.5, "1.5 "},
      {"00000", 123, "00123"},
      {"000-0000", 5551234, "555-1234"},
      {"#", 0, ""},
      {"0.00_)", 5, "5.00 "},
      {".00", 12.345, "12.35"},
      {"#.00", 0.5, ".50"},
      {",.00", 1234.5, ",1234.50"},
      {"#,##0.0,0", 1234.56, "1,234.5,6"},
      {"0.0", 0.05, "0.1"},
      {"0.0", -0.04, "0.0"},
      {"0.0", -0.06, "-0.1"},
      {"\"$\"#,##0.00", -1234.5, "-$1,234.50"},
      {"0 \"units\"", 3, "3 units"},
      {"0.", 5, "5."},
      {"0.00", 1.7976931348623157e308, "179769313486232" + std::string(294, '0') + ".00"},
  });
}

TEST(RenderNumber, PercentAndScalingStayFinite) {
  // 25 "%" signs multiply only 20 times; an infinite product becomes the
  // largest double.
  const std::string code = "0" + std::string(25, '%');
  // Each multiplication by 100 adds two zeros, so the 20 that count give 40 zeros, yet all 25
  // signs are still printed.
  const std::string text = NumberFormat::parse(code).format_number(false, 1).formatted.text;
  EXPECT_EQ(text, "1" + std::string(40, '0') + std::string(25, '%'));
  // The largest double has 309 integer digits: 15 significant ones, then 294 zeros.
  const std::string big =
      NumberFormat::parse("0%").format_number(false, 1.7976931348623157e308).formatted.text;
  EXPECT_EQ(big, "179769313486232" + std::string(294, '0') + "%");
}

TEST(RenderNumber, Scientific) {
  // The integer placeholders set the step of the exponent: "##0.0E+0" uses multiples of three
  // (12.3E+3) and "#,##0.0E+0" multiples of four (1,234.6E+4). Rounding can carry into a new
  // exponent: 999950 is 999.95E+3, which rounds to 1000.0 and must become 1.0E+6. "E-" writes only
  // a negative sign, and a "%" here is printed without scaling the number.
  expect_texts({
      {"0.0E+00", 12345, "1.2E+04"},
      {"0.00E+00", 0.000123, "1.23E-04"},
      {"##0.0E+0", 12345, "12.3E+3"},
      {"0.0E+00", 9.96, "1.0E+01"},
      {"0.00E+00", 0, "0.00E+00"},
      {"##0.0E+0", 0, "0.0E+0"},
      {"#0.00E+00", 0, "0.00E+00"},
      {"00.0E+0", 0, "00.0E+0"},
      {"??0.0E+0", 0, "  0.0E+0"},
      {"0.0e-0", 12345, "1.2e4"},
      {"0.0E-0", 0.00012, "1.2E-4"},
      {"0E+", 1500, "2E+3"},
      {"##0E+0", 0.001, "1E-3"},
      {"##0.0E+0", 999950, "1.0E+6"},
      {"0.00E+00", -12345, "-1.23E+04"},
      {"0.00E+00", 1e-300, "1.00E-300"},
      {"0.00E+00%", 0.5, "5.00E-01%"},
      {"#,##0.0E+0", 12345678, "1,234.6E+4"},
      {".0E+0", 5, "5.0E+0"},
      {"0.0E+??", 12345, "1.2E+ 4"},
  });
}

// A number that meets no condition still has to show something: 5 under "[>100]0" gives "5", and
// -5 under "0;[<-100]\"low\"0" falls back to the first section and keeps its minus sign. Negative
// zero counts as zero and takes the third section. An empty section shows nothing, even for a
// number that is not zero.
TEST(RenderNumber, SectionChoiceAndColours) {
  struct ColourCase {
    std::string code;
    double x;
    std::string text;
    std::optional<SectionColour> colour;
  };
  const std::vector<ColourCase> cases = {
      {"0.00;(0.00)", -5, "(5.00)", std::nullopt},
      {"[Red]0.00;[Blue]-0.00", -3, "-3.00", SectionColour::named(K::Blue)},
      {"[Red]0.00;[Blue]-0.00", 3, "3.00", SectionColour::named(K::Red)},
      {"0;0;\"zero\"", 0, "zero", std::nullopt},
      {"0;0;\"zero\"", -0.0, "zero", std::nullopt},
      {"0;-0;;@", 0, "", std::nullopt},
      {"0;;", -5, "", std::nullopt},
      {"0;;", 0, "", std::nullopt},
      {";;;", 7, "", std::nullopt},
      {"0;x0", 0, "0", std::nullopt},
      // A first section that also takes negative numbers shows their minus sign; one whose
      // condition takes only negative numbers writes its own.
      {"[<=100][Red]0;0", -5, "-5", SectionColour::named(K::Red)},
      {"[<100]0.0;[Red][>=1000]#,##0;0", -50, "-50.0", std::nullopt},
      {"[Red][<=10]0;[Blue][>10]0", -5, "-5", SectionColour::named(K::Red)},
      {"[<>0]0;0", -5, "-5", std::nullopt},
      {"[<=-1]\"n\"0;0", -5, "-n5", std::nullopt},
      {"[<0]\"n\"0;0", -5, "n5", std::nullopt},
      {"[<=0]\"n\"0;0", -5, "n5", std::nullopt},
      {"[>0]0;[<0]\"n\"0", -5, "n5", std::nullopt},
      {"[>=0]0;0", -5, "5", std::nullopt},
      {"[>5]0;[<-10]\"a\"0;0", -20, "a20", std::nullopt},
      {"[<=100][Red]0;0", 500, "500", std::nullopt},
      {"[>100]0", 5, "5", std::nullopt},
      {"[>100][Green]0", 500, "500", SectionColour::named(K::Green)},
      {"[>100]0;[<-100]0;0.0", 50, "50.0", std::nullopt},
      {"[>100]0;[<-100]\"low\"0;0.0", -500, "low500", std::nullopt},
      {"[>100]0;[<-100]0", -50, "-50", std::nullopt},
      {"0;[<-100]\"low\"0", -500, "low500", std::nullopt},
      {"0;[<-100]\"low\"0", -5, "-5", std::nullopt},
      {"[Color 10]0", 1, "1", SectionColour::indexed(10)},
  };
  for (const auto& c : cases) {
    const Formatted f = NumberFormat::parse(c.code).format_number(false, c.x).formatted;
    EXPECT_EQ(f.text, c.text) << c.code << " " << c.x;
    // Compares optionals, so a nullopt row also proves that no colour leaks in from a section that
    // was not chosen, as with 500 under "[<=100][Red]0;0".
    EXPECT_EQ(f.colour, c.colour) << c.code << " " << c.x;
    EXPECT_TRUE(f.numeric);
  }
}

// General text is held to eleven characters, sign included: -12345678901 shortens to -1.2346E+10.
// Under "General;General" the second section drops the sign first, so all eleven digits fit.
// Literals around General do not use up this room, and "%" beside it does not scale.
TEST(RenderNumber, GeneralFallbackAndGeneralSections) {
  expect_texts({
      {"General", 0.1 + 0.2, "0.3"},
      {"General", -123456789012.0, "-1.2346E+11"},
      {"@", 5, "5"},
      // A format of one text section shows numbers in General.
      {"@ \"units\"", 5, "5"},
      {"@ \"units\"", -5, "-5"},
      // A text section chosen for a number shows its General text with the sign.
      {"@ \"units\";0", 5, "5 units"},
      {"@ \"units\";0", -5, "5"},
      {"0;@\"neg\";0", -5, "-5neg"},
      {"0;@", -5, "-5"},
      {"General \"kg\"", -1.5, "-1.5 kg"},
      {"General%", 0.5, "0.5%"},
      {"\"[\"General\"]\"", 123456789012.0, "[1.23457E+11]"},
      // A minus sign leaves ten characters for the number itself.
      {"General", -12345678901.0, "-1.2346E+10"},
      {"General;General", -12345678901.0, "12345678901"},
      {"General \"kg\"", -12345678901.0, "-1.2346E+10 kg"},
      {"General \"kg\"", 12345678901.0, "12345678901 kg"},
  });
}

TEST(RenderNumber, FillPositions) {
  struct FillCase {
    std::string code;
    double x;
    std::string text;
    char32_t fill;
    // A byte offset into the UTF-8 text, not a count of characters: the euro sign takes three
    // bytes, so a fill right after it is at 3. A written minus sign counts too, which moves the
    // fill of "0*-" from 1 to 2.
    std::size_t at;
  };
  const std::vector<FillCase> cases = {
      {"0*-", 5, "5", U'-', 1},
      {"0*-", -5, "-5", U'-', 2},
      {"*x0*y", 7, "7", U'x', 0},
      {"_($* #,##0.00_)", 1234.5, " $1,234.50 ", U' ', 2},
      {"\"\xE2\x82\xAC\"*\xC2\xB7"
       "0",
       3,
       "\xE2\x82\xAC"
       "3",
       U'\u00B7', 3},
  };
  for (const auto& c : cases) {
    const Formatted f = NumberFormat::parse(c.code).format_number(false, c.x).formatted;
    EXPECT_EQ(f.text, c.text) << c.code;
    // ASSERT leaves the test here, because the next check dereferences the optional.
    ASSERT_TRUE(f.fill.has_value()) << c.code;
    EXPECT_EQ(*f.fill, c.fill) << c.code;
    EXPECT_EQ(f.fill_at, c.at) << c.code;
  }
  EXPECT_FALSE(NumberFormat::parse("0").format_number(false, 1).formatted.fill.has_value());
}

// With no placeholder the digits vanish but the minus sign of a negative number stays, giving
// "-Sold". An empty code is not a literal section: it shows the number as General does.
TEST(RenderNumber, LiteralOnlySections) {
  expect_texts({
      {"\\S\\o\\l\\d", 5, "Sold"},
      {"\\S\\o\\l\\d", -5, "-Sold"},
      {"\"Sold\"", 0, "Sold"},
      {"%", 5, "%"},
      {"", 5, "5"},
  });
}

TEST(FillInt, PlacementAndGrouping) {
  struct FillCase {
    std::vector<char> placeholders;
    std::string digits;
    bool grouping;
    // One text per placeholder, in order. Surplus digits all go to the first one, so 12345 over
    // three placeholders gives "123", "4", "5". A separator belongs to the digit before it, hence
    // "0," or, for a blank "?", two spaces. With no placeholders the digits are dropped.
    std::vector<std::string> texts;
  };
  const std::vector<FillCase> cases = {
      {{'#', '#', '0'}, "12345", false, {"123", "4", "5"}},
      {{'#', '#', '#', '0'}, "1234567", true, {"1,234,", "5", "6", "7"}},
      {{'0', '0', '0', '0'}, "5", true, {"0,", "0", "0", "5"}},
      {{'?', '?', '?', '?'}, "5", true, {"  ", " ", " ", "5"}},
      {{'#', '#', '#', '#'}, "5", true, {"", "", "", "5"}},
      {{'0'}, "", false, {"0"}},
      {{'?'}, "", false, {" "}},
      {{'#'}, "", false, {""}},
      {{}, "123", false, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render::fill_int(c.placeholders, c.digits, c.grouping), c.texts) << c.digits;
  }
}

}  // namespace render_number_test
}  // namespace cellwright_numfmt
