/*
 * Builds the list that ties worksheet function names to the wrappers that compute them. specs()
 * calls row() once per function with the name, the signature, the description, the argument limits
 * and the wrapper; row() adds the parts that the whole module shares. The wrappers come from the
 * detail namespace, where the macro list in internal.h declares them, so a new function needs an
 * entry in that list, a definition and a row here. No state is kept: a call to specs() builds a
 * fresh vector.
 */
#include <utility>

#include "cellwright_functions/modules.h"
#include "internal.h"

namespace cellwright_functions::engineering {
namespace {

using namespace detail;

// min and max count arguments and have to agree with sig: min is the number of names outside
// square brackets and max the number of all names, or kUnbounded where the signature ends in dots.
// BIN2HEX(number, [places]) therefore takes 1 and 2, and COMPLEX(real_num, i_num, [suffix]) takes
// 2 and 3. Nothing here compares the text with the numbers, so change them together.
FunctionSpec row(const char* name, std::vector<std::uint8_t> mask, const char* sig, const char* desc,
                 std::size_t min, std::size_t max, Func f) {
  // The category and the final false are the same for the whole module, so a function that needs
  // another value for either can't go through this helper. mask arrives as row's own copy, which
  // is why it can be moved on without touching the list that the caller goes on using. The
  // initialiser is positional and depends on the field order of FunctionSpec.
  return FunctionSpec{name, std::move(mask), sig, desc, min, max, f, Category::Engineering, false};
}

}  // namespace

// The wrapper, not the name string, decides what a row computes. ERFC and ERFC.PRECISE share
// w_erfc and so give equal results, while ERF and ERF.PRECISE have separate wrappers because just
// the former accepts a second limit.
std::vector<FunctionSpec> specs() {
  // Braces make one-element lists that hold 1 and 0; with parentheses the numbers would be read as
  // lengths. L goes to the rows with a fixed maximum, W to IMPRODUCT and IMSUM, the two rows
  // without one. Both are const and are copied into row().
  const std::vector<std::uint8_t> L{1}, W{0};
  // Short name for the open-ended maximum, used by the same two rows that take W.
  constexpr std::size_t U = kUnbounded;
  // The rows run in groups: base conversions, bit operations, CONVERT, the step and error
  // functions, complex numbers and Bessel functions. A wrapper that is named here but not declared
  // stops compilation, and one declared but not defined stops the link. Swapping two wrappers of
  // neighbouring rows would still compile, since they share one signature, so check the last
  // argument against the name when adding or moving a row.
  return {
      row("BIN2DEC", L, "BIN2DEC(number)", "Converts a binary number to decimal.", 1, 1, w_bin2dec),
      row("BIN2HEX", L, "BIN2HEX(number, [places])", "Converts a binary number to hexadecimal.", 1, 2, w_bin2hex),
      row("BIN2OCT", L, "BIN2OCT(number, [places])", "Converts a binary number to octal.", 1, 2, w_bin2oct),
      row("DEC2BIN", L, "DEC2BIN(number, [places])", "Converts a decimal number to binary.", 1, 2, w_dec2bin),
      row("DEC2HEX", L, "DEC2HEX(number, [places])", "Converts a decimal number to hexadecimal.", 1, 2, w_dec2hex),
      row("DEC2OCT", L, "DEC2OCT(number, [places])", "Converts a decimal number to octal.", 1, 2, w_dec2oct),
      row("HEX2BIN", L, "HEX2BIN(number, [places])", "Converts a hexadecimal number to binary.", 1, 2, w_hex2bin),
      row("HEX2DEC", L, "HEX2DEC(number)", "Converts a hexadecimal number to decimal.", 1, 1, w_hex2dec),
      row("HEX2OCT", L, "HEX2OCT(number, [places])", "Converts a hexadecimal number to octal.", 1, 2, w_hex2oct),
      row("OCT2BIN", L, "OCT2BIN(number, [places])", "Converts an octal number to binary.", 1, 2, w_oct2bin),
      row("OCT2DEC", L, "OCT2DEC(number)", "Converts an octal number to decimal.", 1, 1, w_oct2dec),
      row("OCT2HEX", L, "OCT2HEX(number, [places])", "Converts an octal number to hexadecimal.", 1, 2, w_oct2hex),
      row("BITAND", L, "BITAND(number1, number2)", "Bitwise AND of two non-negative integers.", 2, 2, w_bitand_fn),
      row("BITOR", L, "BITOR(number1, number2)", "Bitwise OR of two non-negative integers.", 2, 2, w_bitor_fn),
      row("BITXOR", L, "BITXOR(number1, number2)", "Bitwise exclusive OR of two non-negative integers.", 2, 2,
          w_bitxor_fn),
      row("BITLSHIFT", L, "BITLSHIFT(number, shift_amount)",
          "Shifts the bits of a number left (right for negative shifts).", 2, 2, w_bitlshift),
      row("BITRSHIFT", L, "BITRSHIFT(number, shift_amount)",
          "Shifts the bits of a number right (left for negative shifts).", 2, 2, w_bitrshift),
      row("CONVERT", L, "CONVERT(number, from_unit, to_unit)", "Converts a measurement from one unit to another.", 3,
          3, w_convert),
      row("DELTA", L, "DELTA(number1, [number2])", "Returns 1 when two numbers are equal, otherwise 0.", 1, 2,
          w_delta),
      row("GESTEP", L, "GESTEP(number, [step])", "Returns 1 when a number is at least the step, otherwise 0.", 1, 2,
          w_gestep),
      row("ERF", L, "ERF(lower_limit, [upper_limit])",
          "Error function integrated from 0 to a limit, or between two limits.", 1, 2, w_erf),
      row("ERF.PRECISE", L, "ERF.PRECISE(x)", "Error function integrated from 0 to x.", 1, 1, w_erf_precise),
      row("ERFC", L, "ERFC(x)", "Complementary error function, 1 - ERF(x).", 1, 1, w_erfc),
      row("ERFC.PRECISE", L, "ERFC.PRECISE(x)", "Complementary error function, 1 - ERF(x).", 1, 1, w_erfc),
      row("COMPLEX", L, "COMPLEX(real_num, i_num, [suffix])",
          "Builds a complex number as text from real and imaginary parts.", 2, 3, w_complex),
      row("IMABS", L, "IMABS(inumber)", "Absolute value (modulus) of a complex number.", 1, 1, w_imabs),
      row("IMAGINARY", L, "IMAGINARY(inumber)", "Imaginary coefficient of a complex number.", 1, 1, w_imaginary),
      row("IMREAL", L, "IMREAL(inumber)", "Real coefficient of a complex number.", 1, 1, w_imreal),
      row("IMARGUMENT", L, "IMARGUMENT(inumber)", "Angle of a complex number in radians.", 1, 1, w_imargument),
      row("IMCONJUGATE", L, "IMCONJUGATE(inumber)", "Complex conjugate of a complex number.", 1, 1, w_imconjugate),
      row("IMCOS", L, "IMCOS(inumber)", "Cosine of a complex number.", 1, 1, w_imcos),
      row("IMCOSH", L, "IMCOSH(inumber)", "Hyperbolic cosine of a complex number.", 1, 1, w_imcosh),
      row("IMCOT", L, "IMCOT(inumber)", "Cotangent of a complex number.", 1, 1, w_imcot),
      row("IMCSC", L, "IMCSC(inumber)", "Cosecant of a complex number.", 1, 1, w_imcsc),
      row("IMCSCH", L, "IMCSCH(inumber)", "Hyperbolic cosecant of a complex number.", 1, 1, w_imcsch),
      row("IMDIV", L, "IMDIV(inumber1, inumber2)", "Quotient of two complex numbers.", 2, 2, w_imdiv),
      row("IMEXP", L, "IMEXP(inumber)", "Exponential of a complex number.", 1, 1, w_imexp),
      row("IMLN", L, "IMLN(inumber)", "Natural logarithm of a complex number.", 1, 1, w_imln),
      row("IMLOG10", L, "IMLOG10(inumber)", "Base-10 logarithm of a complex number.", 1, 1, w_imlog10),
      row("IMLOG2", L, "IMLOG2(inumber)", "Base-2 logarithm of a complex number.", 1, 1, w_imlog2),
      row("IMPOWER", L, "IMPOWER(inumber, number)", "Raises a complex number to a power.", 2, 2, w_impower),
      row("IMPRODUCT", W, "IMPRODUCT(inumber1, [inumber2], ...)", "Product of complex numbers.", 1, U,
          w_improduct),
      row("IMSEC", L, "IMSEC(inumber)", "Secant of a complex number.", 1, 1, w_imsec),
      row("IMSECH", L, "IMSECH(inumber)", "Hyperbolic secant of a complex number.", 1, 1, w_imsech),
      row("IMSIN", L, "IMSIN(inumber)", "Sine of a complex number.", 1, 1, w_imsin),
      row("IMSINH", L, "IMSINH(inumber)", "Hyperbolic sine of a complex number.", 1, 1, w_imsinh),
      row("IMSQRT", L, "IMSQRT(inumber)", "Square root of a complex number.", 1, 1, w_imsqrt),
      row("IMSUB", L, "IMSUB(inumber1, inumber2)", "Difference of two complex numbers.", 2, 2, w_imsub),
      row("IMSUM", W, "IMSUM(inumber1, [inumber2], ...)", "Sum of complex numbers.", 1, U, w_imsum),
      row("IMTAN", L, "IMTAN(inumber)", "Tangent of a complex number.", 1, 1, w_imtan),
      row("BESSELJ", L, "BESSELJ(x, n)", "Bessel function of the first kind, J_n(x).", 2, 2, w_besselj),
      row("BESSELY", L, "BESSELY(x, n)", "Bessel function of the second kind, Y_n(x).", 2, 2, w_bessely),
      row("BESSELI", L, "BESSELI(x, n)", "Modified Bessel function of the first kind, I_n(x).", 2, 2, w_besseli),
      row("BESSELK", L, "BESSELK(x, n)", "Modified Bessel function of the second kind, K_n(x).", 2, 2, w_besselk),
  };
}

}  // namespace cellwright_functions::engineering
