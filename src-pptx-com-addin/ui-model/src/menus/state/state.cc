#include "plv_pptx_ui_model/menus/state.h"

#include "menus/reading.h"

namespace plv_pptx_ui_model::menus::state {

std::optional<std::string> point_marker_config_key(const plv_json::Value& doc) {
  const std::string type = reading::chart_type(doc);
  if (type == "line" || type == "combo") return std::string("line");
  if (type == "stackedArea" || type == "stackedArea100") return std::string("area");
  return std::nullopt;
}

}  // namespace plv_pptx_ui_model::menus::state
