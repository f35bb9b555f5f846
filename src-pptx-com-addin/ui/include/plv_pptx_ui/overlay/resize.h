// The grips of a chart frame and the frame arithmetic of a resize that does
// not depend on the overlay's state: the proposed frame of a grip drag, how
// the other selected charts follow it, and the match-size command.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_pptx_ui/overlay/snapctx.h"

namespace plv_pptx_ui::overlay_resize {

using Rect = overlay_snapctx::Rect;

// No chart frame is resized below this many points on either axis.
inline constexpr double kMinSize = 36;

enum class Corner : std::uint8_t {
  TopLeft = 0,
  TopRight = 1,
  BottomLeft = 2,
  BottomRight = 3,
  Top = 4,
  Bottom = 5,
  Left = 6,
  Right = 7,
};

std::string_view name(Corner corner);
std::optional<Corner> parse(std::string_view text);

bool moves_left(Corner corner);
bool moves_top(Corner corner);
bool keeps_width(Corner corner);   // Top and Bottom
bool keeps_height(Corner corner);  // Left and Right
bool is_true_corner(Corner corner);

// Where the grip sits on a frame, in the frame's units.
std::pair<double, double> grip_point(const Rect& frame, Corner corner);

// The frame a grip drag proposes before snapping. (dx, dy) is the pointer's
// travel in points since the press; centred grows both sides (factor 2);
// keep_aspect scales a true corner's frame uniformly.
Rect proposed(const Rect& start, Corner corner, double dx, double dy, bool centred, bool keep_aspect);

// A follower's frame when the dragged chart's size changed by (dw, dh).
Rect follow(const Rect& start, Corner corner, bool centred, double dw, double dh);

// Every frame keeps its left and top and takes frames[index]'s width (mode
// 0), height (mode 1) or both (any other mode); out of range: unchanged.
std::vector<Rect> matched(std::vector<Rect> frames, std::size_t index, int mode);

}  // namespace plv_pptx_ui::overlay_resize
