#pragma once
// One in-cell sparkline (line, column or win/loss) drawn into a box of the caller's size,
// in box-local coordinates. The caller evaluates the source and places the result.

#include <optional>
#include <vector>

#include "cellwright_chart/prim.h"
#include "cellwright_model/features.h"

namespace cellwright_chart::sparkline {

// Bars below zero are drawn in this red whatever the sparkline's colour.
inline constexpr Rgba kNegative{214, 79, 69, 255};

std::vector<Prim> render_sparkline(cellwright_model::features::SparklineKind kind,
                                   const std::vector<std::optional<double>>& values, Rgba colour,
                                   bool markers, float width, float height);

}  // namespace cellwright_chart::sparkline
