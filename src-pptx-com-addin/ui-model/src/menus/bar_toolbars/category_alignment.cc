// The category alignment module of line charts laid out on points.
#include "menus/toolbar/common.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"

namespace plv_pptx_ui_model::menus::bar_toolbars {

using plv_json::Value;
namespace td = toolbar::detail;

// Returns nothing unless the scene's category scale is "point" and the chart type is "line", so
// callers may ask for any chart. The current choice is read from the side that holds the "domain"
// role.
std::optional<Value> category_alignment_module(const Context& context) {
  const auto& scale = td::facts(context).category_scale;
  if (!scale || *scale != "point") return std::nullopt;
  if (context.chart_type() != "line") return std::nullopt;
  // Without such a side no setting is read: the value is "edge" and the identity ends in "bottom".
  const auto side = toolbar::position_for_role(td::doc(context), "domain");
  const bool center =
      side && td::is_text(context.at("axes." + *side + ".categoryAlignment"), "center");
  toolbar::ControlPairs pairs;
  pairs.emplace_back("categoryAlignment", Value::object());
  Value config = Value::object();
  config["currentValue"] = center ? "center" : "edge";
  config["identity"] = Value("categoryAlignment-" + side.value_or("bottom"));
  config["controls"] = toolbar::controls(std::move(pairs));
  return td::module("categoryAlignment", "Category Position", std::move(config));
}

}  // namespace plv_pptx_ui_model::menus::bar_toolbars
