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

// The keys the delete rules get: the selection's keys in order, then each
// extra key and each selected element's own delete name not yet among them.
std::vector<std::string> delete_keys(const plv_json::Value& document,
                                     const plv_pptx_scene::Scene& scene,
                                     const std::vector<std::string>& ids,
                                     const std::vector<std::string>& extra = {});

// The drawn scene as the delete rules see it: gridline keys in scene order,
// the series a combination chart draws as lines, the pie slices whose
// labels stand outside, and whether points are placed by x values.
plv_pptx_ui_model::delete_action::DeleteFacts delete_facts(const plv_json::Value& document,
                                                           const plv_pptx_scene::Scene& scene);

// The delete command for selected element ids with further selection keys;
// none when nothing selected can be deleted.
std::optional<plv_pptx_ui_model::commands::Command> delete_for(
    const plv_json::Value& document, const plv_pptx_scene::Scene& scene,
    const std::vector<std::string>& ids, const std::vector<std::string>& extra = {});

}  // namespace plv_pptx_ui::menu_model
