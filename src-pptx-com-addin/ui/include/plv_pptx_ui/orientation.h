// Keeping a bar-type chart's axes on the sides its orientation needs: the
// category axis left of bars or under columns, the value axes across.
#pragma once

#include <string_view>

#include "plv_json/json.h"

namespace plv_pptx_ui::orientation {

// Normalises "orientation" to "horizontal" or "vertical" and, unless the
// axes already fit it, rebuilds "axes" with exactly the four sides.
void ensure_axes_match(plv_json::Value& document);

// The axis entry moved to a side: its position, its title's id and rotation,
// and for the category axis its labels' position.
plv_json::Value place(plv_json::Value entry, std::string_view side);

}  // namespace plv_pptx_ui::orientation
