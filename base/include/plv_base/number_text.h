#pragma once
// The shortest texts of a number: the fewest significant digits that read
// back as the same double (or float), placed in one of the named forms the
// code writes. Each form is one function; they differ on purpose (each copies
// another program's writer), so none stands in for another.

#include <cstddef>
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

// std::to_chars's shortest form with ".0" after a number written with neither a point nor
// an exponent: "5.0", "0.1", "1e+16". Only for finite x.
std::string shortest_with_point(double x);
std::string shortest_with_point(float x);

// std::to_chars's shortest fixed form: no exponent, and the exact integer for a whole
// value ("1e23" is "99999999999999991611392"); "-0" keeps its sign. Only for finite x.
std::string fixed(double x);
void append_fixed(std::string& out, double x);

// printf's "%.*f": x's exact binary value rounded to `places` decimals (0 to 9), ties to
// even, the sign of a negative zero or of a negative value that rounds to zero kept
// ("-0.000"); "nan", "-nan", "inf", "-inf" as printf writes them. The common case is done in
// integers, without the format parsing and locale look-ups of the C library (a large
// chart's shape lines write tens of thousands of these).
void append_places(std::string& out, double x, int places);
// The same text written at `buf`, which has room for kPlacesRoom bytes (printf's longest
// such text, "-DBL_MAX" with nine places, and its NUL); returns its length. For callers
// that gather several numbers into one append.
inline constexpr std::size_t kPlacesRoom = 330;
std::size_t write_places(char* buf, double x, int places);
std::string places(double x, int places);

// Rust's debug form of an f64: fixed from 1e-4 up to 1e16 with at least one fraction
// digit ("1.0", "0.0001"), otherwise the digits with an exponent ("1e16", "1.5e-7");
// "NaN", "inf", "-inf".
std::string rust_debug(double x);

// The chart scene's number text: fixed from 1e-5 up to 1e16 (and zero) with at least one
// fraction digit, otherwise the digits with a signed exponent ("1e+16", "1.5e-7"); "null"
// for a value that is not finite.
std::string scene(double x);
void append_scene(std::string& out, double x);
// The same text written at `buf`, which has room for kSceneRoom bytes (the
// longest such text is 24); returns its length. A number from 1e-5 below
// 2^49 (a chart's coordinates, sizes and fractions) is written from exact
// integer arithmetic on its bits without the general shortest-digit search.
inline constexpr std::size_t kSceneRoom = 32;
std::size_t write_scene(char* buf, double x);

// serde_json's placement of the shortest digits (ryu's): positional from 1e-5 up to 1e16
// with at least one fraction digit ("1.0", "-0.0", "0.00001"), otherwise "1e16", "1.5e-7";
// "null" for a value that is not finite.
std::string serde(double x);

// The number text of an Office Open XML part: a whole number below 1e15 as an integer
// ("-0" as "0"), otherwise fixed from 1e-4 up to 1e16 with at least one fraction digit,
// otherwise the digits with an exponent ("1.5E-7", "1E+300" is "1E300"); "0" for a value
// that is not finite.
std::string ooxml(double x);
// The same text appended to `out`, without a string of its own (a chart cache writes 100,000).
void append_ooxml(std::string& out, double x);
// The same text written at `buf`, which has room for kSceneRoom bytes; returns its length.
std::size_t write_ooxml(char* buf, double x);

// ECMAScript's Number::toString: "0.1", "1e+21", "1e-7", "0" for both zeros,
// "NaN", "Infinity", "-Infinity".
void append_js(std::string& out, double x);
std::string js(double x);

// The shortest digits placed with zeros, never an exponent: "0.0000001",
// "1000000000000000000000", "-2.5"; zero is "0". Only for finite x.
std::string positional(double x);
std::string positional(float x);

}  // namespace plv_base::number_text
