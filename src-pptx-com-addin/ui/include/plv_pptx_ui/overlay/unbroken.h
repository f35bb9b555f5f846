// The unbroken preview: while an axis break is opened, the chart laid out
// without it is drawn over the chart as a faithful miniature on white.
#pragma once

#include <optional>
#include <vector>

#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui/overlay/blueprint.h"
#include "plv_pptx_ui/paint.h"

namespace plv_pptx_ui::overlay_unbroken {

// The colour of a scene paint at the alpha: grey for a paint without a
// readable "#RRGGBB" text, none without a paint.
std::optional<paint::Rgba> colour(const std::optional<plv_pptx_scene::Paint>& paint, float alpha);

// The scene fitted into the view's target rectangle (the docked blocks of
// the view are not used).
std::vector<paint::Op> ops(const plv_pptx_scene::Scene& scene, const overlay_blueprint::BlueprintView& view);

}  // namespace plv_pptx_ui::overlay_unbroken
