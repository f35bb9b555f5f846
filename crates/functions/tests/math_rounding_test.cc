/*
 * Checks rounding to digits, rounding to multiples and the parity functions, mostly as registry
 * calls compared bit for bit, and at the end by calling two math routines directly. The recurring
 * theme is binary noise: a value that only just misses a decimal boundary must round as its
 * decimal digits read. Other rows fix how signs steer the direction and how an omitted argument
 * differs from an empty cell.
 */
#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace math_rounding_test {

using CE = CellError;

// Halves go away from zero, judged on the decimal reading. 2.675 is stored slightly below the half
// but gives 2.68, and 0.49999999999999994 gives 1 because it reads as 0.5 at 15 significant
// digits.
TEST(MathRounding, RoundHalvesOnDecimalDigits) {
  expect_exact({
      {"ROUND", {N(2.675), N(2)}, num(2.68)},
      {"ROUND", {N(1.005), N(2)}, num(1.01)},
      {"ROUND", {N(-2.5), N(0)}, num(-3)},
      {"ROUND", {N(0.5), N(0)}, num(1)},
      {"ROUND", {N(0.4), N(0)}, num(0)},
      {"ROUND", {N(1234.5678), N(-2)}, num(1200)},
      {"ROUND", {N(5), N(-1)}, num(10)},
      {"ROUND", {N(9.96), N(1)}, num(10)},
      {"ROUND", {N(0.49999999999999994), N(0)}, num(1)},
      {"ROUND", {N(0.1 + 0.2), N(20)}, num(0.3)},
      {"ROUND", {N(123), N(-3)}, num(0)},
      {"ROUND", {N(567), N(-3)}, num(1000)},
      {"ROUND", {N(2.5), RefEmpty()}, num(3), "empty cell is 0 digits"},
      {"ROUND", {N(1.5), N(0.9)}, num(2), "digits truncated"},
      {"ROUND", {N(123), N(-1000)}, num(0), "digits clamped"},
      {"ROUND", {T("x"), N(1)}, err(CE::Value)},
      {"ROUND", {N(1), E(CE::NA)}, err(CE::NA)},
      {"ROUND", {E(CE::Div0), E(CE::NA)}, err(CE::Div0), "first failure wins"},
  });
}

// ROUNDUP moves away from zero and ROUNDDOWN toward it. Uncleaned, 0.1 + 0.2 scales to
// 3.0000000000000004 and would go up to 0.4. Very large values must skip that cleaning: at 15
// digits 123456789012345678 would turn into 123456789012346000.
TEST(MathRounding, DirectedRounding) {
  expect_exact({
      {"ROUNDUP", {N(3.2), N(0)}, num(4)},
      {"ROUNDUP", {N(-3.2), N(0)}, num(-4)},
      {"ROUNDDOWN", {N(-3.7), N(0)}, num(-3)},
      {"ROUNDUP", {N(0.1 + 0.2), N(1)}, num(0.3), "cleaned before the ceiling"},
      {"ROUNDUP", {N(1234), N(-2)}, num(1300)},
      {"ROUNDDOWN", {N(1e20), N(-2)}, num(1e20), "scaled value reaches 1e17"},
      {"ROUNDUP", {N(123456789012345678.0), N(0)}, num(123456789012345678.0)},
      {"TRUNC", {N(8.9)}, num(8)},
      {"TRUNC", {N(-8.9)}, num(-8)},
      {"TRUNC", {N(3.14159), N(2)}, num(3.14)},
      {"ROUNDUP", {N(5), N(-3)}, num(1000)},
      {"ROUNDUP", {N(5), N(-309)}, err(CE::Num)},
      {"ROUNDDOWN", {N(5), N(-309)}, num(0)},
      {"ROUNDUP", {N(5), N(400)}, num(5)},
      {"ROUNDDOWN", {N(-0.001), N(2)}, num(0), "no negative zero"},
  });
}

// With a negative number, the sign of the multiple steers CEILING: -2.5 goes up to -2 with
// multiple 2 but away from zero to -4 with -2. CEILING.MATH ignores that sign and uses its third
// argument instead.
TEST(MathRounding, MultiplesCeilingAndFloor) {
  // 0.07/0.01 and 2.1/0.3 both come out as 7.000000000000001 in doubles, so a bare ceiling would
  // give 8 multiples, 0.08 and 2.4.
  expect_exact({
      {"MROUND", {N(10), N(3)}, num(9)},
      {"MROUND", {N(-10), N(-3)}, num(-9)},
      {"MROUND", {N(10), N(-3)}, err(CE::Num)},
      {"MROUND", {N(7.5), N(5)}, num(10)},
      {"MROUND", {N(0), N(-3)}, num(0)},
      {"MROUND", {N(5), N(0)}, num(0)},
      {"MROUND", {Omitted(), N(3)}, err(CE::NA), "a number left out"},
      {"MROUND", {N(5), Omitted()}, err(CE::NA), "a multiple left out"},
      {"MROUND", {RefEmpty(), N(3)}, num(0), "an empty cell reads as 0"},
      {"CEILING", {N(2.5), N(1)}, num(3)},
      {"CEILING", {N(-2.5), N(2)}, num(-2)},
      {"CEILING", {N(-2.5), N(-2)}, num(-4)},
      {"CEILING", {N(2.5), N(-2)}, err(CE::Num)},
      {"CEILING", {N(0.07), N(0.01)}, num(0.07)},
      {"CEILING", {N(2.1), N(0.3)}, num(2.1)},
      {"CEILING", {N(5), N(0)}, num(0)},
      {"FLOOR", {N(2.5), N(1)}, num(2)},
      {"FLOOR", {N(-2.5), N(2)}, num(-4)},
      {"FLOOR", {N(-2.5), N(-2)}, num(-2)},
      {"FLOOR", {N(5), N(0)}, err(CE::Div0)},
      {"FLOOR", {N(0), N(0)}, num(0)},
      {"FLOOR", {N(2.5), N(-2)}, err(CE::Num)},
      {"CEILING.MATH", {N(-5.5), N(2)}, num(-4)},
      {"CEILING.MATH", {N(-5.5), N(2), N(1)}, num(-6)},
      {"FLOOR.MATH", {N(-5.5), N(2)}, num(-6)},
      {"FLOOR.MATH", {N(-5.5), N(2), N(1)}, num(-4)},
      {"CEILING.MATH", {N(5.5), N(-2)}, num(6)},
      {"CEILING.MATH", {N(2.5), N(0)}, num(0)},
      {"CEILING.MATH", {N(2.5)}, num(3)},
      {"CEILING.MATH", {N(2.5), RefEmpty()}, num(0), "a referenced empty cell is given"},
      {"CEILING.MATH", {N(2.5), Omitted()}, num(3), "an omitted argument takes the default"},
      {"CEILING.PRECISE", {N(-4.3)}, num(-4)},
      {"FLOOR.PRECISE", {N(-4.3)}, num(-5)},
      {"ISO.CEILING", {N(4.3), N(-2)}, num(6)},
      {"FLOOR.PRECISE", {N(4.3), Omitted()}, num(4)},
  });
}

// EVEN and ODD move away from zero, so -1 gives -2 and -2 gives -3, while INT goes down.
// 2.0000000000000004 must count as 2, or EVEN would jump to 4.
TEST(MathRounding, IntEvenOdd) {
  expect_exact({
      {"INT", {N(-2.5)}, num(-3)},
      {"INT", {N(2.999)}, num(2)},
      {"EVEN", {N(1.5)}, num(2)},
      {"EVEN", {N(3)}, num(4)},
      {"EVEN", {N(-1)}, num(-2)},
      {"EVEN", {N(2)}, num(2)},
      {"EVEN", {N(2.0000000000000004)}, num(2)},
      {"EVEN", {N(0)}, num(0)},
      {"ODD", {N(1.5)}, num(3)},
      {"ODD", {N(2)}, num(3)},
      {"ODD", {N(0)}, num(1)},
      {"ODD", {N(-2)}, num(-3)},
  });
}

// The arguments are digits, away-from-zero flag, number: 1.001 at 2 digits scales to 100.1, goes
// up to 101 and returns 1.01. With -309 digits the routine itself returns a non-finite value,
// which the ROUNDUP call reports as #NUM!.
TEST(MathRounding, RoundDirRoutineDirectly) {
  EXPECT_EQ(math::round_dir(2, true, 1.001), 1.01);
  EXPECT_EQ(math::round_dir(2, false, -1.019), -1.01);
  EXPECT_EQ(math::round_dir(-1, true, 11), 20);
  EXPECT_FALSE(std::isfinite(math::round_dir(-309, true, 5)));
  // -7/3 is about -2.33, so -6 is the multiple above -7 and -9 would be the one below.
  auto r = math::ceil_floor_math(false, false, -7, 3);  // toward zero for negatives
  ASSERT_FALSE(util::failed(r));
  EXPECT_EQ(std::get<0>(r), -6);
}

}  // namespace
}  // namespace cellwright_functions::testing
