#include "plv_base/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace plv_base::number_text;

TEST(NumberText, ShortestDigits) {
  const Digits d = shortest_digits(-0.000125);
  EXPECT_EQ(d.view(), "125");
  EXPECT_EQ(d.exponent, -4);
  EXPECT_EQ(shortest_digits(1e21).view(), "1");
  EXPECT_EQ(shortest_digits(1e21).exponent, 21);
  EXPECT_EQ(shortest_digits(0.1f).view(), "1");
  EXPECT_EQ(shortest_digits(5e-324).view(), "5");
  EXPECT_EQ(shortest_digits(5e-324).exponent, -324);
  EXPECT_EQ(shortest_digits(1.7976931348623157e308).view(), "17976931348623157");
}

TEST(NumberText, StdShortest) {
  EXPECT_EQ(shortest(0.1), "0.1");
  EXPECT_EQ(shortest(1e16), "1e+16");
  EXPECT_EQ(shortest(1e-5), "1e-05");
  EXPECT_EQ(shortest(-0.0), "-0");
  EXPECT_EQ(shortest(0.1f), "0.1");
}

TEST(NumberText, ShortestWithPointFixedAndTheExponentForms) {
  EXPECT_EQ(shortest_with_point(5.0), "5.0");
  EXPECT_EQ(shortest_with_point(0.1), "0.1");
  EXPECT_EQ(shortest_with_point(1e16), "1e+16");
  EXPECT_EQ(shortest_with_point(-0.0f), "-0.0");
  EXPECT_EQ(fixed(1e23), "99999999999999991611392");
  EXPECT_EQ(fixed(0.25), "0.25");
  EXPECT_EQ(fixed(-0.0), "-0");
  EXPECT_EQ(rust_debug(1.0), "1.0");
  EXPECT_EQ(rust_debug(0.0001), "0.0001");
  EXPECT_EQ(rust_debug(1e16), "1e16");
  EXPECT_EQ(rust_debug(-1.5e-7), "-1.5e-7");
  EXPECT_EQ(rust_debug(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(scene(0.0), "0.0");
  EXPECT_EQ(scene(-2.0), "-2.0");
  EXPECT_EQ(scene(1e-5), "0.00001");
  EXPECT_EQ(scene(1e16), "1e+16");
  EXPECT_EQ(scene(1.5e-7), "1.5e-7");
  EXPECT_EQ(scene(std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(serde(-0.0), "-0.0");
  EXPECT_EQ(serde(3.0), "3.0");
  EXPECT_EQ(serde(0.00001), "0.00001");
  EXPECT_EQ(serde(1e16), "1e16");
  EXPECT_EQ(serde(1.5e-7), "1.5e-7");
  EXPECT_EQ(serde(123.25), "123.25");
  EXPECT_EQ(ooxml(42.0), "42");
  EXPECT_EQ(ooxml(-0.0), "0");
  EXPECT_EQ(ooxml(2.5), "2.5");
  EXPECT_EQ(ooxml(1e15), "1000000000000000.0");
  EXPECT_EQ(ooxml(1.5e-7), "1.5E-7");
  EXPECT_EQ(ooxml(1e300), "1E300");
  EXPECT_EQ(ooxml(std::numeric_limits<double>::quiet_NaN()), "0");
}

TEST(NumberText, EcmaScriptNumberToString) {
  EXPECT_EQ(js(0.0), "0");
  EXPECT_EQ(js(-0.0), "0");
  EXPECT_EQ(js(1.5), "1.5");
  EXPECT_EQ(js(-42), "-42");
  EXPECT_EQ(js(1e21), "1e+21");
  EXPECT_EQ(js(123456789012345680000.0), "123456789012345680000");
  EXPECT_EQ(js(1e-6), "0.000001");
  EXPECT_EQ(js(1e-7), "1e-7");
  EXPECT_EQ(js(-1.25e-10), "-1.25e-10");
  EXPECT_EQ(js(std::numeric_limits<double>::quiet_NaN()), "NaN");
  EXPECT_EQ(js(std::numeric_limits<double>::infinity()), "Infinity");
  EXPECT_EQ(js(-std::numeric_limits<double>::infinity()), "-Infinity");
  std::string out = "x=";
  append_js(out, 0.30000000000000004);
  EXPECT_EQ(out, "x=0.30000000000000004");
}

TEST(NumberText, PositionalNeverWritesAnExponent) {
  EXPECT_EQ(positional(0.0), "0");
  EXPECT_EQ(positional(1e-7), "0.0000001");
  EXPECT_EQ(positional(6.0), "6");
  EXPECT_EQ(positional(-2.5), "-2.5");
  EXPECT_EQ(positional(1e21), "1000000000000000000000");
  EXPECT_EQ(positional(1e20f), "100000000000000000000");
  EXPECT_EQ(positional(0.1f), "0.1");
}

}  // namespace
