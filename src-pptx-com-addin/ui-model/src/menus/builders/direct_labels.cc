/*
 * Decides from a chart document's type and orientation whether it may carry direct labels;
 * direct_label_items returns no items when the answer is false.
 */
#include "plv_pptx_ui_model/menus/builders.h"

namespace plv_pptx_ui_model::menus::builders {

using plv_json::Value;

bool supports_direct_labels(const Value& document) {
  const Value* type_v = document.is_object() ? plv_json::find(document, "chartType") : nullptr;
  const std::string_view type =
      type_v && type_v->is_string() ? std::string_view(type_v->get_ref<const std::string&>()) : "";
  const Value* orientation =
      document.is_object() ? plv_json::find(document, "orientation") : nullptr;
  // A horizontal chart is settled here and never reaches the wider list below, so a horizontal
  // "line" is refused although an upright one is accepted.
  if (orientation && orientation->is_string() &&
      orientation->get_ref<const std::string&>() == "horizontal")
    return type == "stackedBar" || type == "stackedBar100";
  for (std::string_view t : {"line", "combo", "mekko", "barMekko", "stackedBar", "stackedArea",
                             "stackedBar100", "stackedArea100"}) {
    if (type == t) return true;
  }
  return false;
}

}  // namespace plv_pptx_ui_model::menus::builders
