#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cellwright_numfmt/number_format.h"
#include "cellwright_numfmt/parse.h"
#include "cellwright_numfmt/render.h"

namespace cellwright_numfmt {
namespace render_fraction_test {

struct Case {
  std::string code;
  double x;
  std::string text;
};

void expect_texts(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(NumberFormat::parse(c.code).format_number(false, c.x).formatted.text, c.text)
        << "code '" << c.code << "' x " << c.x;
  }
}

TEST(RenderFraction, MixedImproperAndFixedDenominators) {
  expect_texts({
      {"# ?/?", 1.25, "1 1/4"},
      {"# ?/?", 0.5, " 1/2"},
      {"# ?/?", 3, "3    "},
      {"# ?/?", 0, "0    "},
      {"?/?", 1.25, "5/4"},
      {"?/?", 0, "0/1"},
      {"?/?", 0.5, "1/2"},
      {"# ?/8", 1.3, "1 2/8"},
      {"# ?\?/??", 0.3333, "  1/3 "},
      {"# ?/?", -0.01, "-0    "},
      {"# ?/?", -1.25, "-1 1/4"},
      {"# ?/?", 2.9999, "3    "},
      {"# 0/0", 3, "3 0/1"},
      {"# ?/?", 0.3, " 2/7"},
      {"# ?\?/??", 3.14159, "3 14/99"},
  });
}

TEST(RenderFraction, ApproximationLimitsAndPlacement) {
  expect_texts({
      // Best approximations within the denominator limit.
      {"?/???", 3.14159265358979, "355/113"},
      {"# ?/?", 0.999, "1    "},
      {"# ??\?/???", 0.1, "   1/10 "},
      {"#/#######", 0.5, "1/2"},
      // Fixed denominators round half away from zero and carry into the whole part.
      {"# ?/4", 0.125, " 1/4"},
      {"# ?/4", 1.9, "2    "},
      {"?/4", 2.5, "10/4"},
      {"# ?/16", 0.5, " 8/16"},
      {"#/1000000000000", 0.5, "500000000/1000000000"},
      // "0" placeholders in the denominator pad it with zeros.
      {"?/00", 0.5, "1/02"},
      {"# 00/00", 0.25, "01/04"},
      // The whole part is grouped like any integer.
      {"#,##0 ?/?", 1234.5, "1,234 1/2"},
      // Improper fractions of large values.
      {"?/?", 1e16, "10000000000000000/1"},
      {"?/?", 123456.5, "246913/2"},
      // Scaling applies before the fraction is taken.
      {"# ?/?%", 0.0125, "1 1/4%"},
      {"# ?/?,", 2500, "2 1/2"},
  });
}

TEST(RenderFraction, ZeroNumeratorBlanking) {
  expect_texts({
      // Without a "?" the rest of the fraction is removed, not spaced.
      {"# #/#", 3, "3"},
      {"# #/#", 0, "0"},
      {"# #/8", 2, "2"},
      {"# ?/8", 2, "2    "},
      {"#\" and \"?/?", 2, "2" + std::string(8, ' ')},
      {"# #/# \"in\"", 2, "2 in"},
      // Nothing in the whole part: the text between it and the numerator goes.
      {"# #/#", 0.5, "1/2"},
      {"? ?/?", 0.5, "  1/2"},
      {"0 ?/?", 0.5, "0 1/2"},
      // Whole and numerator both zero with a "0" numerator placeholder.
      {"# 0/0", 0, "0/1"},
      {"? 0/0", 0, "0 0/1"},
  });
}

TEST(BlankRange, SpacesPerCharacterOrNothing) {
  const parse::Section s = parse::analyze(parse::tokenize("0\"\xE2\x82\xAC x\"?/8"));
  ASSERT_EQ(s.tokens.size(), 5u);
  std::vector<std::optional<std::string>> shown(s.tokens.size());
  render::blank_range(s.tokens, shown, 1, 5, true);
  EXPECT_FALSE(shown[0].has_value());
  EXPECT_EQ(shown[1], std::string(3, ' '));  // three characters, five bytes
  EXPECT_EQ(shown[2], " ");
  EXPECT_EQ(shown[3], " ");
  EXPECT_EQ(shown[4], " ");
  std::vector<std::optional<std::string>> removed(s.tokens.size());
  render::blank_range(s.tokens, removed, 0, 99, false);
  for (const auto& r : removed) EXPECT_EQ(r, std::string());
}

}  // namespace
}  // namespace cellwright_numfmt
