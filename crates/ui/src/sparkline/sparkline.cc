// The stand-in for the chart renderer's sparklines: no primitives yet.

#include "cellwright_ui/sparkline.h"

namespace cellwright_ui::sparkline {

std::vector<render::Prim> render_sparkline(cellwright_model::features::SparklineKind,
                                           const std::vector<std::optional<double>>&, render::Rgba,
                                           bool, float, float) {
  return {};
}

}  // namespace cellwright_ui::sparkline
