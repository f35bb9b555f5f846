// Dragging a placed label (data label, direct series label and the like) away
// from its automatic position.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "plv_pptx_handles/write.h"

namespace plv_pptx_handles::label {

// Within this many pixels of its automatic position a label snaps back.
inline constexpr double kSnapRadius = 14;

struct LabelPlacementDrag {
  bool start_custom = false;
  double start_dx = 0, start_dy = 0;
  bool custom = false;
  double dx = 0, dy = 0;
  std::optional<std::string> path;  // none: the label has no placement setting
  double auto_x = 0, auto_y = 0;
  double anchor_x = 0, anchor_y = 0;
  double grab_x = 0, grab_y = 0;
  bool snapped = false;
  bool moved = false;

  // `start` is the stored custom offset, if any; (anchor_x, anchor_y) the
  // label anchor at the press, (auto_x, auto_y) its automatic position.
  LabelPlacementDrag(std::optional<std::string> path, std::optional<std::pair<double, double>> start, double auto_x,
                     double auto_y, double anchor_x, double anchor_y, double press_x, double press_y);

  // The label anchor's new (unsnapped) position.
  std::pair<double, double> on_move(double x, double y);
  Writes on_up() const;
  std::string readout() const;
};

}  // namespace plv_pptx_handles::label
