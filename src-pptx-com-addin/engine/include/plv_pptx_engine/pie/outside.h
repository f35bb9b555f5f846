// Placement of a pie's outside labels beside the pie: from the stacked first
// guess through the label placement engine, even spacing per side, pull-in
// near 12 and 6 o'clock, shortening at the area's edges, manual offsets, and
// leaders that are radial or elbowed, untangled, and start with a radial stub.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "plv_pptx_engine/pie/labels.h"
#include "plv_pptx_engine/pie/layout.h"
#include "plv_pptx_engine/pie/texts.h"

namespace plv_pptx_engine::pie {

struct Callout {
  std::string text;
  std::vector<std::pair<double, double>> leader;  // slice edge to label
  std::size_t index = 0;
  double x = 0;  // box top-left
  double y = 0;
  double width = 0;
  double height = 0;
  double side = 1;
  double gap = 0;
  bool right = true;
  bool manual = false;

  friend bool operator==(const Callout&, const Callout&) = default;
};

using PartsMap = std::map<std::size_t, std::vector<Part>>;

std::vector<Callout> solve(const bar::Inputs& inputs, const std::vector<CalloutSeed>& seeds,
                           const PartsMap& parts, const std::vector<StackedLabel>& stacked,
                           double plot_width, double plot_height, const PieGeometry& pie,
                           const Area& area, const Fonts& fonts);

}  // namespace plv_pptx_engine::pie
