#pragma once
// The shortest texts of a number: the fewest significant digits that read
// back as the same double (or float), placed in one of the named forms the
// code writes. Each form is one function; they differ on purpose (each copies
// another program's writer), so none stands in for another.

#include <string>
#include <string_view>

namespace plv_base::number_text {

// The shortest round-trip digits of |x| for a finite, non-zero x:
// |x| = d0.d1d2... × 10^exponent, with no trailing zero digit.
struct Digits {
  char digit[17] = {};
  int count = 0;
  int exponent = 0;
  std::string_view view() const { return {digit, static_cast<std::size_t>(count)}; }
};
Digits shortest_digits(double x);
Digits shortest_digits(float x);

// std::to_chars's shortest form: "0.1", "1e+16", "1e-05", "-0", "inf", "nan".
std::string shortest(double x);
std::string shortest(float x);

// ECMAScript's Number::toString: "0.1", "1e+21", "1e-7", "0" for both zeros,
// "NaN", "Infinity", "-Infinity".
void append_js(std::string& out, double x);
std::string js(double x);

// The shortest digits placed with zeros, never an exponent: "0.0000001",
// "1000000000000000000000", "-2.5"; zero is "0". Only for finite x.
std::string positional(double x);
std::string positional(float x);

}  // namespace plv_base::number_text
