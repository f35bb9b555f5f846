#pragma once
// The data-sheet window's title for a chart: its visible title as plain text, then
// " - Data" ("Chart - Data" for an untitled chart).

#include <string>

#include "plv_json/value.h"

namespace plv_pptx_sheet_link {

std::string window_title(const plv_json::Value& document);

}  // namespace plv_pptx_sheet_link
