// What the element toolbar knows of arrow annotations: their free text and
// the label parts they show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plv_json/json.h"

namespace plv_pptx_ui_model::menus::toolbar {

// The arrow's "label", else its "text", trimmed; empty when neither has more
// than white space.
std::string arrow_label_text(const plv_json::Value& arrow);

// The label parts the arrow of this kind ("cagr", "difference", "level")
// shows, in display order; never empty.
std::vector<std::string> arrow_label_parts(const plv_json::Value& arrow, std::string_view kind);

}  // namespace plv_pptx_ui_model::menus::toolbar
