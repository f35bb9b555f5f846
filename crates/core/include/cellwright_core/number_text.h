#pragma once

#include <string>
#include <string_view>

namespace cellwright_core::value {

// The General text of a number used by every coercion of a value to text:
// 15 significant digits, fixed notation for 1e-9 <= |x| < 1e15, otherwise
// scientific ("1E+15", "-2.5E-12"). Zero, infinities and NaN give "0".
std::string number_to_text(double x);

// Scientific text with `digits` significant digits, trailing fraction zeros
// removed and a signed exponent of at least two digits: "1.5E+07", "1E-10".
std::string sci_text(unsigned digits, double x);

// Removes a redundant fraction: trailing "0"s then trailing "."s when the text
// has a "."; "-0" becomes "0".
std::string trim_decimal(std::string_view text);

}  // namespace cellwright_core::value
