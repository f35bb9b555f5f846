// Exact decimal printing of doubles: the full decimal expansion of a double's
// binary value and correctly rounded fixed-point text made from it. Both wings
// of the add-in (the chart engine and the toolbar model) print their label
// numbers through these, so a label and its preview round alike.
#pragma once

#include <cstdint>
#include <string>

namespace plv_js_number::exact {

// The exact value of |x| (finite) as decimal digits `digits` (no leading
// zeros, "0" for zero) with `fraction` of them after the decimal point.
struct Expansion {
  std::string digits;
  std::uint32_t fraction = 0;
};

Expansion expand(double x);

// Which way a value exactly half-way between two results goes.
enum class Tie {
  Even,  // to the even last digit
  Up,    // away from zero (ECMAScript toFixed)
  Down,  // toward zero
};

// |x| (finite) with exactly `places` fraction digits (no point when 0),
// correctly rounded from the exact value; ties are decided on the exact
// expansion by `tie`. No sign.
std::string fixed(double x, std::uint32_t places, Tie tie);

}  // namespace plv_js_number::exact
