// What the Delete key does to the selected parts of a chart: the selected
// scene elements named as the delete rules know them, the facts of the
// drawn scene those rules need, and the one command that deletes them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/delete_action.h"

namespace plv_pptx_ui::menu_model {

// The key that names a scene element for the delete rules, or none when the
// element is not something the Delete key removes by name. Elements are
// found by id in the scene.
std::optional<std::string> selection_key(const plv_json::Value& document,
                                         const plv_pptx_scene::Scene& scene, const std::string& id);

// The drawn scene as the delete rules see it: gridline keys in scene order,
// the series drawn as lines in a combination chart, the pie slices whose
// labels stand outside, and whether points are placed by x values.
plv_pptx_ui_model::delete_action::DeleteFacts delete_facts(const plv_json::Value& document,
                                                           const plv_pptx_scene::Scene& scene);

// The delete command for selected element ids with further selection keys;
// none when nothing selected can be deleted.
std::optional<plv_pptx_ui_model::commands::Command> delete_for(
    const plv_json::Value& document, const plv_pptx_scene::Scene& scene,
    const std::vector<std::string>& ids, const std::vector<std::string>& extra = {});

}  // namespace plv_pptx_ui::menu_model
