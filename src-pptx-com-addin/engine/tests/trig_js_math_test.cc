// The reference here is glibc's long double sinl/cosl: 64-bit significands
// with their own exact argument reduction (sinl(1e22) is checked below), so
// each reference value is good to about 2^-11 of a double's unit in the last
// place and shares no code or constants with the functions under test.
//
// fdlibm's sine and cosine are faithful, with a largest error of a little
// over 0.8 ulp (near |x| = pi/4, where the kernels' correction terms are
// largest), and correctly rounded except when the exact value lies within
// about 0.34 ulp of a rounding midpoint. The sweep checks on a few thousand
// arguments that every result is one of the two doubles around the exact
// value and within kMaxUlp of it. A wrong coefficient, a wrong reduction
// constant or a mistyped 2/pi chunk shows as an error far beyond that bound.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/js_math/js_math.h"

namespace plv_pptx_engine::js_math {
namespace trig_js_math_test {

constexpr long double kMaxUlp = 0.85L;

std::uint64_t bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

struct Check {
  bool faithful = false;
  bool must_be_nearest = false;
  bool nearest = false;
  long double error_ulp = 0;
};

// Compares a double result against a long double reference value.
Check against(double got, long double ref) {
  Check c;
  const double nearest = static_cast<double>(ref);
  const double other = ref > static_cast<long double>(nearest)
                           ? std::nextafter(nearest, INFINITY)
                           : std::nextafter(nearest, -INFINITY);
  c.nearest = bits(got) == bits(nearest);
  c.faithful = c.nearest || bits(got) == bits(other);
  const long double ulp = std::fabs(static_cast<long double>(other) - nearest);
  const long double from_nearest = std::fabs(ref - static_cast<long double>(nearest)) / ulp;
  c.must_be_nearest = (0.5L - from_nearest) > (kMaxUlp - 0.5L);
  c.error_ulp = std::fabs(static_cast<long double>(got) - ref) / ulp;
  return c;
}

// Deterministic arguments over the ranges the reduction treats differently.
std::vector<double> sweep_arguments() {
  std::mt19937_64 rng(20240506);
  std::vector<double> xs;
  auto uniform = [&](double lo, double hi, int count) {
    std::uniform_real_distribution<double> d(lo, hi);
    for (int i = 0; i < count; ++i) xs.push_back(d(rng));
  };
  uniform(-0.7853981633974483, 0.7853981633974483, 800);  // no reduction
  uniform(-1e-8, 1e-8, 100);                               // tiny kernel arguments
  uniform(0.3, 0.79, 200);                                 // the cosine's qx ranges
  uniform(-2.356, 2.356, 400);                             // n = +-1
  uniform(-100, 100, 500);
  uniform(-1.6e6, 1.6e6, 500);  // medium range
  // Close to multiples of pi/2, where the reduction cancels most bits.
  std::uniform_int_distribution<int> n(1, 1000000);
  std::uniform_int_distribution<int> step(-3, 3);
  for (int i = 0; i < 600; ++i) {
    const long double m = n(rng) * 1.5707963267948966192313216916397514L;
    double x = static_cast<double>(m);
    for (int s = step(rng); s != 0; s += s > 0 ? -1 : 1) {
      x = std::nextafter(x, s > 0 ? INFINITY : -INFINITY);
    }
    if (std::fabs(x) <= 1.6e6) xs.push_back(i % 2 == 0 ? x : -x);
  }
  // pi/2 itself and its neighbours take the second split of pi/2.
  double x = 1.5707963267948966;
  for (int i = 0; i < 8; ++i) x = std::nextafter(x, 0.0);
  for (int i = 0; i < 16; ++i, x = std::nextafter(x, 4.0)) {
    xs.push_back(x);
    xs.push_back(-x);
  }
  return xs;
}

TEST(JsMath, SweepIsFaithfulAndRoundsCorrectlyAwayFromMidpoints) {
  ASSERT_NEAR(static_cast<double>(sinl(1e22L)), -0.8522008497671888, 1e-15);
  int checked = 0;
  for (double x : sweep_arguments()) {
    const long double lx = x;
    for (int which = 0; which < 2; ++which) {
      const double got = which == 0 ? sin(x) : cos(x);
      const long double ref = which == 0 ? sinl(lx) : cosl(lx);
      const Check c = against(got, ref);
      EXPECT_TRUE(c.faithful && c.error_ulp < kMaxUlp)
          << (which == 0 ? "sin(" : "cos(") << std::hexfloat << x << ") = " << got << ", exact "
          << static_cast<double>(ref) << std::defaultfloat << ", error " << c.error_ulp << " ulp";
      if (c.must_be_nearest) {
        EXPECT_TRUE(c.nearest) << (which == 0 ? "sin(" : "cos(") << std::hexfloat << x
                               << ") = " << got << ", nearest " << static_cast<double>(ref);
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 4000);
}

// Values that JavaScript engines print for these arguments.
TEST(JsMath, KnownResults) {
  struct Case {
    double x;
    double sin, cos;
  };
  const double pi = 3.141592653589793;
  const Case cases[] = {
      {pi / 6, 0.49999999999999994, 0.8660254037844387},
      {pi / 3, 0.8660254037844386, 0.5000000000000001},
      {pi / 4, 0.7071067811865475, 0.7071067811865476},
      {pi / 2, 1, 6.123233995736766e-17},
      {3 * pi / 4, 0.7071067811865476, -0.7071067811865475},
      {pi, 1.2246467991473532e-16, -1},
      {-pi / 2, -1, 6.123233995736766e-17},
      {1, 0.8414709848078965, 0.5403023058681398},
      {1e5, 0.03574879797201651, -0.9993608074382124},
      {-1e5, -0.03574879797201651, -0.9993608074382124},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bits(sin(c.x)), bits(c.sin)) << "sin(" << c.x << ") = " << sin(c.x);
    EXPECT_EQ(bits(cos(c.x)), bits(c.cos)) << "cos(" << c.x << ") = " << cos(c.x);
  }
  EXPECT_EQ(bits(sin(-1e5)), bits(-sin(1e5)));
  EXPECT_EQ(bits(cos(-1e5)), bits(cos(1e5)));
}

TEST(JsMath, ZerosSpecialValuesAndLargeArguments) {
  EXPECT_EQ(bits(sin(0.0)), bits(0.0));
  EXPECT_EQ(bits(sin(-0.0)), bits(-0.0));
  EXPECT_EQ(cos(0.0), 1.0);
  EXPECT_EQ(cos(-0.0), 1.0);
  const double tiny = 1e-300;
  EXPECT_EQ(sin(tiny), tiny);
  EXPECT_EQ(cos(tiny), 1.0);
  for (double x : {std::numeric_limits<double>::quiet_NaN(), double{INFINITY}, -double{INFINITY}}) {
    EXPECT_TRUE(std::isnan(sin(x))) << x;
    EXPECT_TRUE(std::isnan(cos(x))) << x;
  }
  // Beyond the medium range the platform's own functions answer.
  for (double x : {2e6, -2e6, 1.7e6, 1e22, 1e300}) {
    EXPECT_EQ(bits(sin(x)), bits(std::sin(x))) << x;
    EXPECT_EQ(bits(cos(x)), bits(std::cos(x))) << x;
  }
}

// The large-argument reduction, checked by rebuilding sine and cosine from
// its result with the kernels and comparing with the reference.
TEST(JsMath, LargeArgumentReduction) {
  std::mt19937_64 rng(77);
  std::uniform_real_distribution<double> mant(1.0, 2.0);
  int checked = 0;
  for (int e = 21; e <= 1023; ++e) {
    for (int k = 0; k < 3; ++k) {
      const double x = std::ldexp(mant(rng), e) * (k == 1 ? -1 : 1);
      const RemPio2 r = rem_pio2(x);
      ASSERT_LE(std::fabs(r.y0), 0.7853981633974484) << x;
      ASSERT_LE(std::fabs(r.y1), std::fabs(r.y0) * 0x1p-52) << x;
      double s, c;
      switch (r.n & 3) {
        case 0:
          s = kernel_sin(r.y0, r.y1, 1);
          c = kernel_cos(r.y0, r.y1);
          break;
        case 1:
          s = kernel_cos(r.y0, r.y1);
          c = -kernel_sin(r.y0, r.y1, 1);
          break;
        case 2:
          s = -kernel_sin(r.y0, r.y1, 1);
          c = -kernel_cos(r.y0, r.y1);
          break;
        default:
          s = -kernel_cos(r.y0, r.y1);
          c = kernel_sin(r.y0, r.y1, 1);
          break;
      }
      EXPECT_TRUE(against(s, sinl(static_cast<long double>(x))).faithful)
          << std::hexfloat << x << " n " << r.n;
      EXPECT_TRUE(against(c, cosl(static_cast<long double>(x))).faithful)
          << std::hexfloat << x << " n " << r.n;
      ++checked;
    }
  }
  EXPECT_GT(checked, 3000);
}

TEST(JsMath, ReductionOfSmallAndMediumArguments) {
  // Below pi/4 nothing is reduced.
  const RemPio2 none = rem_pio2(0.5);
  EXPECT_EQ(none.n, 0);
  EXPECT_EQ(none.y0, 0.5);
  EXPECT_EQ(none.y1, 0.0);
  struct Case {
    double x;
    int n;
  };
  const Case cases[] = {{2.0, 1}, {-2.0, -1}, {3.5, 2}, {100.0, 64}, {-100.0, -64}, {1e6, 636620}};
  for (const Case& c : cases) {
    const RemPio2 r = rem_pio2(c.x);
    EXPECT_EQ(r.n, c.n) << c.x;
    const long double rebuilt =
        static_cast<long double>(r.n) * 1.5707963267948966192313216916397514L + r.y0 + r.y1;
    EXPECT_NEAR(static_cast<double>(rebuilt - c.x), 0.0, 1e-9) << c.x;
  }
  const RemPio2 bad = rem_pio2(INFINITY);
  EXPECT_TRUE(std::isnan(bad.y0) && std::isnan(bad.y1));
}

}  // namespace trig_js_math_test
}  // namespace plv_pptx_engine::js_math
