#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cellwright_numfmt::decimal {

// 15 significant decimal digits d0.d1...d14 x 10^e. For a positive value d0 is
// never 0; for zero (and anything not positive and finite) the digits are all
// 0 and e is 0.
struct Digits {
  std::array<std::uint8_t, 15> d{};
  std::int32_t e = 0;

  friend bool operator==(const Digits&, const Digits&) = default;
};

// The leading digits of a number and the decimal exponent of the first one.
struct SignificantDigits {
  std::vector<std::uint8_t> digits;
  std::int32_t exponent = 0;
};

// A fixed-point rendering: integer digits (empty below 1, never a leading
// zero) and exactly the requested number of fraction digits.
struct FixedText {
  std::string int_digits;
  std::string frac_digits;

  friend bool operator==(const FixedText&, const FixedText&) = default;
};

// The n leading significant digits of the exact binary value of |x|,
// correctly rounded (ties to even). Zero and non-finite values give n zeros
// and exponent 0.
SignificantDigits significant_digits(unsigned n, double x);

// x rounded to 15 significant digits, to nearest, exact ties towards zero.
Digits decimal_digits(double x);

// Rounds d0.d1... x 10^exponent half up to `decimals` places (at most 400
// computed; further places are zeros).
FixedText fixed_from_digits(const Digits& digits, std::int32_t exponent, std::uint32_t decimals);

// fixed_from_digits(decimal_digits(x), e, decimals) for a positive finite x;
// otherwise no integer digits and min(decimals, 1600) zeros.
FixedText fixed(std::uint32_t decimals, double x);

// The General rendering of x (with its sign) in at most `width` characters,
// or nothing when it cannot be fitted (or x is not finite).
std::optional<std::string> format_general_fit(std::uint32_t width, double x);

}  // namespace cellwright_numfmt::decimal
