// The chart's free text boxes ("multilines"): one layout per usable entry,
// and the seed text-box element replaced by its final, wrapped form.
#pragma once

#include <optional>
#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/text_box_layout.h"

namespace plv_pptx_engine::chart {

// One layout per "multilines" entry with a text "id" and numeric
// "leftXPercentage" and "topYPercentage", in document order.
std::vector<bar::TextBoxLayout> text_box_layouts(const seed::Laid& laid);

// The final text box for a seed text-box element; none (the element is
// dropped) when no layout carries the element's key.
std::optional<plv_pptx_scene::Element> text_box(const plv_pptx_scene::Element& element,
                                                const std::vector<bar::TextBoxLayout>& layouts,
                                                const seed::Laid& laid, const bar::Inputs& inputs);

}  // namespace plv_pptx_engine::chart
