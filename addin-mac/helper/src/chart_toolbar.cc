// The toolbar of a selection as the element toolbar's description gives it:
// the request's context from the chart's document and scene, the
// description, and its rows.
#include "plv_pptx_mac_helper/chart_menus.h"
#include "plv_pptx_ui/menu_model/facts.h"
#include "plv_pptx_ui/menu_model/selection.h"
#include "plv_pptx_ui/menu_model/target.h"
#include "plv_pptx_ui_model/menus/context.h"
#include "plv_pptx_ui_model/menus/toolbar.h"

namespace plv_pptx_mac_helper::chart {

namespace menus = plv_pptx_ui_model::menus;
namespace scene_model = plv_pptx_ui::menu_model;

ToolbarBuilt described_toolbar(const plv_json::Value& document, const plv_pptx_scene::Scene& scene,
                               const std::optional<std::string>& key,
                               const std::vector<std::string>& extra_ids) {
  // The element the toolbar is for (the chart background without a key),
  // every selected element's description and the drawn chart's facts.
  const menus::Target target = scene_model::target_for(document, scene, key);
  const std::vector<plv_json::Value> selection =
      scene_model::selection_for_all(document, scene, key, extra_ids);
  const menus::SceneFacts facts = scene_model::facts_for(document, scene);
  const auto description = menus::toolbar::toolbar({document, target, selection, facts}, false);
  const auto* value = std::get_if<plv_json::Value>(&description);
  if (!value) return {};
  menus::ToolbarInputsView view;
  view.document = &document;
  return {toolbar_actions::rows(*value, view), plv_json::Value()};
}

}  // namespace plv_pptx_mac_helper::chart
