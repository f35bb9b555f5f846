// The context menus of chart elements: one builder per menu route, the
// dispatcher that picks it, and the pieces several menus share. Builders
// only read the context; which rows get commands is decided per action id.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/menus/context.h"
#include "plv_pptx_ui_model/menus/native.h"

namespace plv_pptx_ui_model::menus::builders {

using native::MenuItem;
using Items = std::vector<MenuItem>;

// Whether the chart can show direct series labels beside its series.
bool supports_direct_labels(const plv_json::Value& document);

}  // namespace plv_pptx_ui_model::menus::builders
