// The facts of one drawn chart that its menus and toolbars read instead of
// the scene: label and gridline tallies, series kinds, the drawn value
// range, title styles and a few constants.
#pragma once

#include <chrono>

#include "plv_json/json.h"
#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui_model/menus/context.h"

namespace plv_pptx_ui::menu_model {

using plv_pptx_ui_model::menus::SceneFacts;

// The facts of the document as `scene` draws it; `today` from the system
// clock. Never fails: missing or mistyped members take their fallbacks.
SceneFacts facts_for(const plv_json::Value& document, const plv_pptx_scene::Scene& scene);
// The same with the clock's reading given.
SceneFacts facts_for(const plv_json::Value& document, const plv_pptx_scene::Scene& scene,
                     std::chrono::system_clock::time_point now);

}  // namespace plv_pptx_ui::menu_model
