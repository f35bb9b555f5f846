/*
 * Checks the Bessel functions, the error functions, the two step functions and the bit functions.
 * The Bessel tests combine reference values with properties that need none, such as symmetry in x,
 * agreement of two methods at the point where one takes over from the other, and an identity
 * linking neighbouring orders. Functions are mostly called by name, with direct calls to the eng
 * routines where a method or a tiny difference matters. The error function cases are built on one
 * computed value of ERF(1), which has to be checked first.
 */
#include <cmath>

#include "cellwright_functions/engineering.h"
#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace engineering_special_test {

using CE = CellError;
namespace eng = engineering;

// Reference values of the Bessel functions (to the digits the quadratures
// and series reach).
TEST(EngineeringBessel, KnownValues) {
  // The order is truncated, so 2.9 gives J of order 2. Negative x is accepted for J and I, with
  // even orders keeping the sign and odd orders changing it. The Y cases at 25, 30 and 40 start at
  // the point where the method changes and go beyond it. Higher orders also test the recurrence:
  // K2(1) = K0(1) + 2 * K1(1) = 0.42102 + 1.20381 = 1.62484.
  expect_approx({
      {"BESSELJ", {N(1), N(0)}, 0.765197686557967, 1e-14},
      {"BESSELJ", {N(1), N(1)}, 0.440050585744934, 1e-14},
      {"BESSELJ", {N(1), N(2.9)}, 0.114903484931901, 1e-13},
      {"BESSELJ", {N(10), N(3)}, 0.0583793793051868, 1e-13},
      {"BESSELJ", {N(-2.5), N(0)}, -0.0483837764681979, 1e-13},
      {"BESSELY", {N(1), N(0)}, 0.0882569642156770, 1e-14},
      {"BESSELY", {N(1), N(1)}, -0.781212821300289, 1e-14},
      {"BESSELY", {N(1), N(2)}, -1.65068260681625, 1e-14},
      {"BESSELY", {N(0.1), N(0)}, -1.53423865135037, 1e-13},
      {"BESSELY", {N(10), N(3)}, -0.251362657183837, 1e-13},
      {"BESSELY", {N(25), N(1)}, -0.0988299647832374, 1e-12},
      {"BESSELY", {N(30), N(1)}, 0.0844255706617471, 1e-12},
      {"BESSELY", {N(40), N(0)}, 0.125936417058261, 1e-12},
      {"BESSELI", {N(1), N(1)}, 0.565159103992485, 1e-14},
      {"BESSELI", {N(-1), N(1)}, -0.565159103992485, 1e-14},
      {"BESSELI", {N(5), N(2)}, 17.5056149666242, 1e-13},
      {"BESSELI", {N(-2), N(2)}, 0.688948447698738, 1e-13},
      {"BESSELK", {N(1), N(0)}, 0.421024438240708, 1e-14},
      {"BESSELK", {N(1), N(1)}, 0.601907230197235, 1e-14},
      {"BESSELK", {N(1), N(2)}, 1.62483889863518, 1e-14},
      {"BESSELK", {N(5), N(3)}, 0.00829176841523093, 1e-13},
      {"BESSELK", {N(0.01), N(0)}, 4.72124473016109, 1e-13},
      {"BESSELK", {N(100), N(0)}, 4.65662822917590e-45, 1e-12},
  });
}

TEST(EngineeringBessel, DomainsAndSymmetry) {
  expect_exact({
      {"BESSELJ", {N(0), N(0)}, num(1)},
      {"BESSELJ", {N(1), N(-1)}, err(CE::Num)},
      {"BESSELJ", {N(1), N(100001)}, err(CE::Num)},
      {"BESSELJ", {N(1), N(-0.5)}, num(std::get<0>(eng::bessel_j(1, 0))), "order truncated toward zero"},
      {"BESSELJ", {T("x"), N(0)}, err(CE::Value)},
      {"BESSELJ", {E(CE::NA), T("x")}, err(CE::NA)},
      {"BESSELY", {N(0), N(0)}, err(CE::Num)},
      {"BESSELY", {N(-1), N(0)}, err(CE::Num)},
      {"BESSELY", {N(1), N(200)}, err(CE::Num), "the upward recurrence overflows"},
      {"BESSELI", {N(0), N(0)}, num(1)},
      {"BESSELI", {N(0), N(3)}, num(0)},
      {"BESSELI", {N(1000), N(0)}, err(CE::Num)},
      {"BESSELK", {N(0), N(1)}, err(CE::Num)},
      {"BESSELK", {N(-1), N(0)}, err(CE::Num)},
      {"BESSELK", {N(1e-3), N(400)}, err(CE::Num)},
  });
  const double j11 = std::get<0>(eng::bessel_j(1, 1));
  EXPECT_NEAR(std::get<0>(eng::bessel_j(-1, 1)), -j11, 1e-15);
  EXPECT_NEAR(std::get<0>(eng::bessel_j(-1, 2)), std::get<0>(eng::bessel_j(1, 2)), 1e-15);
  // J2(0) is exactly 0, but a sum of rounded terms may leave a trace, so a bound is used and not
  // equality.
  EXPECT_LE(std::fabs(std::get<0>(eng::bessel_j(0, 2))), 1e-16);
  // The true value is far too small for a double. The check is that the largest allowed order
  // still yields a number, and that what remains is no more than rounding noise.
  Value far = call_named("BESSELJ", {N(1), N(100000)});
  ASSERT_TRUE(far.is_number()) << show(far);
  EXPECT_LT(std::fabs(far.as_number()), 1e-12);
}

// Beyond a million the large-argument form stands in for the quadrature;
// J of odd order is odd in x.
TEST(EngineeringBessel, LargeArguments) {
  // hankel returns J and Y together, or nothing when it cannot give a result, so the optional is
  // checked before use.
  auto h = eng::hankel(0, 2e6);
  ASSERT_TRUE(h.has_value());
  // The first two terms of the series: P = 1, Q = -1 / (8x).
  const double x = 2e6, chi = x - 0.25 * 3.141592653589793;
  const double a = std::sqrt(2 / (3.141592653589793 * x)), q = -1 / (8 * x);
  // The terms left out shrink with 1 / x^2, about 2.5e-13 here before a small factor. The
  // tolerance is scaled by the amplitude a and not by the value, since the cosine and sine may
  // nearly cancel.
  EXPECT_NEAR(h->j, a * (std::cos(chi) - std::sin(chi) * q), 1e-12 * a);
  EXPECT_NEAR(h->y, a * (std::sin(chi) + std::cos(chi) * q), 1e-12 * a);
  Value pos = call_named("BESSELJ", {N(2e6), N(1)});
  Value neg = call_named("BESSELJ", {N(-2e6), N(1)});
  Value even = call_named("BESSELJ", {N(-2e6), N(2)});
  ASSERT_TRUE(pos.is_number() && neg.is_number() && even.is_number());
  // Exact equality: changing the sign of x may flip the sign of the result but must not disturb
  // its last digit.
  EXPECT_EQ(neg.as_number(), -pos.as_number());
  EXPECT_EQ(even.as_number(), call_named("BESSELJ", {N(2e6), N(2)}).as_number());
  // At the switch-over x = 25 the recurrence and the asymptotic form agree.
  auto y_miller = eng::bessel_y(25, 1);
  // Calls the asymptotic form directly, so that both methods are evaluated at the same x. A gap
  // here would be a visible jump in Y as x passes 25.
  auto y_hankel = eng::hankel(1, 25);
  ASSERT_FALSE(util::failed(y_miller));
  ASSERT_TRUE(y_hankel.has_value());
  EXPECT_NEAR(std::get<0>(y_miller), y_hankel->y, 1e-13);
  // The largest quadrature the order and argument limits allow still runs.
  EXPECT_TRUE(call_named("BESSELJ", {N(1e6), N(100000)}).is_number());
  // Recurrences agree with the Wronskian I_n K_(n+1) + I_(n+1) K_n = 1 / x.
  for (double x : {0.5, 3.0, 12.0}) {
    const double i1 = std::get<0>(eng::bessel_i(x, 1)), i2 = std::get<0>(eng::bessel_i(x, 2));
    const double k1 = std::get<0>(eng::bessel_k(x, 1)), k2 = std::get<0>(eng::bessel_k(x, 2));
    // Written for n = 1. The tolerance is divided by x so that it stays relative to the expected 1
    // / x.
    EXPECT_NEAR(i1 * k2 + i2 * k1, 1 / x, 1e-13 / x) << x;
  }
}

TEST(EngineeringSteps, ErfDeltaGestep) {
  const Value erf1 = call_named("ERF", {N(1)});
  ASSERT_TRUE(erf1.is_number());
  // Ties the value to a known constant before it becomes the reference for the cases below.
  EXPECT_NEAR(erf1.as_number(), 0.842700792949715, 1e-15);
  const double e1 = erf1.as_number();
  // With two arguments ERF is the value at the upper limit less that at the lower, so swapping 0
  // and 1 changes the sign. A blank cell as upper limit is 0 and gives -e1, while an omitted one
  // leaves the single-argument form. DELTA and GESTEP compare with 0 when the second argument is
  // missing. DELTA has no tolerance: 0.1 + 0.2 is slightly above 0.3 as a double, so the answer is
  // 0.
  expect_exact({
      {"ERF.PRECISE", {N(1)}, num(e1)},
      {"ERF", {N(0), N(1)}, num(e1)},
      {"ERF", {N(1), N(0)}, num(-e1)},
      {"ERF", {N(1), RefEmpty()}, num(-e1), "a blank cell as upper is 0"},
      {"ERF", {N(1), Omitted()}, num(e1)},
      {"ERF", {N(1), N(1)}, num(0)},
      {"ERF", {T("a"), E(CE::NA)}, err(CE::Value)},
      {"ERFC", {N(0)}, num(1)},
      {"ERFC.PRECISE", {N(0)}, num(1)},
      {"ERFC", {B(true)}, num(1 - e1), "a logical is 1"},
      {"DELTA", {N(5)}, num(0)},
      {"DELTA", {N(0)}, num(1)},
      {"DELTA", {N(1), N(1.0)}, num(1)},
      {"DELTA", {N(0.1 + 0.2), N(0.3)}, num(0), "exact comparison"},
      {"DELTA", {T("x")}, err(CE::Value)},
      {"GESTEP", {N(-1)}, num(0)},
      {"GESTEP", {N(0)}, num(1)},
      {"GESTEP", {N(5), N(5)}, num(1)},
      {"GESTEP", {N(4.99), N(5)}, num(0)},
      {"GESTEP", {E(CE::Div0)}, err(CE::Div0)},
  });
  Value erfc2 = call_named("ERFC", {N(2)});
  ASSERT_TRUE(erfc2.is_number());
  // Too tight for a result formed as 1 - erf(2): doubles just below 1 are about 1.1e-16 apart, so
  // that subtraction could miss by more than 1e-17.
  EXPECT_NEAR(erfc2.as_number(), 0.00467773498104727, 1e-17);
}

TEST(EngineeringSteps, BitFunctions) {
  // Operands must be whole numbers from 0 to 2^48 - 1 = 281474976710655, and a left shift must
  // stay in that range: 3 shifted by 46 fits, 4 shifted by 46 is 2^48 and fails. The shift is
  // truncated and may reach 53 either way; a negative one reverses the direction, so BITRSHIFT of
  // 8 by -2 is 32. Bits shifted out on the right are dropped. Shifting the largest operand by 53
  // exceeds 64 bits, so the range check must not rely on a wrapped product.
  expect_exact({
      {"BITAND", {N(12), N(10)}, num(8)},
      {"BITOR", {N(12), N(10)}, num(14)},
      {"BITXOR", {N(12), N(10)}, num(6)},
      {"BITAND", {N(-1), N(1)}, err(CE::Num)},
      {"BITAND", {N(1.5), N(1)}, err(CE::Num)},
      {"BITAND", {N(1), N(1.5)}, err(CE::Num)},
      {"BITAND", {N(281474976710655), N(1)}, num(1)},
      {"BITAND", {N(281474976710656), N(1)}, err(CE::Num)},
      {"BITXOR", {N(281474976710655), N(0)}, num(281474976710655)},
      {"BITOR", {T("x"), N(-1)}, err(CE::Value)},
      {"BITLSHIFT", {N(1), N(47)}, num(140737488355328)},
      {"BITLSHIFT", {N(1), N(48)}, err(CE::Num)},
      {"BITLSHIFT", {N(4), N(46)}, err(CE::Num)},
      {"BITLSHIFT", {N(3), N(46)}, num(211106232532992)},
      {"BITLSHIFT", {N(281474976710655), N(53)}, err(CE::Num), "no wrap-around past 64 bits"},
      {"BITLSHIFT", {N(0), N(53)}, num(0)},
      {"BITLSHIFT", {N(8), N(-2)}, num(2)},
      {"BITRSHIFT", {N(8), N(-2)}, num(32)},
      {"BITRSHIFT", {N(1), N(53)}, num(0)},
      {"BITRSHIFT", {N(1), N(54)}, err(CE::Num)},
      {"BITLSHIFT", {N(1), N(-54)}, err(CE::Num)},
      {"BITLSHIFT", {N(5), N(2.7)}, num(20)},
      {"BITRSHIFT", {N(5), N(-2.7)}, num(20)},
      {"BITRSHIFT", {N(281474976710655), N(47)}, num(1)},
      {"BITAND", {A(1, 2, {num(12), num(7)}), N(10)}, nums(1, 2, {8, 2}), "lifted"},
  });
}

}  // namespace
}  // namespace cellwright_functions::testing
