// The handles of the selected chart part that need the chart's setups: bar
// gaps, the legend and size-key dock, movable labels, value-axis bounds and
// tick interval, the gaps of docked elements and the grips of arrow
// annotations. Positions are slide points; chart pixels are 0.75 pt from the
// chart's top-left corner (the origin).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plv_pptx_handles/axis.h"
#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/overlay/handles/handle_set.h"
#include "plv_pptx_ui/overlay/handles/handles.h"
#include "plv_pptx_ui/overlay/spacing.h"

namespace plv_pptx_ui::overlay_handles {

// Bar gaps, the legend or size-key dock, label placements, or the bounds and
// tick interval of the value axis `axis`, by what the selection is.
std::vector<Handle> handles(const std::vector<overlay_geom::Placed>& placed, const std::vector<std::string>& selected,
                            const std::optional<overlay_geom::Selection>& selection, const ValueAxis* axis,
                            const LabelSetup* labels, const Bars& bars, double origin_x, double origin_y);

// The edge and inner gap handles of a selected docked element; `scale` is
// the handle scale that keeps them at their size on screen.
std::vector<Handle> spacing_handles(const std::vector<overlay_geom::Placed>& placed,
                                    const std::optional<overlay_geom::Selection>& selection,
                                    const std::vector<overlay_spacing::SpacingSetup>& setups, double origin_x,
                                    double origin_y, double scale);

// The grips of the selected arrow annotation.
std::vector<Handle> annotation_handles(const std::optional<overlay_geom::Selection>& selection,
                                       const AnnotationSetup* setup, double origin_x, double origin_y);

}  // namespace plv_pptx_ui::overlay_handles
