#pragma once
// Sparklines drawn as primitives into a box with its origin at (0, 0). The chart renderer
// that draws them has not come yet: until it does, a sparkline renders to nothing and the
// grid paints what it gets.

#include <optional>
#include <vector>

#include "cellwright_model/features.h"
#include "cellwright_ui/render.h"

namespace cellwright_ui::sparkline {

// One point per value; a gap is a missing value.
std::vector<render::Prim> render_sparkline(cellwright_model::features::SparklineKind kind,
                                           const std::vector<std::optional<double>>& points,
                                           render::Rgba colour, bool markers, float width,
                                           float height);

}  // namespace cellwright_ui::sparkline
