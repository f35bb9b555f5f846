// The engineering worksheet functions: base conversion, complex numbers held
// as text, Bessel and error functions, steps, bit operations and unit
// conversion. The routines the wrappers share are public so that they can be
// tested and reused one by one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_functions/function.h"
#include "cellwright_functions/util.h"

namespace cellwright_functions::engineering {

using util::Res;

std::vector<FunctionSpec> specs();

// Whether an optional argument counts as given: present, and either not Empty
// or written as a reference (a reference to an empty cell is given, as 0).
bool given(Args args, std::size_t i);

// ---- Base conversion ----

// Binary, octal or hexadecimal text (or a non-negative integral number read
// through its General text) to radix 2, 8, 10 (a Number) or 16 (Text).
Res<Value> convert_base(Args args, int source_radix, int target_radix);
// A decimal number, truncated, to radix 2, 8 or 16 text.
Res<Value> dec_to(Args args, int radix);
// The optional places argument: none when not given, else its number as read.
Res<std::optional<double>> places_arg(Args args);
// The text of a value in radix 2, 8 or 16: negative values in their 10-digit
// two's-complement form (places ignored), others padded to places.
Res<Value> format_base(std::int64_t value, int radix, bool places_given, double places);
// Upper-case digits of a value, most significant first; "0" for zero.
std::string to_radix(std::uint64_t value, int radix);

// ---- Complex numbers ----

struct Cx {
  double re = 0;
  double im = 0;
  static Cx add(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
  static Cx mul(Cx a, Cx b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
  // Polar power; 0 to a power of 0 or below is #NUM!.
  static Res<Cx> powf(Cx z, double p);
};

// The letter of a complex number's imaginary unit; None for a plain real.
enum class Suffix : std::uint8_t { None, I, J };

struct Parsed {
  Cx z;
  Suffix suffix = Suffix::None;
};

Res<Parsed> cx_of(const Value& v);
// cx_of of an argument reduced to a scalar; a missing argument reads as 0.
Res<Parsed> cx_arg(Args args, std::size_t i);
// The strict real reader of complex text: a plain decimal literal without
// white space, with a finite value.
std::optional<double> parse_real(std::string_view text);
// The text form of re + im·letter (letter None is written as "i").
Res<Value> fmt_complex(Suffix letter, double re, double im);
// x rounded to 15 significant digits through its decimal scientific form.
double clean(double x);
// Complex quotient; a divisor of squared modulus 0 is #NUM!.
Res<Cx> cx_div(Cx a, Cx b);

using CxOp = Cx (*)(Cx, Cx);
using CxOpRes = Res<Cx> (*)(Cx, Cx);
// Folds every value of every argument (ranges element by element, blanks in
// them skipped) into start with op; IMSUM and IMPRODUCT.
Res<Value> im_fold(Args args, CxOp op, Cx start);
// op of the first two arguments; IMSUB and IMDIV.
Res<Value> im_binary(Args args, CxOpRes op);

// ---- Bessel, error, step and bit functions ----

struct BesselArgs {
  double x = 0;
  std::uint32_t n = 0;
};
Res<BesselArgs> bessel_args(Args args);

struct JY {
  double j = 0;
  double y = 0;
};
// Large-argument forms of J and Y of an integer order, for x > 0; none when
// either value is not finite.
std::optional<JY> hankel(double order, double x);

Res<double> bessel_j(double x, std::uint32_t n);
Res<double> bessel_y(double x, std::uint32_t n);
Res<double> bessel_i(double x, std::uint32_t n);
Res<double> bessel_k(double x, std::uint32_t n);

Res<double> erfc_fn(Args args);
// A non-negative integer below 2^48.
Res<std::uint64_t> bit_operand(Args args, std::size_t i);
Res<double> shift(Args args, bool left);

// ---- CONVERT ----

enum class UnitCategory : std::uint8_t {
  Mass, Distance, Time, Pressure, Force, Energy, Power, Magnetism, Temperature, Volume, Area,
  Information, Speed,
};

enum class PrefixRule : std::uint8_t { None, Decimal, DecimalSquared, DecimalCubed, DecimalBinary };

struct Unit {
  std::string_view names[3];  // the first is the canonical name; unused slots are empty
  double factor;               // size in the category's base unit
  UnitCategory category;
  PrefixRule prefixes;
  std::string_view canonical() const { return names[0]; }
};

// The 103 units in their stored order.
std::span<const Unit> units();

struct Resolved {
  const Unit* unit;
  double multiplier;
};

const Unit* find_unit(std::string_view text);
std::optional<Resolved> resolve(std::string_view text);
double to_kelvin(std::string_view name, double v);
double from_kelvin(std::string_view name, double k);

}  // namespace cellwright_functions::engineering
