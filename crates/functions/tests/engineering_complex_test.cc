/*
 * Checks complex numbers held as text: reading them, printing them, and the functions that
 * calculate with them. The first tests call parse_real, cx_of and fmt_complex directly, since the
 * worksheet functions take and return this text form and depend on it. The later tests go through
 * the functions by name, first against literal answers and then against the standard library's
 * complex functions within a tolerance. Apart from the values themselves, the cases fix which
 * error is reported and which of the letters i and j a result carries.
 */
#include <cmath>
#include <complex>

#include "cellwright_functions/engineering.h"
#include "math_test_util.h"

namespace cellwright_functions::testing {
namespace engineering_complex_test {

using CE = CellError;
namespace eng = engineering;

// The whole text has to be a number: spaces, a comma, hexadecimal, names such as inf and a
// dangling exponent give no value. Digits on one side of the point are enough, so "5." and "+.5"
// pass. The two ends of the range differ: 1e-400 quietly becomes 0, but 1e400 is refused instead
// of turning into infinity.
TEST(EngineeringComplex, ParseRealIsStrict) {
  struct C {
    const char* text;
    // An empty optional means the text is refused, which keeps a refusal apart from a parsed 0.
    std::optional<double> want;
  };
  for (const auto& c : std::vector<C>{{"1", 1.0},
                                      {"-2.5", -2.5},
                                      {"+.5", 0.5},
                                      {"5.", 5.0},
                                      {"1e5", 1e5},
                                      {"1E-3", 1e-3},
                                      {"-1e+2", -100.0},
                                      {"1e-400", 0.0},
                                      {"0.000001e-320", 0.0},
                                      {"", std::nullopt},
                                      {"+", std::nullopt},
                                      {".", std::nullopt},
                                      {"e5", std::nullopt},
                                      {"1e", std::nullopt},
                                      {"1e+", std::nullopt},
                                      {"1.2.3", std::nullopt},
                                      {"1 ", std::nullopt},
                                      {" 1", std::nullopt},
                                      {"1e400", std::nullopt},
                                      {"inf", std::nullopt},
                                      {"nan", std::nullopt},
                                      {"0x10", std::nullopt},
                                      {"1,5", std::nullopt},
                                      {"--1", std::nullopt},
                                      {"1e5.5", std::nullopt}}) {
    EXPECT_EQ(eng::parse_real(c.text), c.want) << '"' << c.text << '"';
  }
}

// cx_of takes a Value of any kind and returns either the parsed number with its suffix or an
// error. Both outcomes are covered, the successes first.
TEST(EngineeringComplex, ParsingText) {
  struct C {
    Value v;
    double re, im;
    eng::Suffix suffix;
  };
  using S = eng::Suffix;
  // A sign can start the imaginary part or belong to an exponent. In "1e+5i" the plus follows an
  // e, so the text is one imaginary part of 100000; in "1e-2-1e-2j" the split falls on the second
  // minus. A letter with no digits counts as 1 or -1. Empty text, a blank and plain numbers give
  // no suffix, and an array is read through its first element, here 4.
  for (const auto& c : std::vector<C>{{txt("3+4i"), 3, 4, S::I},
                                      {txt("-2.5j"), 0, -2.5, S::J},
                                      {txt("i"), 0, 1, S::I},
                                      {txt("-j"), 0, -1, S::J},
                                      {txt("+i"), 0, 1, S::I},
                                      {txt("5i"), 0, 5, S::I},
                                      {txt("3-i"), 3, -1, S::I},
                                      {txt("1e+5i"), 0, 1e5, S::I},
                                      {txt("2e-3+1i"), 0.002, 1, S::I},
                                      {txt("1e-2-1e-2j"), 0.01, -0.01, S::J},
                                      {txt("-1-1i"), -1, -1, S::I},
                                      {txt("1e5"), 1e5, 0, S::None},
                                      {txt(""), 0, 0, S::None},
                                      {Value(), 0, 0, S::None},
                                      {num(-7), -7, 0, S::None},
                                      {nums(1, 2, {4, 5}), 4, 0, S::None}}) {
    auto r = eng::cx_of(c.v);
    // The result holds the parsed number at index 0 and the error at index 1, so success has to be
    // established before index 0 is read.
    ASSERT_FALSE(util::failed(r)) << show(c.v);
    const auto& p = std::get<0>(r);
    // Compared without tolerance: the parsed parts must be the same doubles as the literals, for
    // example 2e-3 and 0.002.
    EXPECT_EQ(p.z.re, c.re) << show(c.v);
    EXPECT_EQ(p.z.im, c.im) << show(c.v);
    EXPECT_EQ(p.suffix, c.suffix) << show(c.v);
  }
  // Malformed text is a Num error, which includes inner spaces and capital letters. A logical is
  // the wrong kind of value and gives Value, and an error value passes through as itself.
  for (const auto& [v, e] : std::vector<std::pair<Value, CE>>{{txt("3 + 4i"), CE::Num},
                                                              {txt("3+4I"), CE::Num},
                                                              {txt("3+4k"), CE::Num},
                                                              {txt("4i3"), CE::Num},
                                                              {txt("3++4i"), CE::Num},
                                                              {txt("ii"), CE::Num},
                                                              {txt("1e5+"), CE::Num},
                                                              {Value::boolean(true), CE::Value},
                                                              {err(CE::Div0), CE::Div0}}) {
    auto r = eng::cx_of(v);
    ASSERT_TRUE(util::failed(r)) << show(v);
    EXPECT_EQ(std::get<1>(r), e) << show(v);
  }
}

TEST(EngineeringComplex, TextForm) {
  struct C {
    double re, im;
    eng::Suffix letter;
    const char* want;
  };
  using S = eng::Suffix;
  // Parts are printed to 15 significant digits, and the shortening of the imaginary part has to
  // follow the printed digits. 1 - 1e-16 is not 1 as a double but prints as 1, so the result is
  // "i" and not "1i". A zero part is left out, with its letter if it is the imaginary one; when
  // both are zero the text is "0". With no letter given, i is used.
  for (const auto& c : std::vector<C>{{3, 4, S::I, "3+4i"},
                                      {3, -4, S::J, "3-4j"},
                                      {0, 1, S::I, "i"},
                                      {0, -1, S::None, "-i"},
                                      {3, 1, S::I, "3+i"},
                                      {3, -1, S::J, "3-j"},
                                      {3, 0, S::J, "3"},
                                      {0, 0, S::I, "0"},
                                      {0, 2.5, S::I, "2.5i"},
                                      {0.1 + 0.2, 1e20, S::I, "0.3+1E+20i"},
                                      {-1.5e-12, -0.30000000000000004, S::I, "-1.5E-12-0.3i"},
                                      {1 + 1e-16, 1 - 1e-16, S::I, "1+i"}}) {
    auto r = eng::fmt_complex(c.letter, c.re, c.im);
    ASSERT_FALSE(util::failed(r));
    EXPECT_EQ(std::get<0>(r), txt(c.want)) << c.re << " " << c.im;
  }
  // Infinity and NaN have no text form, so a failure in either part fails the whole result.
  // Functions that overflow rely on this kind of refusal to report an error and not a broken text.
  EXPECT_TRUE(util::failed(eng::fmt_complex(S::I, INFINITY, 0)));
  EXPECT_TRUE(util::failed(eng::fmt_complex(S::I, 0, NAN)));
}

// Cases are grouped by function, and where two arguments are bad the expected error shows the
// reading order. IMPOWER of "x" and "y" gives Num, from the complex argument read first; with a
// good base the bad exponent gives Value.
TEST(EngineeringComplex, Functions) {
  // Two different letters cannot meet in one call, even inside a range, but a real number has no
  // letter and mixes with either. A blank cell in a range is skipped, while an omitted argument
  // counts as 0 and turns a product into 0. Zero is treated per function: IMARGUMENT gives Div0,
  // the logarithms and IMDIV give Num. IMSQRT of -4 goes through the angle pi, whose half has a
  // cosine of about 6.1e-17 in doubles; times 2, that is the small real part expected here.
  expect_exact({
      {"COMPLEX", {N(3), N(4)}, txt("3+4i")},
      {"COMPLEX", {N(3), N(-4), T("j")}, txt("3-4j")},
      {"COMPLEX", {N(0), N(1)}, txt("i")},
      {"COMPLEX", {N(0), N(-1)}, txt("-i")},
      {"COMPLEX", {N(3), N(1)}, txt("3+i")},
      {"COMPLEX", {N(3), N(0)}, txt("3")},
      {"COMPLEX", {N(0), N(0)}, txt("0")},
      {"COMPLEX", {N(0), N(2.5)}, txt("2.5i")},
      {"COMPLEX", {N(1), N(1), T("I")}, err(CE::Value)},
      {"COMPLEX", {N(1), N(1), T("")}, txt("1+i")},
      {"COMPLEX", {N(1), N(1), Omitted()}, txt("1+i")},
      {"COMPLEX", {N(1), N(1), RefEmpty()}, txt("1+i"), "a blank cell is the empty suffix"},
      {"COMPLEX", {T("x"), E(CE::NA)}, err(CE::Value), "read left to right"},
      {"IMREAL", {T("3+4i")}, num(3)},
      {"IMAGINARY", {T("3+4i")}, num(4)},
      {"IMAGINARY", {T("i")}, num(1)},
      {"IMAGINARY", {T("-j")}, num(-1)},
      {"IMAGINARY", {T("+i")}, num(1)},
      {"IMAGINARY", {T("5i")}, num(5)},
      {"IMAGINARY", {T("-4i")}, num(-4)},
      {"IMREAL", {T("1e5")}, num(100000)},
      {"IMAGINARY", {T("1e+5i")}, num(100000)},
      {"IMREAL", {T("2e-3+1i")}, num(0.002)},
      {"IMREAL", {T("3 + 4i")}, err(CE::Num)},
      {"IMREAL", {T("3+4I")}, err(CE::Num)},
      {"IMREAL", {B(true)}, err(CE::Value)},
      {"IMREAL", {RefEmpty()}, num(0)},
      {"IMREAL", {A(1, 2, {txt("1+2i"), txt("3")})}, nums(1, 2, {1, 3}), "lifted"},
      {"IMABS", {T("3+4i")}, num(5)},
      {"IMARGUMENT", {T("0")}, err(CE::Div0)},
      {"IMARGUMENT", {T("-1")}, num(3.141592653589793)},
      {"IMARGUMENT", {T("i")}, num(1.5707963267948966)},
      {"IMLN", {T("0")}, err(CE::Num)},
      {"IMLOG10", {T("0")}, err(CE::Num)},
      {"IMLOG2", {T("0")}, err(CE::Num)},
      {"IMLN", {T("1")}, txt("0")},
      {"IMLOG10", {T("100")}, txt("2")},
      {"IMLOG2", {T("8")}, txt("3")},
      {"IMLN", {T("-1")}, txt("3.14159265358979i")},
      {"IMEXP", {T("0")}, txt("1")},
      {"IMEXP", {T("1")}, txt("2.71828182845905")},
      {"IMCONJUGATE", {T("3+4j")}, txt("3-4j")},
      {"IMCONJUGATE", {T("5")}, txt("5")},
      {"IMCONJUGATE", {T("i")}, txt("-i")},
      {"IMSUM", {T("1+2i"), T("3-2i")}, txt("4")},
      {"IMSUM", {T("0.1"), T("0.2")}, txt("0.3")},
      {"IMSUM", {T("1+i"), T("1+j")}, err(CE::Value)},
      {"IMSUM", {T("2"), T("1+j")}, txt("3+j")},
      {"IMSUM", {RA(2, 2, {txt("1+i"), blank(), txt("2j"), txt("3")})}, err(CE::Value), "letters meet in a range"},
      {"IMSUM", {RA(2, 2, {txt("1+i"), blank(), txt("2i"), num(3)})}, txt("4+3i")},
      {"IMSUM", {T("1"), E(CE::Ref), T("x")}, err(CE::Ref)},
      {"IMSUM", {T("x"), E(CE::Ref)}, err(CE::Num), "first failure wins"},
      {"IMPRODUCT", {T("1+i"), T("1-i")}, txt("2")},
      {"IMPRODUCT", {RA(1, 3, {txt("2i"), blank(), txt("3")})}, txt("6i"), "blank cells skipped"},
      {"IMPRODUCT", {T("2i"), Omitted()}, txt("0"), "an empty argument counts as 0"},
      {"IMPRODUCT", {T("j"), T("j")}, txt("-1")},
      {"IMPOWER", {T("i"), N(2)}, txt("-1")},
      {"IMPOWER", {T("2"), N(-1)}, txt("0.5")},
      {"IMPOWER", {T("0"), N(0)}, err(CE::Num)},
      {"IMPOWER", {T("0"), N(-1)}, err(CE::Num)},
      {"IMPOWER", {T("0"), N(2)}, txt("0")},
      {"IMPOWER", {T("4"), N(0.5)}, txt("2")},
      {"IMPOWER", {T("1+i"), N(4)}, txt("-4")},
      {"IMPOWER", {T("2j"), N(3)}, txt("-8j")},
      {"IMPOWER", {T("x"), T("y")}, err(CE::Num)},
      {"IMPOWER", {T("2"), T("y")}, err(CE::Value)},
      {"IMSQRT", {T("4")}, txt("2")},
      {"IMSQRT", {T("-4")}, txt("1.22464679914735E-16+2i"), "the polar form keeps a tiny real part"},
      {"IMSQRT", {T("0")}, txt("0")},
      {"IMDIV", {T("1+i"), T("0")}, err(CE::Num)},
      {"IMDIV", {T("4+2i"), T("2")}, txt("2+i")},
      {"IMDIV", {T("1"), T("i")}, txt("-i")},
      {"IMDIV", {T("1i"), T("1j")}, err(CE::Value)},
      {"IMSUB", {T("3+4j"), T("1+j")}, txt("2+3j")},
      {"IMSUB", {T("3"), T("3")}, txt("0")},
      {"IMCOS", {T("0")}, txt("1")},
      {"IMSIN", {T("0")}, txt("0")},
      {"IMCOSH", {T("0")}, txt("1")},
      {"IMSINH", {T("0")}, txt("0")},
      {"IMTAN", {T("0")}, txt("0")},
      {"IMSEC", {T("0")}, txt("1")},
      {"IMSECH", {T("0")}, txt("1")},
      {"IMCOT", {T("0")}, err(CE::Num)},
      {"IMCSC", {T("0")}, err(CE::Num)},
      {"IMCSCH", {T("0")}, err(CE::Num)},
      {"IMCOS", {T("1+i")}, txt("0.833730025131149-0.988897705762865i")},
      {"IMSIN", {T("1+i")}, txt("1.29845758141598+0.634963914784736i")},
      {"IMCOSH", {T("1+i")}, txt("0.833730025131149+0.988897705762865i")},
      {"IMSINH", {T("1+i")}, txt("0.634963914784736+1.29845758141598i")},
      {"IMEXP", {T("1+i")}, txt("1.46869393991589+2.28735528717884i")},
      {"IMCOS", {T("1000i")}, err(CE::Num), "an overflowing part"},
  });
}

// Functions with a known closed form against it, to 13 significant digits.
TEST(EngineeringComplex, TrigonometryAgainstStd) {
  // The points have two nonzero parts, stay away from 0, where IMCOT, IMCSC, IMCSCH and the
  // logarithms fail, and avoid the negative real axis, where the logarithm and the root jump.
  const std::vector<std::pair<double, double>> zs = {{1, 1}, {-0.5, 2}, {3, -0.25}, {0.1, 0.1}};
  struct F {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing. The lambdas
    // also settle which overload of the standard function is meant.
    std::complex<double> (*f)(std::complex<double>);
  };
  const std::vector<F> fs = {
      {"IMTAN", [](std::complex<double> z) { return std::tan(z); }},
      {"IMCOT", [](std::complex<double> z) { return 1.0 / std::tan(z); }},
      {"IMSEC", [](std::complex<double> z) { return 1.0 / std::cos(z); }},
      {"IMCSC", [](std::complex<double> z) { return 1.0 / std::sin(z); }},
      {"IMSECH", [](std::complex<double> z) { return 1.0 / std::cosh(z); }},
      {"IMCSCH", [](std::complex<double> z) { return 1.0 / std::sinh(z); }},
      {"IMLN", [](std::complex<double> z) { return std::log(z); }},
      {"IMLOG10", [](std::complex<double> z) { return std::log10(z); }},
      {"IMSQRT", [](std::complex<double> z) { return std::sqrt(z); }},
  };
  for (const auto& f : fs) {
    for (auto [a, b] : zs) {
      // Input and output both travel as text. The inputs are short decimals, so they survive 15
      // digits unchanged and the function sees the same a and b as the reference does. The output
      // is rounded to 15 digits, which is why the comparison needs a tolerance.
      auto text = eng::fmt_complex(eng::Suffix::I, a, b);
      Value got = call_named(f.name, {typed(std::get<0>(text))});
      ASSERT_TRUE(got.is_text()) << f.name << ": " << show(got);
      auto p = eng::cx_of(got);
      ASSERT_FALSE(util::failed(p)) << show(got);
      const auto want = f.f({a, b});
      // The tolerance is scaled by the size of the whole number, not of this part. A part much
      // smaller than the other carries rounding in proportion to the larger one, and a limit
      // relative to itself would be too strict.
      EXPECT_NEAR(std::get<0>(p).z.re, want.real(), 1e-13 * std::abs(want)) << f.name << " " << a << "," << b;
      EXPECT_NEAR(std::get<0>(p).z.im, want.imag(), 1e-13 * std::abs(want)) << f.name << " " << a << "," << b;
    }
  }
}

TEST(EngineeringComplex, PowerByRepeatedProductAndPolar) {
  using eng::Cx;
  // Zero to a positive power is zero, even for a fraction. Zero to the power zero fails, as does
  // the negative power tried through IMPOWER above.
  auto p = Cx::powf(Cx{0, 0}, 0.5);
  ASSERT_FALSE(util::failed(p));
  EXPECT_EQ(std::get<0>(p).re, 0);
  EXPECT_TRUE(util::failed(Cx::powf(Cx{0, 0}, 0)));
  // An integral power up to 64 multiplies exactly; beyond it the polar form's
  // rounding shows.
  expect_exact({
      {"IMPOWER", {T("1+i"), N(64)}, txt("4294967296")},
      {"IMPOWER", {T("2"), N(-64)}, txt("5.42101086242752E-20")},
      {"IMPOWER", {T("1+i"), N(-2)}, txt("-0.5i")},
  });
  // (1+i)^2 is 2i, so the 66th power is (2i)^33 = 2^33 i, which is 8589934592i. The exponent lies
  // just past the limit for repeated multiplication, so the answer is not expected to be exact.
  Value polar = call_named("IMPOWER", {T("1+i"), N(66)});
  ASSERT_TRUE(polar.is_text());
  auto q = eng::cx_of(polar);
  ASSERT_FALSE(util::failed(q));
  // An allowance of 1e-3 on a value near 8.6e9 is about one part in 10^13. The real part should be
  // 0 but may keep a remainder on the same scale, so it gets the same absolute allowance.
  EXPECT_NEAR(std::get<0>(q).z.im, 8589934592.0, 1e-3);
  EXPECT_NEAR(std::get<0>(q).z.re, 0, 1e-3);
}

}  // namespace
}  // namespace cellwright_functions::testing
