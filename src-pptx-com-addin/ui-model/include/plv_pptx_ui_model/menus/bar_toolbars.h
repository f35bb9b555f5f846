// Reads of the bar, label and key toolbars that chart writes share.
#pragma once

#include <cstdint>

#include "plv_json/json.h"

namespace plv_pptx_ui_model::menus::bar_toolbars {

struct WaterfallMetadata {
  bool is_total = false;
  bool start_bar = false;
  bool show_segments = false;
};

// Column i of "waterfall.columns" (an array element or a member named by the
// decimal index). Column 0 is always the start column.
WaterfallMetadata waterfall_metadata(const plv_json::Value& doc, std::int64_t column);

}  // namespace plv_pptx_ui_model::menus::bar_toolbars
