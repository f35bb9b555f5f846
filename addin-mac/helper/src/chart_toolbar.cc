// The toolbar of a selection as the element toolbar's description gives it:
// the request's context from the chart's document and scene, the
// description, and its rows.
#include "plv_pptx_mac_helper/chart_menus.h"
#include "plv_pptx_ui_model/menus/context.h"
#include "plv_pptx_ui_model/menus/toolbar.h"

namespace plv_pptx_mac_helper::chart {

namespace menus = plv_pptx_ui_model::menus;

ToolbarBuilt described_toolbar(const plv_json::Value& document, const plv_pptx_scene::Scene& scene,
                               const std::optional<std::string>& key,
                               const std::vector<std::string>& extra_ids) {
  (void)scene;
  (void)extra_ids;
  menus::SceneFacts facts;
  facts.font_families = {"Arial",  "Calibri",         "Courier New",  "Helvetica",
                         "Tahoma", "Times New Roman", "Trebuchet MS", "Verdana"};
  const menus::Target target;
  const std::vector<plv_json::Value> selection;
  // Until element targets are read from the scene, only the chart as a
  // whole has a toolbar here.
  if (key) return {};
  const auto description = menus::toolbar::toolbar({document, target, selection, facts}, false);
  const auto* value = std::get_if<plv_json::Value>(&description);
  if (!value) return {};
  menus::ToolbarInputsView view;
  view.document = &document;
  return {toolbar_actions::rows(*value, view), plv_json::Value()};
}

}  // namespace plv_pptx_mac_helper::chart
