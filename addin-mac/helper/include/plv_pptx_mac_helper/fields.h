// Reading the fields of request lines, text-format records and operation
// arguments: the one number reader of the helper. Fields are trimmed of ASCII
// white space with plv_base::ascii::trim_c_space.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace plv_pptx_mac_helper::fields {

// What a number field may hold besides decimal or exponent notation.
struct NumberRules {
  std::size_t max_length = 400;  // longer trimmed fields are no numbers
  bool words = false;            // "inf", "infinity" and "nan" in any case, with a sign
  bool decimal_comma = false;    // "," reads as the decimal point
};

// A trimmed field read whole as a number: digits, ".", "e", "E", "+" and "-"
// only (no hexadecimal forms), at least one digit, or one of the words the
// rules allow. Nothing otherwise.
std::optional<double> number(std::string_view field, const NumberRules& rules = {});

}  // namespace plv_pptx_mac_helper::fields
