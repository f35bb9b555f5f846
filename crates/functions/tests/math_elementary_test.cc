/*
 * Checks the elementary math functions by calling them by name through table helpers, each row
 * giving a function, its arguments and the exact result or error. Most rows sit on the edge of a
 * domain, where the kind of error matters as much as the value. The random functions become
 * predictable because the helper takes the draw as an optional last argument.
 */
#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace math_elementary_test {

using CE = CellError;
constexpr double kPi = 3.141592653589793;

TEST(MathElementary, SingleValueReadsCoerceReferencedText) {
  expect_exact({
      {"ABS", {ref(txt("-2"))}, num(2)},
      {"ABS", {RefEmpty()}, num(0)},
      {"ABS", {T("x")}, err(CE::Value)},
      {"ABS", {A(1, 2, {num(-1), num(2)})}, nums(1, 2, {1, 2}), "lifted over arrays"},
      {"SIGN", {N(-3)}, num(-1)},
      {"SIGN", {N(0)}, num(0)},
      {"SIGN", {N(1e-300)}, num(1)},
  });
}

// A zero divisor gives Div0, while an argument outside the domain or a result too large for a
// double gives Num. ATAN2 takes x before y, the reverse of the C function, so (-1, 0) gives pi.
// ACOT(-1) is 3*pi/4, not -pi/4, as its results lie between 0 and pi.
TEST(MathElementary, DomainsAndReciprocals) {
  expect_exact({
      {"SIN", {N(134217728)}, err(CE::Num)},
      {"COS", {N(-134217728)}, err(CE::Num)},
      {"SINH", {N(1000)}, err(CE::Num)},
      {"COT", {N(0)}, err(CE::Div0)},
      {"CSC", {N(0)}, err(CE::Div0)},
      {"CSCH", {N(0)}, err(CE::Div0)},
      {"COTH", {N(0)}, err(CE::Div0)},
      {"SEC", {N(0)}, num(1)},
      {"SECH", {N(0)}, num(1)},
      {"ASIN", {N(1.0000001)}, err(CE::Num)},
      {"ACOS", {N(-2)}, err(CE::Num)},
      {"ACOT", {N(0)}, num(kPi / 2)},
      {"ACOT", {N(-1)}, num(2.356194490192345)},
      {"ATAN2", {N(1), N(1)}, num(kPi / 4)},
      {"ATAN2", {N(-1), N(0)}, num(kPi)},
      {"ATAN2", {N(0), N(0)}, err(CE::Div0)},
      {"ASINH", {N(-0.5)}, num(-0.48121182505960347)},
      {"ASINH", {N(0)}, num(0)},
      {"ACOSH", {N(1)}, num(0)},
      {"ACOSH", {N(0.5)}, err(CE::Num)},
      {"ATANH", {N(0.5)}, num(0.5493061443340548)},
      {"ATANH", {N(1)}, err(CE::Num)},
      {"ACOTH", {N(1)}, err(CE::Num)},
      {"ACOTH", {N(2)}, num(0.5493061443340549)},
      {"SQRT", {N(-1)}, err(CE::Num)},
      {"SQRTPI", {N(1)}, num(1.7724538509055159)},
      {"EXP", {N(710)}, err(CE::Num)},
      {"EXP", {N(1000)}, err(CE::Num)},
      {"LN", {N(0)}, err(CE::Num)},
      {"LOG10", {N(-1)}, err(CE::Num)},
  });
  RandCtx ctx;
  // The last accepted values: one more, 134217728 or 710, is refused in the table above.
  EXPECT_TRUE(call_ctx(ctx, "SIN", {N(134217727)}).is_number());
  EXPECT_TRUE(call_ctx(ctx, "EXP", {N(709)}).is_number());
  // kPi / 2 is a double slightly off the true pole, so the tangent is huge but finite.
  expect_approx({{"TAN", {N(kPi / 2)}, 1.633123935319537e16, 1e-12}});
}

// Exact comparison fixes the rounding too: LOG(125, 5) keeps the last-digit error of dividing two
// logarithms, while LOG(1000, 10) must be exactly 3. Base 1 has logarithm 0 and so gives Div0. A
// cube root of -8 through POWER is Num, because 1.0 / 3 is not a whole exponent.
TEST(MathElementary, PowersAndLogarithms) {
  expect_exact({
      {"LOG", {N(100)}, num(2)},
      {"LOG", {N(8), N(2)}, num(3)},
      {"LOG", {N(1000), N(10)}, num(3)},
      {"LOG", {N(125), N(5)}, num(3.0000000000000004)},
      {"LOG", {N(10), N(1)}, err(CE::Div0)},
      {"LOG", {N(10), N(-2)}, err(CE::Num)},
      {"LOG", {N(0)}, err(CE::Num)},
      {"POWER", {N(0), N(0)}, err(CE::Num)},
      {"POWER", {N(0), N(-1)}, err(CE::Div0)},
      {"POWER", {N(0), N(2)}, num(0)},
      {"POWER", {N(-8), N(1.0 / 3)}, err(CE::Num)},
      {"POWER", {N(-2), N(3)}, num(-8)},
      {"POWER", {N(2), N(1024)}, err(CE::Num)},
      {"DEGREES", {N(kPi)}, num(180)},
      {"RADIANS", {N(180)}, num(3.141592653589793)},
      {"PI", {}, num(3.141592653589793)},
  });
}

TEST(MathElementary, RandomFunctionsDrawFromTheContext) {
  // A draw of 0.5 over the ten integers 1 to 10 gives 1 + floor(0.5 * 10) = 6.
  expect_exact({{"RAND", {}, num(0.5)}, {"RANDBETWEEN", {N(1), N(10)}, num(6)}}, 0.5);
  expect_exact({{"RANDBETWEEN", {N(1), N(10)}, num(1)}}, 0.0);
  // Fractional bounds are rounded inwards, so 1.5 to 3.5 leaves 2 and 3; the high draw here gives
  // 3 and the zero draw below gives 2.
  expect_exact({{"RANDBETWEEN", {N(1), N(10)}, num(10)}, {"RANDBETWEEN", {N(1.5), N(3.5)}, num(3)}}, 0.999999);
  expect_exact({{"RANDBETWEEN", {N(1.5), N(3.5)}, num(2)}}, 0.0);
  expect_exact({{"RANDBETWEEN", {N(1), N(10)}, num(10)}}, 7.0);  // clamped to 1
  // Between 1.2 and 1.8 there is no integer, which fails just like bounds given in reverse.
  expect_exact({
      {"RANDBETWEEN", {N(1.2), N(1.8)}, err(CE::Num)},
      {"RANDBETWEEN", {N(3), N(1)}, err(CE::Num)},
  });
  EXPECT_TRUE(lookup("RAND")->is_volatile);
  EXPECT_TRUE(lookup("RANDBETWEEN")->is_volatile);
  EXPECT_FALSE(lookup("PI")->is_volatile);
}

// Coefficient i, counted from 0, multiplies x to the power n + i * m, so x = 2, n = 0, m = 1 with
// three ones gives 1 + 2 + 4 = 7. Zero to the power 0 or -1 fails as in POWER. An array for x is
// lifted, giving one sum per element: 1 + 1 = 2 and 1 + 2 = 3.
TEST(MathElementary, SeriesSum) {
  expect_exact({
      {"SERIESSUM", {N(2), N(0), N(1), A(1, 3, {num(1), num(1), num(1)})}, num(7)},
      {"SERIESSUM", {N(0), N(1), N(1), A(1, 2, {num(1), num(2)})}, num(0)},
      {"SERIESSUM", {N(0), N(0), N(1), A(1, 1, {num(1)})}, err(CE::Num)},
      {"SERIESSUM", {N(0), N(-1), N(1), A(1, 1, {num(1)})}, err(CE::Div0)},
      {"SERIESSUM", {N(-2), N(0.5), N(1), A(1, 1, {num(1)})}, err(CE::Num)},
      {"SERIESSUM", {N(2), N(0), N(1), A(1, 2, {num(1), txt("a")})}, err(CE::Value)},
      {"SERIESSUM", {N(2), N(0), N(1), A(1, 2, {num(1), err(CE::NA)})}, err(CE::NA)},
      {"SERIESSUM", {A(1, 2, {num(1), num(2)}), N(0), N(1), A(1, 2, {num(1), num(1)})}, nums(1, 2, {2, 3})},
  });
}

}  // namespace
}  // namespace cellwright_functions::testing
