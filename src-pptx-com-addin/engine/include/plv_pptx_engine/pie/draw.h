// The scene elements of a pie or donut chart: slices, inside value labels,
// the donut's centre label, and the outside labels with their leaders.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/pie/layout.h"

namespace plv_pptx_engine::pie {

// Everything to draw, slices first; empty when nothing is to be drawn.
std::vector<plv_pptx_scene::Element> draw(const bar::Inputs& inputs, const solver::Solved& frame);

// Appends quadratic segments of at most 30 degrees along the arc around
// `centre` from `from` to `to` (px, not scaled).
void arc(std::vector<plv_pptx_scene::PathSeg>& path, std::pair<double, double> centre,
         double from, double to, double radius);

struct CentreLine {
  std::string style;  // "headline" or "caption"
  std::string text;
  std::string colour;
  double size = 0;  // pt
  bool bold = false;
  bool italic = false;
};

struct PlacedLine {
  CentreLine line;
  double size = 0;    // scaled pt
  double offset = 0;  // vertical centre relative to the pie centre, px
  double width = 0;
  double height = 0;
};

// Shrinks the lines in 5% steps until they fit the hole; nothing when they
// would have to go below 8 pt.
std::optional<std::vector<PlacedLine>> centre_label(const bar::Inputs& inputs,
                                                    const std::vector<CentreLine>& lines,
                                                    std::string_view family, double inner);

}  // namespace plv_pptx_engine::pie
