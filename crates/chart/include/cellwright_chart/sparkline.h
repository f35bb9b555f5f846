#pragma once
// One in-cell sparkline (line, column or win/loss) drawn into a box of the caller's size,
// in box-local coordinates. The caller evaluates the source and places the result.

#include <optional>
#include <vector>

#include "cellwright_chart/prim.h"
#include "cellwright_model/features.h"
#include "cellwright_model/theme.h"

namespace cellwright_chart::sparkline {

// Bars below zero are drawn in this red whatever the sparkline's colour.
inline constexpr Rgba kNegative{214, 79, 69, 255};

// What a sparkline's group asks of its drawing beyond kind, colour and markers. A point
// colour that is set marks those points in it (a bar in that colour, or a marker on a line);
// none leaves them in the sparkline's colour. Where a point is several of these, high wins
// over low, low over first, first over last, last over negative, and negative over the plain
// marker colour. The defaults draw what a sparkline made here shows: negative bars red.
struct Options {
  std::optional<Rgba> high, low, first, last;
  std::optional<Rgba> negative = kNegative;
  // Whether a line marks its negative points too: only when its group asks, as a line made
  // here marks none.
  bool line_negatives = false;
  // The colour of the markers a line draws when its markers flag is set; none: its colour.
  std::optional<Rgba> marker;
  // A horizontal line at zero, drawn when zero lies within the values' range.
  bool x_axis = false;
  Rgba axis{0, 0, 0, 255};
  // The width of a line sparkline's line.
  float line_weight = 1.25f;
};

// The options a group read from a file keeps (its attributes and colour elements), with its
// theme colours resolved; a sparkline without a group gets the defaults. `colour` is the
// sparkline's own colour, which points the group flags without a colour of their own take.
Options options_of(const cellwright_model::features::SparklineGroup* group,
                   const cellwright_model::style::Theme& theme, Rgba colour);

std::vector<Prim> render_sparkline(cellwright_model::features::SparklineKind kind,
                                   const std::vector<std::optional<double>>& values, Rgba colour,
                                   bool markers, float width, float height,
                                   const Options& options = {});

}  // namespace cellwright_chart::sparkline
