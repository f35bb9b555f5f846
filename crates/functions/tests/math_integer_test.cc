/*
 * Checks worksheet functions for remainders, factorials, counting, divisors, Roman numerals and
 * number bases. The rows go to expect_exact, which finds the function by name, calls it and
 * compares the result bit for bit. How an argument is built matters as much as its value: T is
 * text typed in the formula, ref a cell, A an array constant and RA a range, and the functions
 * read them by different rules.
 */
#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace math_integer_test {

using CE = CellError;

// MOD takes the sign of the divisor, as x - y*floor(x/y) does: -10 and 3 give -10 + 12 = 2.
// QUOTIENT cuts toward zero, so the same pair gives -3 and not the floor -4.
TEST(MathInteger, ModAndQuotient) {
  // Two rows pin rounding traps. In doubles 0.3 less twice 0.1 leaves 0.09999999999999998, yet 0.1
  // itself is wanted; -1e-20 plus 1 rounds to 1, the divisor itself, so 0 is wanted.
  expect_exact({
      {"MOD", {N(10), N(3)}, num(1)},
      {"MOD", {N(-10), N(3)}, num(2)},
      {"MOD", {N(10), N(-3)}, num(-2)},
      {"MOD", {N(-10), N(-3)}, num(-1)},
      {"MOD", {N(5.5), N(2)}, num(1.5)},
      {"MOD", {N(0.3), N(0.1)}, num(0.1)},
      {"MOD", {N(-1e-20), N(1)}, num(0)},
      {"MOD", {N(10), N(0)}, err(CE::Div0)},
      {"MOD", {T("a"), N(0)}, err(CE::Value), "arguments read before the check"},
      {"QUOTIENT", {N(10), N(3)}, num(3)},
      {"QUOTIENT", {N(-10), N(3)}, num(-3)},
      {"QUOTIENT", {N(1), N(0)}, err(CE::Div0)},
  });
}

// Fractions are cut first, so 5.9 gives 5! = 120. FACTDOUBLE steps down by two, 7*5*3*1 = 105, and
// takes -1 as an empty product of 1 while -2 is refused. 171! and 301!! both pass the double
// range.
TEST(MathInteger, Factorials) {
  expect_exact({
      {"FACT", {N(5.9)}, num(120)},
      {"FACT", {N(0)}, num(1)},
      {"FACT", {N(171)}, err(CE::Num)},
      {"FACT", {N(-1)}, err(CE::Num)},
      {"FACTDOUBLE", {N(6)}, num(48)},
      {"FACTDOUBLE", {N(7)}, num(105)},
      {"FACTDOUBLE", {N(-1)}, num(1)},
      {"FACTDOUBLE", {N(0)}, num(1)},
      {"FACTDOUBLE", {N(-2)}, err(CE::Num)},
      {"FACTDOUBLE", {N(301)}, err(CE::Num)},
  });
  // 170! is the largest factorial a double can hold. A relative 1e-15 leaves room for about five
  // steps of the last bit, enough for a running product but not for a coarse approximation.
  expect_approx({{"FACT", {N(170)}, 7.257415615307994e306, 1e-15}});
}

TEST(MathInteger, Counting) {
  // COMBIN(60, 30) lies above 2^53, where doubles are 16 apart, but it is a multiple of 16, so the
  // exact answer is still required. COMBINA(4, 3) is C(6, 3) = 20, and MULTINOMIAL is
  // 9!/(2!*3!*4!) = 1260.
  expect_exact({
      {"COMBIN", {N(5), N(2)}, num(10)},
      {"COMBIN", {N(10.9), N(2.9)}, num(45)},
      {"COMBIN", {N(0), N(0)}, num(1)},
      {"COMBIN", {N(5), N(6)}, err(CE::Num)},
      {"COMBIN", {N(-1), N(0)}, err(CE::Num)},
      {"COMBIN", {N(60), N(30)}, num(118264581564861424.0)},
      {"COMBIN", {N(1e300), N(5e299)}, err(CE::Num), "overflow, through the log-gamma path"},
      {"COMBINA", {N(4), N(3)}, num(20)},
      {"COMBINA", {N(0), N(0)}, num(1)},
      {"COMBINA", {N(5), N(0)}, num(1)},
      {"COMBINA", {N(0), N(1)}, err(CE::Num)},
      {"PERMUT", {N(5), N(2)}, num(20)},
      {"PERMUT", {N(5), N(0)}, num(1)},
      {"PERMUT", {N(3), N(4)}, err(CE::Num)},
      {"PERMUT", {N(1e15), N(1e15)}, err(CE::Num), "overflow ends the product"},
      {"PERMUTATIONA", {N(3), N(2)}, num(9)},
      {"PERMUTATIONA", {N(0), N(0)}, num(1)},
      {"PERMUTATIONA", {N(-1), N(2)}, err(CE::Num)},
      {"MULTINOMIAL", {N(2), N(3), N(4)}, num(1260)},
      {"MULTINOMIAL", {N(1), N(-1)}, err(CE::Num)},
  });
}

// Text in an array or a single cell must read as a number or the call is #VALUE!, while a range
// skips its texts and logicals. The sign is tested before the fraction is cut, so -0.5 is refused
// instead of becoming 0.
TEST(MathInteger, GcdAndLcm) {
  // In the last LCM row 2^26 * 3^17 is about 8.67e15 and still below 2^53; only the factor 5
  // pushes the result over, so the limit has to hold for the running result too.
  expect_exact({
      {"GCD", {N(24), N(36)}, num(12)},
      {"GCD", {N(0), N(5)}, num(5)},
      {"GCD", {N(0)}, num(0)},
      {"GCD", {N(4.9), N(6)}, num(2)},
      {"GCD", {N(-1), N(4)}, err(CE::Num)},
      {"GCD", {N(9007199254740992.0), N(4)}, err(CE::Num)},
      {"GCD", {A(1, 3, {num(12), txt("x"), num(18)})}, err(CE::Value), "array text that is no number"},
      {"GCD", {A(1, 3, {num(12), txt("18"), num(30)})}, num(6), "array text that reads as a number"},
      {"LCM", {A(1, 3, {num(4), txt("8"), num(12)})}, num(24), "array text that reads as a number"},
      {"LCM", {N(4), ref(txt("8"))}, num(8), "a text cell that reads as a number"},
      {"GCD", {ref(txt("8")), N(2)}, num(2), "a text cell that reads as a number"},
      {"GCD", {ref(txt("x")), N(2)}, err(CE::Value), "a text cell that reads as no number"},
      {"LCM", {ref(txt("-8")), N(2)}, err(CE::Num), "a text cell below 0"},
      {"LCM", {N(-0.5), N(2)}, err(CE::Num), "below 0 before truncating"},
      {"GCD", {ref(Value::boolean(true)), N(4)}, err(CE::Value), "a logical cell"},
      {"GCD", {RA(3, 1, {num(12), txt("x"), num(18)})}, num(6), "a range passes over its texts"},
      {"LCM", {RA(2, 1, {num(4), Value::boolean(true)}), N(6)}, num(12), "a range passes over its logicals"},
      {"LCM", {N(4), RA(2, 1, {num(0), num(3)})}, num(0), "a 0 in a range"},
      {"LCM", {N(4), N(6)}, num(12)},
      {"LCM", {N(1), N(2), N(3), N(4), N(5), N(6), N(7), N(8), N(9), N(10)}, num(2520)},
      {"LCM", {N(4), N(0)}, num(0)},
      {"LCM", {N(67108864), N(129140163), N(5)}, err(CE::Num)},
  });
}

// The second ROMAN argument picks ever shorter forms: 499 is CD+XC+IX at form 0, LD+VL+IV =
// 450+45+4 at form 1 and ID = 500-1 at form 4. TRUE means form 0 and FALSE form 4, so a logical
// must not be read as the number 1 or 0.
TEST(MathInteger, RomanNumerals) {
  expect_exact({
      {"ROMAN", {N(499)}, txt("CDXCIX")},
      {"ROMAN", {N(499), N(1)}, txt("LDVLIV")},
      {"ROMAN", {N(499), N(2)}, txt("XDIX")},
      {"ROMAN", {N(499), N(3)}, txt("VDIV")},
      {"ROMAN", {N(499), N(4)}, txt("ID")},
      {"ROMAN", {N(1999), N(4)}, txt("MIM")},
      {"ROMAN", {N(45), N(1)}, txt("VL")},
      {"ROMAN", {N(990), N(1)}, txt("LMXL")},
      {"ROMAN", {N(3999)}, txt("MMMCMXCIX")},
      {"ROMAN", {N(0)}, txt("")},
      {"ROMAN", {N(3.9)}, txt("III")},
      {"ROMAN", {N(4000)}, err(CE::Value)},
      {"ROMAN", {N(-1)}, err(CE::Value)},
      {"ROMAN", {N(499), B(true)}, txt("CDXCIX")},
      {"ROMAN", {N(499), B(false)}, txt("ID")},
      {"ROMAN", {N(5), N(5)}, err(CE::Value)},
      {"ARABIC", {T("MCMXCIX")}, num(1999)},
      {"ARABIC", {T("mxc")}, num(1090)},
      {"ARABIC", {T(" XII ")}, num(12)},
      {"ARABIC", {T("-IV")}, num(-4)},
      {"ARABIC", {T("")}, num(0)},
      {"ARABIC", {T("IIII")}, num(4)},
      {"ARABIC", {T("IM")}, num(999)},
      {"ARABIC", {T("ABC")}, err(CE::Value)},
      {"ARABIC", {T("--I")}, err(CE::Value)},
      {"ARABIC", {typed(txt(std::string(256, 'I').c_str()))}, err(CE::Value)},
  });
}

// Hex 20000000000000 is 2*16^13 = 2^53 and is refused, while one less is accepted. DECIMAL trims
// blanks and ignores case, and a digit outside the base is #NUM!, not #VALUE!.
TEST(MathInteger, NumberBases) {
  expect_exact({
      {"BASE", {N(255), N(16)}, txt("FF")},
      {"BASE", {N(7), N(2), N(8)}, txt("00000111")},
      {"BASE", {N(0), N(2)}, txt("0")},
      {"BASE", {N(-1), N(2)}, err(CE::Num)},
      {"BASE", {N(10), N(37)}, err(CE::Num)},
      {"BASE", {N(10), N(2), N(256)}, err(CE::Num)},
      {"BASE", {N(5.9), N(2)}, txt("101")},
      {"BASE", {N(1295), N(36)}, txt("ZZ")},
      {"DECIMAL", {T("FF"), N(16)}, num(255)},
      {"DECIMAL", {T("ff"), N(16)}, num(255)},
      {"DECIMAL", {T(" 11 "), N(2)}, num(3)},
      {"DECIMAL", {T(""), N(2)}, num(0)},
      {"DECIMAL", {T("zz"), N(36)}, num(1295)},
      {"DECIMAL", {T("12"), N(2)}, err(CE::Num)},
      {"DECIMAL", {T("-1"), N(10)}, err(CE::Num)},
      {"DECIMAL", {T("1"), N(37)}, err(CE::Num)},
      {"DECIMAL", {T("20000000000000"), N(16)}, err(CE::Num), "2^53"},
      {"DECIMAL", {T("1FFFFFFFFFFFFF"), N(16)}, num(9007199254740991.0)},
  });
}

}  // namespace
}  // namespace cellwright_functions::testing
