// The chart element under the pointer described as the menus, toolbars and
// actions read it: a tag, classes, attributes and the facts of its groups.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui_model/menus/context.h"

namespace plv_pptx_ui::menu_model {

using plv_pptx_ui_model::menus::Target;

// The target of the element with that id; the chart background for no id,
// an id no element carries, or an element without a description of its own.
Target target_for(const plv_json::Value& document, const plv_pptx_scene::Scene& scene,
                  const std::optional<std::string>& id);

// The chart background, with the first left tick label as its parent text.
Target background_target(const plv_json::Value& document,
                         const std::vector<plv_pptx_scene::Element>& elements);

// (arrow id, part) of an element that is one text part of an arrow's label
// ("annotation-{key}-text-label", "...-percentage", "...-absolute").
std::optional<std::pair<std::string, std::string>> arrow_label_part(
    const plv_pptx_scene::Element& element);

}  // namespace plv_pptx_ui::menu_model
