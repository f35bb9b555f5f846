// A readable account of what a right click on each part of a chart gives:
// per scene element its target, selection, route, menu name and rows, then
// the chart's scene facts. For reviewing menu changes against checked-in
// texts; the "menu-dump" tool prints it.
#pragma once

#include <string>

#include "plv_json/json.h"
#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui_model/menus/context.h"

namespace plv_pptx_ui::menu_model {

std::string dump_target(const plv_pptx_ui_model::menus::Target& target);
std::string dump_facts(const plv_pptx_ui_model::menus::SceneFacts& facts);
std::string dump(const plv_json::Value& document, const plv_pptx_scene::Scene& scene);

}  // namespace plv_pptx_ui::menu_model
