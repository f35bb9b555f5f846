// Room around a pie for its series labels stacked outside the pie.
#pragma once

#include <string_view>
#include <vector>

#include <plv_json/json.h>

#include "plv_pptx_engine/requests/requests.h"

namespace plv_pptx_engine::requests {

void pie_series_labels(const Context& context, RequestTable& table);

// A slice's value cell read as a number: JSON numbers as they are, strings
// by their longest leading decimal number (NaN when none), anything else NaN.
double pie_cell_number(const plv_json::Value& cell);

// The value of every slice, in slice order: the data rows below the header
// whose label is set or whose value cell is not empty. Values that are not
// finite numbers read as NaN and give a slice of zero angle.
std::vector<double> pie_slice_values(const plv_json::Value& document);

}  // namespace plv_pptx_engine::requests
