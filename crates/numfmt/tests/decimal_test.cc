/*
 * Checks how doubles become decimal digits and then text, from exact digit extraction up to
 * General output limited by width. The table tests loop over inputs with their expected strings
 * and print the failing input. The rounding rule differs by stage: significant_digits sends ties
 * to even, decimal_digits sends them towards zero at fifteen digits, and fixed rounds half up on
 * that fifteen-digit form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "cellwright_numfmt/decimal.h"

namespace cellwright_numfmt::decimal {
namespace decimal_test {

// Digits are stored as values 0 to 9, not characters; zeros at either end are kept so that padding
// shows in a comparison.
std::string digits_text(const Digits& d) {
  std::string s;
  for (auto v : d.d) s.push_back(static_cast<char>('0' + v));
  return s;
}

TEST(SignificantDigits, CorrectlyRoundedLeadingDigits) {
  struct Case {
    unsigned n;
    double x;
    std::string digits;
    int exponent;
  };
  // The exponent belongs to the leading digit: 123456 to three digits is 1.23 x 10^5. 0.375 is
  // exact in binary, so cutting it after 37 leaves a true tie, which goes to the even 38. The sign
  // is dropped, as -2.5 gives 2.
  const std::vector<Case> cases = {
      {3, 123456, "123", 5},
      {3, 0.0001234, "123", -4},
      {16, 0.1, "1000000000000000", -1},
      {20, 0.1, "10000000000000000555", -1},
      {2, 0.125, "12", -1},  // exact tie goes to even
      {2, 0.375, "38", -1},
      {4, 0, "0000", 0},
      {1, -2.5, "2", 0},
      {3, 5e-324, "494", -324},
  };
  for (const auto& c : cases) {
    const SignificantDigits d = significant_digits(c.n, c.x);
    std::string s;
    for (auto v : d.digits) s.push_back(static_cast<char>('0' + v));
    EXPECT_EQ(s, c.digits) << c.x;
    EXPECT_EQ(d.exponent, c.exponent) << c.x;
  }
  // The exact expansion of any double fits in 800 digits: the tail is zeros.
  const SignificantDigits d = significant_digits(800, 5e-324);
  ASSERT_EQ(d.digits.size(), 800u);
  EXPECT_EQ(d.digits[799], 0);
}

TEST(DecimalDigits, FifteenDigitsWithTiesTowardsZero) {
  struct Case {
    double x;
    std::string digits;
    int exponent;
  };
  // 9.999999999999996 has sixteen digits, so rounding to fifteen carries through all the nines and
  // moves the exponent from 0 to 1. Negative and non-finite inputs give the same result as zero,
  // so a caller wanting digits must pass the magnitude.
  const std::vector<Case> cases = {
      {0.1 + 0.2, "300000000000000", -1},
      {123456789012345.5, "123456789012345", 14},  // exact tie keeps the lower value
      {123456789012345.6, "123456789012346", 14},
      {9.999999999999996, "100000000000000", 1},
      {12345678901234567.0, "123456789012346", 16},
      {1, "100000000000000", 0},
      {5e-324, "494065645841247", -324},
      {0, "000000000000000", 0},
      {-5, "000000000000000", 0},
      {std::numeric_limits<double>::infinity(), "000000000000000", 0},
      {std::nan(""), "000000000000000", 0},
  };
  for (const auto& c : cases) {
    const Digits d = decimal_digits(c.x);
    EXPECT_EQ(digits_text(d), c.digits) << c.x;
    EXPECT_EQ(d.e, c.exponent) << c.x;
  }
}

TEST(Fixed, RoundsHalfUpOnTheFifteenDigitForm) {
  struct Case {
    std::uint32_t decimals;
    double x;
    std::string int_digits;
    std::string frac_digits;
  };
  // An integer part of zero is an empty string, not "0". A carry can lengthen it: 999.995 to two
  // places becomes 1000 and 00. Digits past the fifteenth are filled with zeros.
  const std::vector<Case> cases = {
      {2, 0.005, "", "01"},
      {0, 0.5, "1", ""},
      {0, 0.4, "", ""},
      {3, 0, "", "000"},
      {0, 12345678901234567.0, "12345678901234600", ""},
      {2, 1234.567, "1234", "57"},
      {1, 9.96, "10", "0"},
      {2, 0.0001, "", "00"},
      {0, 0.05, "", ""},  // below half of the last place
      {3, 2.0005, "2", "001"},
      {2, 999.995, "1000", "00"},
      {2, -3, "", "00"},
      {2, std::numeric_limits<double>::infinity(), "", "00"},
  };
  for (const auto& c : cases) {
    const FixedText f = fixed(c.decimals, c.x);
    EXPECT_EQ(f.int_digits, c.int_digits) << c.decimals << " " << c.x;
    EXPECT_EQ(f.frac_digits, c.frac_digits) << c.decimals << " " << c.x;
  }
}

TEST(Fixed, DecimalsBeyondTheLimitsArePaddedWithZeros) {
  // Requests are capped at 1600 decimals, while 450 is still honoured in full.
  const FixedText zero = fixed(5000, 0);
  EXPECT_EQ(zero.frac_digits, std::string(1600, '0'));
  const FixedText f = fixed(450, 0.5);
  ASSERT_EQ(f.frac_digits.size(), 450u);
  EXPECT_EQ(f.frac_digits.substr(0, 1), "5");
  EXPECT_EQ(f.frac_digits.find_first_not_of('0', 1), std::string::npos);
  EXPECT_EQ(f.int_digits, "");
}

TEST(FixedFromDigits, KeptDigitsAndCarries) {
  // The second argument stands in for the exponent of the digits: at -2 the nines read 0.0999...,
  // which rounds to 0.1 at one decimal, and at -3 they read 0.00999..., which rounds to 0.0.
  const Digits nines = decimal_digits(9.99999999999999);  // fifteen nines
  EXPECT_EQ(fixed_from_digits(nines, 0, 2), (FixedText{"10", "00"}));
  EXPECT_EQ(fixed_from_digits(nines, 0, 14), (FixedText{"9", "99999999999999"}));
  EXPECT_EQ(fixed_from_digits(nines, -3, 1), (FixedText{"", "0"}));
  EXPECT_EQ(fixed_from_digits(nines, -2, 1), (FixedText{"", "1"}));
  EXPECT_EQ(fixed_from_digits(nines, 16, 0), (FixedText{"99999999999999900", ""}));
}

TEST(GeneralFit, WidthElevenAndNarrowWidths) {
  struct Case {
    std::uint32_t width;
    double x;
    std::optional<std::string> text;
  };
  // The width counts the sign, point and exponent, so -123456789012 keeps one digit fewer than its
  // positive twin. 99999999999.5 rounds to a twelve-digit integer, too wide for 11, and turns to
  // 1E+11. No result means that nothing fits or the value is not finite.
  const std::vector<Case> cases = {
      {11, 0.1 + 0.2, "0.3"},
      {11, 1234567890.12345, "1234567890"},
      {11, 12345678901.0, "12345678901"},
      {11, 123456789012.0, "1.23457E+11"},
      {11, 0.0001, "0.0001"},
      {11, 0.00001, "1E-05"},
      {11, 1e100, "1E+100"},
      {11, -1.5, "-1.5"},
      {11, -123456789012.0, "-1.2346E+11"},
      {11, 0, "0"},
      {11, 1.0 / 3, "0.333333333"},
      {11, 2.0 / 3, "0.666666667"},
      {11, 99999999999.5, "1E+11"},
      {11, 1e-300, "1E-300"},
      {11, 5e-324, "4.9407E-324"},
      {0, 5, std::nullopt},
      {0, 0, std::nullopt},
      {1, 5, "5"},
      {1, 12, std::nullopt},
      {1, 0, "0"},
      {5, 123456, "1E+05"},
      {3, -0.5, "-1"},
      {11, std::numeric_limits<double>::infinity(), std::nullopt},
      {11, std::nan(""), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_general_fit(c.width, c.x), c.text) << c.width << " " << c.x;
  }
}

}  // namespace
}  // namespace cellwright_numfmt::decimal
