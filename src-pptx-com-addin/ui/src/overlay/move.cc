/*
 * Lists the keys of the charts in a move, its own key first.
 */
#include "plv_pptx_ui/overlay/move.h"

namespace plv_pptx_ui::overlay_move {

std::vector<std::string> Started::chart_refs() const {
  std::vector<std::string> keys{key};
  for (const auto& [k, frame] : others) keys.push_back(k);
  return keys;
}

}  // namespace plv_pptx_ui::overlay_move
