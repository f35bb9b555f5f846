/*
 * Switches direct labels on or off and the legend the opposite way, both in a single composite
 * command.
 */
#include "plv_pptx_ui_model/menus/actions.h"

namespace plv_pptx_ui_model::menus::actions {

commands::Command direct_labels_visible(bool visible) {
  using commands::Command;
  return Command::composite({Command::set_property("directLabels.visible", visible),
                             Command::set_property("legend.visible", !visible)});
}

}  // namespace plv_pptx_ui_model::menus::actions
