// Helpers the toggles share with the painter.
#pragma once

#include <string>
#include <vector>

#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/overlay/handles/handles.h"
#include "plv_pptx_ui/overlay/model/view.h"
#include "plv_pptx_ui/overlay/shadow_axis.h"

namespace plv_pptx_ui::overlay_model {

// The `Element` keys of a selection, the entries of a multi-selection in order.
std::vector<std::string> element_keys(const overlay_geom::Selection& selection);
// The document's "orientation" is "horizontal".
bool turned(const View& view);

}  // namespace plv_pptx_ui::overlay_model
