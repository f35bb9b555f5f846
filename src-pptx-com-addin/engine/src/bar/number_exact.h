// Exact decimal printing of doubles: the full decimal expansion of a double's
// binary value and correctly rounded fixed-point text made from it.
#pragma once

#include <cstdint>
#include <string>

namespace plv_pptx_engine::bar::exact {

// The exact value of |x| (finite) as decimal digits `digits` (no leading
// zeros, "0" for zero) with `fraction` of them after the decimal point.
struct Expansion {
  std::string digits;
  std::uint32_t fraction = 0;
};

Expansion expand(double x);

// |x| (finite) with exactly `places` fraction digits (no point when 0),
// correctly rounded with exact ties to the even digit; no sign.
std::string fixed_half_even(double x, std::uint32_t places);

// The shortest round-trip digits of a finite, non-zero |x| with the decimal
// exponent of the first digit: |x| ~ 0.d1d2... * 10^(exponent + 1).
struct Shortest {
  std::string digits;
  int exponent = 0;
};

Shortest shortest(double x);

}  // namespace plv_pptx_engine::bar::exact
