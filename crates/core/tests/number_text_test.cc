/*
 * Pins three routines with tables of exact text: the general form of a number, the scientific form
 * with a chosen count of significant digits, and the trimming of zeros from decimal text. The
 * general form has fifteen significant digits at most.
 */
#include "cellwright_core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace number_text_test {

using cellwright_core::value::number_to_text;
using cellwright_core::value::sci_text;
using cellwright_core::value::trim_decimal;

TEST(NumberTextTest, GeneralText) {
  struct Row {
    double x;
    const char* want;
  };
  // Plain digits hold from 1e-9 up to below 1e15; 9e-10 and 1e15 switch to the exponent form.
  // Rounding to fifteen digits turns 0.1 + 0.2 into 0.3. Negative zero, NaN and the infinities
  // give "0".
  const Row rows[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {std::numeric_limits<double>::infinity(), "0"},
      {-std::numeric_limits<double>::infinity(), "0"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {1e-9, "0.000000001"},
      {9e-10, "9E-10"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E+15"},
      {1.5e18, "1.5E+18"},
      {1e-10, "1E-10"},
      {-2.5e-12, "-2.5E-12"},
      {-1234.5, "-1234.5"},
      {42, "42"},
      {100, "100"},
      {123456789012345678.0, "1.23456789012346E+17"},
      {1234567890123456.0, "1.23456789012346E+15"},
      {123456789.123456789, "123456789.123457"},
      {12345678901234.56, "12345678901234.6"},
      {0.000123456789012345678, "0.000123456789012346"},
      {std::numeric_limits<double>::max(), "1.79769313486232E+308"},
      {-7, "-7"},
      {1e100, "1E+100"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.want);
    EXPECT_EQ(number_to_text(r.x), r.want);
  }
}

TEST(NumberTextTest, SciText) {
  struct Row {
    unsigned digits;
    double x;
    const char* want;
  };
  // Exponents have at least two digits. A count of 0 works like 1: 98765 is 9.8765E+04, which
  // rounds up to 10 and carries into 1E+05.
  const Row rows[] = {
      {15, 5e-324, "4.94065645841247E-324"},
      {15, 1e100, "1E+100"},
      {15, 1.5e7, "1.5E+07"},
      {15, 1e-10, "1E-10"},
      {15, 1.7976931348623157e308, "1.79769313486232E+308"},
      {15, 0.0, "0E+00"},
      {15, -0.0, "0E+00"},
      {15, -123.0, "-1.23E+02"},
      {3, 123456, "1.23E+05"},
      {3, 125600, "1.26E+05"},
      {1, 0.00072, "7E-04"},
      {0, 98765, "1E+05"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.want);
    EXPECT_EQ(sci_text(r.digits, r.x), r.want);
  }
}

TEST(NumberTextTest, TrimDecimal) {
  struct Row {
    const char* in;
    const char* want;
  };
  // Zeros go only behind a point, so "100" stays. "-0.000" loses its sign with them, but "-0" has
  // no point and is kept.
  const Row rows[] = {
      {"1.500", "1.5"}, {"2.000", "2"}, {"100", "100"}, {"-0.000", "0"}, {"-0.50", "-0.5"},
      {"10.", "10"},    {"0", "0"},     {"-0", "-0"},   {"", ""},        {"1.2.0", "1.2"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(trim_decimal(r.in), r.want);
  }
}

}  // namespace
