/*
 * Pins down the ASCII helpers: case changes, case-blind comparison, character classes and
 * trimming. Bytes outside ASCII must pass through unchanged and compare exactly.
 */
#include "plv_base/ascii.h"

#include <gtest/gtest.h>

namespace {

using namespace plv_base::ascii;

TEST(Ascii, CaseOfAsciiLettersOnly) {
  EXPECT_EQ(lower("AbC-\xC3\x89z"), "abc-\xC3\x89z");
  EXPECT_EQ(upper("aBc-\xC3\xA9Z"), "ABC-\xC3\xA9Z");
  // '@' and '[' sit directly either side of A to Z, so a range off by one shows here.
  EXPECT_EQ(lower('@'), '@');
  EXPECT_EQ(upper('['), '[');
  std::string s = "MiXeD";
  lower_in_place(s);
  EXPECT_EQ(s, "mixed");
  upper_in_place(s);
  EXPECT_EQ(s, "MIXED");
}

TEST(Ascii, CaseBlindComparisons) {
  EXPECT_TRUE(iequal("Sheet1", "SHEET1"));
  EXPECT_FALSE(iequal("Sheet1", "Sheet10"));
  EXPECT_FALSE(iequal("\xC3\xA9", "\xC3\x89"));
  EXPECT_TRUE(iequal("", ""));
  EXPECT_TRUE(istarts_with("HTTP://x", "http://"));
  EXPECT_FALSE(istarts_with("ht", "http"));
  EXPECT_TRUE(iends_with("book.XLSX", ".xlsx"));
  EXPECT_LT(icompare("apple", "BANANA"), 0);
  EXPECT_GT(icompare("b", "A"), 0);
  EXPECT_EQ(icompare("Same", "sAME"), 0);
  // When one text is a prefix of the other, the shorter sorts first.
  EXPECT_LT(icompare("ab", "ABC"), 0);
  // Holds iequal to being usable at compile time.
  static_assert(iequal("Ab", "aB"));
}

TEST(Ascii, ClassesOfCharacters) {
  EXPECT_TRUE(is_alpha('q'));
  EXPECT_FALSE(is_alpha('1'));
  EXPECT_TRUE(is_digit('7'));
  EXPECT_TRUE(is_alnum('Z'));
  EXPECT_TRUE(is_hex_digit('F'));
  EXPECT_FALSE(is_hex_digit('g'));
}

TEST(Ascii, EachWhiteSpaceSetTrimsItsOwn) {
  // The newline is no blank, so trimming stops there.
  EXPECT_EQ(trim_blanks(" \tx\n "), "x\n");
  EXPECT_EQ(trim_xml_space(" \t\r\nx\f"), "x\f");
  EXPECT_EQ(trim_c_space("\v\f x \r\n"), "x");
  EXPECT_EQ(trim_c_space_start("  x  "), "x  ");
  EXPECT_EQ(trim_c_space_end("  x  "), "  x");
  // C2 A0 is a no-break space in UTF-8, which the C set leaves alone.
  EXPECT_EQ(trim_c_space("\xC2\xA0x"), "\xC2\xA0x");
  EXPECT_EQ(plv_base::ascii::trim_if("--x--", [](char c) { return c == '-'; }), "x");
  EXPECT_EQ(trim_xml_space(""), "");
}

}  // namespace
