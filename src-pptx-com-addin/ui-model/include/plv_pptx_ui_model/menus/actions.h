// Context menu actions: the commands behind menu entries.
#pragma once

#include "plv_pptx_ui_model/commands.h"

namespace plv_pptx_ui_model::menus::actions {

// Direct series labels and the legend replace each other: showing the labels
// hides the legend and hiding them shows it.
commands::Command direct_labels_visible(bool visible);

}  // namespace plv_pptx_ui_model::menus::actions
