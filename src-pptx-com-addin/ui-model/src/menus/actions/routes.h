// The route rules the dispatch hands whole routes to.
#pragma once

#include <string_view>

#include "plv_pptx_ui_model/menus/actions.h"

namespace plv_pptx_ui_model::menus::actions {

OptCommand axis_label_route(const Context& context, std::string_view action);
OptCommand axes_route(const Context& context, std::string_view action);
OptCommand total_label_route(const Context& context, std::string_view action);
OptCommand gridline_route(const Context& context, std::string_view action);

}  // namespace plv_pptx_ui_model::menus::actions
