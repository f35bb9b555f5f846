/*
 * Builds the table that describes the math functions to the rest of the library: name, argument
 * mask, help text, argument limits, implementation, category and volatility. The registry calls
 * specs() once, moves the rows into its own list and indexes them by name. From then on lookup
 * finds a row by name, call checks the argument count against it, and call_lifted decides by
 * position whether an array argument is passed whole or spread over repeated calls. Nothing is
 * computed here; the w_ functions named in the rows do that work.
 */
#include <utility>

#include "math_internal.h"

namespace cellwright_functions::math {
namespace {

using namespace detail;

// Mask for arguments that come in pairs of range and criterion: positions 0, 2, 4 get 0 and stay
// whole ranges, while positions 1, 3, 5 get 1, the criteria. An array given as a criterion then
// yields one count per element, whereas a range must reach the function intact to be scanned.
std::vector<std::uint8_t> countifs_mask() {
  // call refuses more than 255 arguments, so 256 entries give every position that can occur, 0 to
  // 254, an entry of its own.
  std::vector<std::uint8_t> m(256);
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = i % 2;
  return m;
}

// Mask for functions that take a value range first and the pairs after it, which moves the
// criteria to even positions. For SUMIFS(sum_range, criteria_range1, criteria1, criteria_range2,
// criteria2) the entries are 0, 0, 1, 0, 1.
std::vector<std::uint8_t> ifs_mask() {
  std::vector<std::uint8_t> m(256);
  // Starts at 2 because position 0 is even too, yet holds the value range and not a criterion; it
  // and position 1 keep the 0 the vector was filled with.
  for (std::size_t i = 2; i < m.size(); ++i) m[i] = i % 2 == 0 ? 1 : 0;
  return m;
}

// Gives the common case short rows: category and volatility come last with defaults, so most rows
// leave them out. A volatile function has to spell out its category to reach the last parameter,
// as RAND and RANDBETWEEN do.
FunctionSpec row(const char* name, std::vector<std::uint8_t> mask, const char* sig, const char* desc,
                 std::size_t min, std::size_t max, Func f, Category cat = Category::MathTrig,
                 bool is_volatile = false) {
  // The values are matched to the fields of FunctionSpec by position, so their order here has to
  // follow the order of its members. The refuses_ranges and logical_args members are not set here;
  // the registry fills them in afterwards for the names in its own lists, among them MROUND,
  // QUOTIENT, SQRTPI and FACTDOUBLE. A row renamed here without its entry there loses the setting
  // silently, since a name that is not found is skipped.
  return FunctionSpec{name, std::move(mask), sig, desc, min, max, f, cat, is_volatile};
}

}  // namespace

// Names must be upper case and carry no _XLFN. or _XLWS. prefix, because lookup upper-cases what
// it is given and strips those prefixes before searching; a row spelled otherwise would not be
// found. Row order is kept in the registry's list, which the function pickers show. If a name
// occurs twice, the index keeps the first row, and as this table is loaded first, its row wins
// over one of the same name in a later module.
std::vector<FunctionSpec> specs() {
  using C = Category;
  // L marks functions of single values, W those that take arrays whole. ROUND given a 3x1 array as
  // its number runs three times and returns a 3x1 array, while SUM receives the same array in one
  // call and returns one number. With L, SUM would give back three separate results instead of a
  // total.
  const std::vector<std::uint8_t> L{1}, W{0};
  // Sets no maximum in the row itself; the limit of 255 arguments in call still applies.
  constexpr std::size_t U = kUnbounded;
  // The limits in a row are what call enforces before the function runs, so they must agree with
  // what the function can handle. Functions may be shared: TRUNC and ROUNDDOWN both use
  // w_rounddown, but only TRUNC allows one argument, so w_rounddown has to cope with a missing
  // num_digits. Mixed cases write their mask in place: SERIESSUM spreads x, n and m but keeps the
  // coefficients whole, and SUMIF spreads only its criterion.
  return {
      row("SUM", W, "SUM(number1, [number2], ...)", "Adds all the numbers in the arguments.", 1, U, w_sum),
      row("PERCENTOF", W, "PERCENTOF(data_subset, data_all)",
          "The sum of a subset as a fraction of the sum of all the values.", 2, 2, w_percentof),
      row("SUMSQ", W, "SUMSQ(number1, [number2], ...)", "Adds the squares of the numbers.", 1, U, w_sumsq),
      row("SUMPRODUCT", W, "SUMPRODUCT(array1, [array2], ...)",
          "Multiplies matching elements of equally sized arrays and adds the products.", 1, U, w_sumproduct),
      row("SUMX2MY2", W, "SUMX2MY2(array_x, array_y)", "Sums the differences of squares of matching elements.",
          2, 2, w_sumx2my2),
      row("SUMX2PY2", W, "SUMX2PY2(array_x, array_y)", "Sums the sums of squares of matching elements.", 2, 2,
          w_sumx2py2),
      row("SUMXMY2", W, "SUMXMY2(array_x, array_y)", "Sums the squared differences of matching elements.", 2, 2,
          w_sumxmy2),
      row("PRODUCT", W, "PRODUCT(number1, [number2], ...)", "Multiplies all the numbers in the arguments.", 1, U,
          w_product),
      row("ROUND", L, "ROUND(number, num_digits)", "Rounds a number to a given number of digits, halves away from zero.",
          2, 2, w_round),
      row("ROUNDUP", L, "ROUNDUP(number, num_digits)", "Rounds a number away from zero to a given number of digits.",
          2, 2, w_roundup),
      row("ROUNDDOWN", L, "ROUNDDOWN(number, num_digits)", "Rounds a number toward zero to a given number of digits.",
          2, 2, w_rounddown),
      row("MROUND", L, "MROUND(number, multiple)", "Rounds a number to the nearest multiple.", 2, 2, w_mround),
      row("CEILING", L, "CEILING(number, significance)", "Rounds a number up to a multiple of significance.", 2, 2,
          w_ceiling, C::Compatibility),
      row("CEILING.MATH", L, "CEILING.MATH(number, [significance], [mode])",
          "Rounds a number up to the nearest integer or multiple.", 1, 3, w_ceiling_math),
      row("CEILING.PRECISE", L, "CEILING.PRECISE(number, [significance])",
          "Rounds a number toward positive infinity to a multiple.", 1, 2, w_ceiling_precise),
      row("ISO.CEILING", L, "ISO.CEILING(number, [significance])",
          "Rounds a number toward positive infinity to a multiple.", 1, 2, w_ceiling_precise),
      row("FLOOR", L, "FLOOR(number, significance)", "Rounds a number down to a multiple of significance.", 2, 2,
          w_floor, C::Compatibility),
      row("FLOOR.MATH", L, "FLOOR.MATH(number, [significance], [mode])",
          "Rounds a number down to the nearest integer or multiple.", 1, 3, w_floor_math),
      row("FLOOR.PRECISE", L, "FLOOR.PRECISE(number, [significance])",
          "Rounds a number toward negative infinity to a multiple.", 1, 2, w_floor_precise),
      row("INT", L, "INT(number)", "Rounds a number down to the nearest integer.", 1, 1, w_int_fn),
      row("TRUNC", L, "TRUNC(number, [num_digits])", "Cuts off the fractional part of a number at the given digits.",
          1, 2, w_rounddown),
      row("MOD", L, "MOD(number, divisor)", "Remainder of a division, with the sign of the divisor.", 2, 2, w_mod),
      row("QUOTIENT", L, "QUOTIENT(numerator, denominator)", "Integer part of a division.", 2, 2, w_quotient),
      row("ABS", L, "ABS(number)", "Absolute value of a number.", 1, 1, w_abs),
      row("SIGN", L, "SIGN(number)", "1 for positive, -1 for negative and 0 for zero.", 1, 1, w_sign),
      row("SQRT", L, "SQRT(number)", "Positive square root.", 1, 1, w_sqrt),
      row("SQRTPI", L, "SQRTPI(number)", "Square root of the number times pi.", 1, 1, w_sqrtpi),
      row("POWER", L, "POWER(number, power)", "Raises a number to a power.", 2, 2, w_power),
      row("EXP", L, "EXP(number)", "e raised to the given power.", 1, 1, w_exp),
      row("LN", L, "LN(number)", "Natural logarithm.", 1, 1, w_ln),
      row("LOG", L, "LOG(number, [base])", "Logarithm to the given base (10 by default).", 1, 2, w_log),
      row("LOG10", L, "LOG10(number)", "Base-10 logarithm.", 1, 1, w_log10),
      row("PI", L, "PI()", "The constant pi to 15 digits.", 0, 0, w_pi),
      row("RAND", L, "RAND()", "A random number between 0 and 1, recalculated every time.", 0, 0, w_rand,
          C::MathTrig, true),
      row("RANDBETWEEN", L, "RANDBETWEEN(bottom, top)", "A random integer between two bounds, inclusive.", 2, 2,
          w_randbetween, C::MathTrig, true),
      row("FACT", L, "FACT(number)", "Factorial of a number.", 1, 1, w_fact),
      row("FACTDOUBLE", L, "FACTDOUBLE(number)", "Double factorial of a number.", 1, 1, w_factdouble),
      row("COMBIN", L, "COMBIN(number, number_chosen)", "Number of combinations without repetition.", 2, 2, w_combin),
      row("COMBINA", L, "COMBINA(number, number_chosen)", "Number of combinations with repetition.", 2, 2, w_combina),
      row("PERMUT", L, "PERMUT(number, number_chosen)", "Number of ordered selections without repetition.", 2, 2,
          w_permut, C::Statistical),
      row("PERMUTATIONA", L, "PERMUTATIONA(number, number_chosen)", "Number of ordered selections with repetition.",
          2, 2, w_permutationa, C::Statistical),
      row("GCD", W, "GCD(number1, [number2], ...)", "Greatest common divisor of integers.", 1, U, w_gcd),
      row("LCM", W, "LCM(number1, [number2], ...)", "Least common multiple of integers.", 1, U, w_lcm),
      row("EVEN", L, "EVEN(number)", "Rounds away from zero to the nearest even integer.", 1, 1, w_even),
      row("ODD", L, "ODD(number)", "Rounds away from zero to the nearest odd integer.", 1, 1, w_odd),
      row("SIN", L, "SIN(number)", "Sine of an angle in radians.", 1, 1, w_sin),
      row("COS", L, "COS(number)", "Cosine of an angle in radians.", 1, 1, w_cos),
      row("TAN", L, "TAN(number)", "Tangent of an angle in radians.", 1, 1, w_tan),
      row("ASIN", L, "ASIN(number)", "Arcsine in radians.", 1, 1, w_asin),
      row("ACOS", L, "ACOS(number)", "Arccosine in radians.", 1, 1, w_acos),
      row("ATAN", L, "ATAN(number)", "Arctangent in radians.", 1, 1, w_atan),
      row("ATAN2", L, "ATAN2(x_num, y_num)", "Angle of the point (x, y) from the x-axis in radians.", 2, 2, w_atan2),
      row("SINH", L, "SINH(number)", "Hyperbolic sine.", 1, 1, w_sinh),
      row("COSH", L, "COSH(number)", "Hyperbolic cosine.", 1, 1, w_cosh),
      row("TANH", L, "TANH(number)", "Hyperbolic tangent.", 1, 1, w_tanh),
      row("ASINH", L, "ASINH(number)", "Inverse hyperbolic sine.", 1, 1, w_asinh),
      row("ACOSH", L, "ACOSH(number)", "Inverse hyperbolic cosine.", 1, 1, w_acosh),
      row("ATANH", L, "ATANH(number)", "Inverse hyperbolic tangent.", 1, 1, w_atanh),
      row("COT", L, "COT(number)", "Cotangent of an angle in radians.", 1, 1, w_cot),
      row("COTH", L, "COTH(number)", "Hyperbolic cotangent.", 1, 1, w_coth),
      row("CSC", L, "CSC(number)", "Cosecant of an angle in radians.", 1, 1, w_csc),
      row("CSCH", L, "CSCH(number)", "Hyperbolic cosecant.", 1, 1, w_csch),
      row("SEC", L, "SEC(number)", "Secant of an angle in radians.", 1, 1, w_sec),
      row("SECH", L, "SECH(number)", "Hyperbolic secant.", 1, 1, w_sech),
      row("ACOT", L, "ACOT(number)", "Arccotangent in radians (0 to pi).", 1, 1, w_acot),
      row("ACOTH", L, "ACOTH(number)", "Inverse hyperbolic cotangent.", 1, 1, w_acoth),
      row("DEGREES", L, "DEGREES(angle)", "Converts radians to degrees.", 1, 1, w_degrees),
      row("RADIANS", L, "RADIANS(angle)", "Converts degrees to radians.", 1, 1, w_radians),
      row("ROMAN", L, "ROMAN(number, [form])", "Converts a number to Roman numerals in one of five styles.", 1, 2,
          w_roman),
      row("ARABIC", L, "ARABIC(text)", "Converts Roman numerals to a number.", 1, 1, w_arabic),
      row("BASE", L, "BASE(number, radix, [min_length])", "Writes a number in another base, padded with zeros.", 2, 3,
          w_base),
      row("DECIMAL", L, "DECIMAL(text, radix)", "Reads text in a given base as a number.", 2, 2, w_decimal),
      row("MMULT", W, "MMULT(array1, array2)", "Matrix product of two arrays.", 2, 2, w_mmult),
      row("MDETERM", W, "MDETERM(array)", "Determinant of a square matrix.", 1, 1, w_mdeterm),
      row("MINVERSE", W, "MINVERSE(array)", "Inverse of a square matrix.", 1, 1, w_minverse),
      row("MUNIT", L, "MUNIT(dimension)", "Identity matrix of the given size.", 1, 1, w_munit),
      row("SERIESSUM", {1, 1, 1, 0}, "SERIESSUM(x, n, m, coefficients)", "Sum of a power series.", 4, 4, w_seriessum),
      row("MULTINOMIAL", W, "MULTINOMIAL(number1, [number2], ...)",
          "Ratio of the factorial of a sum to the product of factorials.", 1, U, w_multinomial),
      row("SUMIF", {0, 1, 0}, "SUMIF(range, criteria, [sum_range])", "Adds the cells that meet a condition.", 2, 3,
          w_sumif),
      row("SUMIFS", ifs_mask(), "SUMIFS(sum_range, criteria_range1, criteria1, ...)",
          "Adds the cells that meet every condition.", 3, U, w_sumifs),
      row("COUNTIF", {0, 1}, "COUNTIF(range, criteria)", "Counts the cells that meet a condition.", 2, 2, w_countif,
          C::Statistical),
      row("COUNTIFS", countifs_mask(), "COUNTIFS(criteria_range1, criteria1, ...)",
          "Counts the cells that meet every condition.", 2, U, w_countifs, C::Statistical),
      row("AVERAGEIF", {0, 1, 0}, "AVERAGEIF(range, criteria, [average_range])",
          "Average of the cells that meet a condition.", 2, 3, w_averageif, C::Statistical),
      row("AVERAGEIFS", ifs_mask(), "AVERAGEIFS(average_range, criteria_range1, criteria1, ...)",
          "Average of the cells that meet every condition.", 3, U, w_averageifs, C::Statistical),
      row("MAXIFS", ifs_mask(), "MAXIFS(max_range, criteria_range1, criteria1, ...)",
          "Largest value among cells that meet every condition.", 3, U, w_maxifs, C::Statistical),
      row("MINIFS", ifs_mask(), "MINIFS(min_range, criteria_range1, criteria1, ...)",
          "Smallest value among cells that meet every condition.", 3, U, w_minifs, C::Statistical),
  };
}

}  // namespace cellwright_functions::math
