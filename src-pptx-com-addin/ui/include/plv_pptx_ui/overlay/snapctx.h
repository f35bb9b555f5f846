// What a move or resize snaps against: the other chart frames of the slide,
// the slide's size and its grid. Taken from the slide once when the gesture
// starts.
#pragma once

#include <optional>
#include <vector>

#include "plv_pptx_scene/scene.h"

namespace plv_pptx_ui::overlay_snapctx {

// A frame in slide points: left, top, width, height.
using Rect = plv_pptx_scene::Rect;

struct Scene {
  std::optional<double> grid;  // absent when the slide does not snap to a grid
  std::vector<Rect> rects;     // the charts the gesture does not carry along
  double slide_w = 0;
  double slide_h = 0;
  friend bool operator==(const Scene&, const Scene&) = default;
};

}  // namespace plv_pptx_ui::overlay_snapctx
