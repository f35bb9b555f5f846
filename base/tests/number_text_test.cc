#include "plv_base/number_text.h"
#include "scene_number_reference.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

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

// The integer road must write what printf writes, byte for byte: the shape lines the add-in
// compares and stores depend on it. Ties at the exact binary value go to even, a negative
// value that rounds to zero keeps its sign, and what is too large for the road goes to the
// C library.
TEST(NumberText, PlacesWritesWhatPrintfWrites) {
  auto printf_places = [](double x, int n) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", n, x);
    return std::string(buf);
  };
  const struct {
    double x;
    int n;
    const char* want;
  } table[] = {{0.5, 0, "0"},
               {1.5, 0, "2"},
               {2.5, 0, "2"},
               {0.125, 2, "0.12"},
               {0.375, 2, "0.38"},
               {-0.0001, 3, "-0.000"},
               {-0.0, 3, "-0.000"},
               {0.0, 4, "0.0000"},
               {1.0005, 3, "1.000"},
               {123.45678, 4, "123.4568"},
               {1e15, 3, "1000000000000000.000"},
               {-2.675, 2, "-2.67"},
               {5e-324, 9, "0.000000000"}};
  for (const auto& c : table) {
    EXPECT_EQ(plv_base::number_text::places(c.x, c.n), c.want) << c.x << " " << c.n;
    EXPECT_EQ(plv_base::number_text::places(c.x, c.n), printf_places(c.x, c.n)) << c.x;
  }
  for (double x :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), 1e300, -1.7976931348623157e308})
    EXPECT_EQ(plv_base::number_text::places(x, 3), printf_places(x, 3)) << x;
  // Coordinates, sizes and fractions of every magnitude a chart has, and the halves
  // between them.
  std::mt19937_64 random(67);
  for (int i = 0; i < 200000; ++i) {
    const int n = static_cast<int>(random() % 10);
    const double scale = std::ldexp(1.0, static_cast<int>(random() % 80) - 40);
    double x = std::uniform_real_distribution<double>(-1, 1)(random) * scale;
    if (i % 4 == 0) x = std::round(x * std::pow(10, n) * 2) / 2 / std::pow(10, n);
    ASSERT_EQ(plv_base::number_text::places(x, n), printf_places(x, n)) << x << " " << n;
  }
}

// Short decimals (a chart's coordinates rounded to a few places, sums of
// them), their neighbours one and two units of the last place away, whole
// numbers, the edges of the exact road (1e-5, 2^49, powers of ten and two)
// and doubles of any bits: the numbers the exact road is held to the digit
// search on.
const std::vector<double>& exact_road_cases() {
  static const std::vector<double> values = [] {
    std::vector<double> v;
    for (double edge : {1e-5, 562949953421312.0, 1e15, 1e16, 0.1, 1.0, 10.0, 0.5, 1e-4, 8.0,
                        281474976710656.0, 999999999999999.0, 99999.99999, 0.30000000000000004}) {
      double up = edge, down = edge;
      for (int i = 0; i < 40; ++i) {
        v.push_back(up);
        v.push_back(-down);
        up = std::nextafter(up, INFINITY);
        down = std::nextafter(down, 0.0);
      }
    }
    for (int i = 0; i <= 2000000; ++i) {
      v.push_back(i / 1000.0);
      v.push_back(i * 0.001);
      v.push_back(i / 7.0);
    }
    std::mt19937_64 random(1093);
    for (int i = 0; i < 400000; ++i) {
      // A decimal of 1 to 17 significant digits, read as the parser reads it.
      const int digits = 1 + static_cast<int>(random() % 17);
      std::uint64_t m = random() % 100000000000000000ull;
      for (int d = 17; d > digits; --d) m /= 10;
      const int exponent = static_cast<int>(random() % 26) - 9;
      const std::string text = std::to_string(m) + "e" + std::to_string(exponent - digits);
      const double x = std::strtod(text.c_str(), nullptr);
      v.push_back(x);
      v.push_back(std::nextafter(x, INFINITY));
      v.push_back(std::nextafter(std::nextafter(x, 0.0), 0.0));
      std::uint64_t bits = random();
      double any;
      std::memcpy(&any, &bits, sizeof any);
      v.push_back(any);
      // Any bits of the fraction at the magnitudes of a chart.
      v.push_back(std::ldexp(static_cast<double>(random() >> 11),
                             -53 + static_cast<int>(random() % 70) - 20));
    }
    return v;
  }();
  return values;
}

// The writer's text of every exact-road case is the reference's.
template <class Write, class Reference>
void expect_the_reference(Write write, Reference reference) {
  for (double x : exact_road_cases()) {
    char buf[kSceneRoom];
    ASSERT_EQ(std::string(buf, write(buf, x)), reference(x)) << std::hexfloat << x;
  }
}

TEST(NumberText, SceneExactRoadWritesWhatTheDigitSearchWrites) {
  expect_the_reference([](char* buf, double x) { return write_scene(buf, x); },
                       plv_base_test::scene_by_the_library);
}

// The part's form takes the same road for its fixed numbers that are not whole; whole ones,
// the edge at 1e-4 and the exponent form stay the library's.
TEST(NumberText, OoxmlExactRoadWritesWhatTheDigitSearchWrites) {
  using plv_base_test::ooxml_by_the_library;
  expect_the_reference([](char* buf, double x) { return write_ooxml(buf, x); },
                       ooxml_by_the_library);
  for (double x : {1e-4, std::nextafter(1e-4, 0.0), -0.0, 0.0, 1e15 - 1, 1e15, 562949953421311.5,
                   -562949953421311.5, std::numeric_limits<double>::infinity()}) {
    char buf[kSceneRoom];
    ASSERT_EQ(std::string(buf, write_ooxml(buf, x)), ooxml_by_the_library(x)) << x;
    ASSERT_EQ(ooxml(x), ooxml_by_the_library(x)) << x;
  }
}
