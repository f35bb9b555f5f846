// Readout texts shown beside the pointer while a drag runs.
#pragma once

#include <string>
#include <string_view>

namespace plv_pptx_handles::readout {

// A length: the value rounded half up to a whole number, a blank and the
// unit ("24 px").
std::string size(std::string_view unit, double value);

// The whole number floor(value + 0.5) as text, with "+" in front when it is
// above zero (a negative number carries its own sign, 0 none).
std::string signed_whole(double value);

// floor(value + 0.5) as text.
std::string whole(double value);

}  // namespace plv_pptx_handles::readout
