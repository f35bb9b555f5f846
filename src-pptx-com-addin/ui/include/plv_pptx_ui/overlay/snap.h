// Snapping of chart frame moves and resizes: the slide's edges and middle,
// the other charts' edges, middles and equal gaps, their sizes and the grid;
// and the dashed guide lines that show a snap. Pure functions, slide points
// throughout except the dashes (pixels).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "plv_pptx_ui/overlay/resize.h"
#include "plv_pptx_ui/overlay/snapctx.h"

namespace plv_pptx_ui::overlay_snap {

using Rect = overlay_snapctx::Rect;
using overlay_resize::Corner;

struct SnapParams {
  std::optional<double> grid;
  double tolerance = 0;
  double slide_w = 0;
  double slide_h = 0;
  bool snap_on = true;
};

// Which edge of the dragged frame a target is for.
enum class Anchor : std::uint8_t { Start = 0, Centre = 1, End = 2, Any = 3 };

struct SnapTarget {
  std::optional<std::size_t> chart;  // none: the slide
  double pos = 0;
  Anchor anchor = Anchor::Any;
  friend bool operator==(const SnapTarget&, const SnapTarget&) = default;
};

// axis 0: a vertical line at x = pos; axis 1: a horizontal line at y = pos.
struct Guide {
  int axis = 0;
  double pos = 0;
  double from = 0;
  double to = 0;
  friend bool operator==(const Guide&, const Guide&) = default;
};

struct AxisSnap {
  // 0 or 1: snapped to a target, with a guide on that axis; 2: snapped
  // without a guide (another chart's size or the grid); 3: not snapped.
  int kind = 3;
  double pos = 0;
  double from = 0;
  double to = 0;
  double distance = 0;
  double size = 0;
  friend bool operator==(const AxisSnap&, const AxisSnap&) = default;
};

struct MoveSnap {
  double dx = 0;
  double dy = 0;
  std::vector<Guide> guides;
  friend bool operator==(const MoveSnap&, const MoveSnap&) = default;
};

// left, top, right, bottom in pixels.
using Dash = std::array<float, 4>;
using Mapping = std::function<std::pair<double, double>(double x, double y)>;

std::vector<SnapTarget> targets(const std::vector<Rect>& rects, int axis, double slide_w, double slide_h,
                                double moving_extent);

// The correction that puts `start` on the nearest line of a grid laid out
// from the middle of an extent.
double grid_correction(double start, double grid, double extent);

MoveSnap snap_move(const Rect& frame, const SnapParams& params, const std::vector<Rect>& rects, bool allow_x,
                   bool allow_y);

AxisSnap axis(const Rect& frame, Corner corner, bool centred, int axis, const SnapParams& params,
              const std::vector<Rect>& rects);

std::pair<Rect, std::vector<Guide>> snap_resize(const Rect& start, Corner corner, bool keep_aspect, bool centred,
                                                const Rect& proposed, const SnapParams& params,
                                                const std::vector<Rect>& rects);

std::vector<Dash> dashes(const Guide& guide, const Mapping& mapping, float width);

}  // namespace plv_pptx_ui::overlay_snap
