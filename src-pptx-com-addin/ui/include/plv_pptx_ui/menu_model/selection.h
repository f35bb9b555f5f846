// What is selected, as the menus, the toolbar and the Delete key read it:
// one small JSON description per selected chart element, with a "key" that
// names the selected thing, its "type" and the indexes the type needs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_scene/scene.h"

namespace plv_pptx_ui::menu_model {

// The description of one element (at most one; none for an id no element
// carries or an element nothing describes).
std::vector<plv_json::Value> selection_for(const plv_json::Value& document, const plv_pptx_scene::Scene& scene,
                                           const std::optional<std::string>& id);

// The hit element first, then each selected element, each key once.
std::vector<plv_json::Value> selection_for_all(const plv_json::Value& document,
                                               const plv_pptx_scene::Scene& scene,
                                               const std::optional<std::string>& hit,
                                               const std::vector<std::string>& selected);

// The value text of a gridline's key: its number rounded to ten decimals.
std::string gridline_value_text(const std::optional<std::string>& key);

}  // namespace plv_pptx_ui::menu_model
