/*
 * Starts the overlay state with a NoSlide and a scene function that returns an empty scene, and
 * answers lookups without a view: own_selection gives null, also for another chart's part, and
 * display_scale gives 1.
 */
#include "plv_pptx_ui/overlay/model/handle_drags.h"
#include "plv_pptx_ui/overlay/model/state.h"

namespace plv_pptx_ui::overlay_model {

OverlayState::OverlayState()
    : slide(std::make_unique<NoSlide>()),
      slide_scene([](std::string_view) { return overlay_snapctx::Scene{}; }),
      handles(std::make_unique<HandleDrags>()) {}

OverlayState::~OverlayState() = default;

const overlay_geom::Selection* OverlayState::own_selection() const {
  if (!view || !part_selection || part_selection->first != view->chart.key) return nullptr;
  return &part_selection->second;
}

double OverlayState::display_scale() const { return view ? view->display_scale() : 1.0; }

}  // namespace plv_pptx_ui::overlay_model
