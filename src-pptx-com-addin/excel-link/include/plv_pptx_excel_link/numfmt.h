#pragma once
// Excel number-format codes as the chart's own number format: a prefix, a postfix, a
// fixed number of decimals, a thousands separator and a power-of-ten scaling. Codes that
// need more (dates and times, fractions, scientific notation, text) give nothing, and the
// chart keeps its format.

#include <optional>
#include <string_view>

#include "plv_json/value.h"

namespace plv_pptx_excel_link::numfmt {

// {"mode": "custom", "customFormat": custom_format(code)}.
std::optional<plv_json::Value> number_format(std::string_view code);
// The "customFormat" object of the code's first section.
std::optional<plv_json::Value> custom_format(std::string_view code);

}  // namespace plv_pptx_excel_link::numfmt
