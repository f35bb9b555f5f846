// Arrow-key steps for the selected chart frames themselves: a move by one
// screen pixel or to the next slide grid line, and a resize about the
// frame's centre. Slide points.
#pragma once

#include <vector>

#include "plv_pptx_ui/overlay/snapctx.h"

namespace plv_pptx_ui::document {

using Frame = overlay_snapctx::Rect;

// The offset of one key press along x (horizontal) or y: one pixel at the
// given zoom, or, with snapping to a grid of more than 0.1 pt and no fine
// step, the distance from the far edge of the frames to the next grid line
// (never less than a pixel). Grid lines run through the slide's middle.
double nudge_pt(const std::vector<Frame>& frames, bool horizontal, bool positive, bool fine, bool snap, double grid,
                double slide_width, double slide_height, double zoom_x, double zoom_y);

// Each frame grown or shrunk along one axis by 10 % (1 % when fine) about
// its centre; shrinking stops at 36 pt.
std::vector<Frame> resized_by_key(const std::vector<Frame>& frames, bool horizontal, bool grow, bool fine);

}  // namespace plv_pptx_ui::document
