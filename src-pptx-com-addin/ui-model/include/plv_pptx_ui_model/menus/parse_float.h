// ECMAScript's parseFloat, for numbers the chart document keeps as text.
#pragma once

#include <string_view>

namespace plv_pptx_ui_model::menus {

// Leading white space skipped, then the longest prefix that reads as an
// optional sign and "Infinity" or digits with at most one "." and an
// optional exponent; NaN when no number starts the text.
double parse_float(std::string_view text);

}  // namespace plv_pptx_ui_model::menus
