/*
 * Computes frames while a grip is dragged. proposed turns a pointer movement into a new frame,
 * follow applies a given size change to another frame, and matched copies one frame's size to the
 * rest. Sizes are limited before positions are worked out, so the side opposite the grip, or the
 * centre, stays in place.
 */
#include <algorithm>
#include <array>

#include "plv_pptx_ui/overlay/resize.h"

namespace plv_pptx_ui::overlay_resize {

namespace {
// The order must equal that of the Corner values, as name and parse cast between index and
// enumerator.
constexpr std::array<std::string_view, 8> kNames = {"TopLeft", "TopRight", "BottomLeft", "BottomRight",
                                                     "Top",     "Bottom",   "Left",       "Right"};
}

std::string_view name(Corner corner) {
  const auto i = static_cast<std::size_t>(corner);
  return i < kNames.size() ? kNames[i] : std::string_view{};
}

std::optional<Corner> parse(std::string_view text) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == text) return static_cast<Corner>(i);
  }
  return std::nullopt;
}

bool moves_left(Corner c) { return c == Corner::TopLeft || c == Corner::BottomLeft || c == Corner::Left; }
bool moves_top(Corner c) { return c == Corner::TopLeft || c == Corner::TopRight || c == Corner::Top; }
bool keeps_width(Corner c) { return c == Corner::Top || c == Corner::Bottom; }
bool keeps_height(Corner c) { return c == Corner::Left || c == Corner::Right; }
// Relies on the four corners being numbered before the sides.
bool is_true_corner(Corner c) { return static_cast<std::uint8_t>(c) <= static_cast<std::uint8_t>(Corner::BottomRight); }

std::pair<double, double> grip_point(const Rect& f, Corner c) {
  double x = f.x + f.w;
  if (moves_left(c)) {
    x = f.x;
  } else if (keeps_width(c)) {
    x = f.x + f.w / 2;
  }
  double y = f.y + f.h;
  if (moves_top(c)) {
    y = f.y;
  } else if (keeps_height(c)) {
    y = f.y + f.h / 2;
  }
  return {x, y};
}

Rect proposed(const Rect& start, Corner corner, double dx, double dy, bool centred, bool keep_aspect) {
  // When centred, both sides move: pulling the right side 10 out widens the frame by 20 and shifts
  // x by -10.
  const double f = centred ? 2 : 1;
  const double dxs = moves_left(corner) ? -dx : dx;
  const double dys = moves_top(corner) ? -dy : dy;
  double w = keeps_width(corner) ? start.w : std::max(start.w + f * dxs, kMinSize);
  double h = keeps_height(corner) ? start.h : std::max(start.h + f * dys, kMinSize);
  if (keep_aspect && is_true_corner(corner) && start.w > 0 && start.h > 0) {
    // The larger growth wins: 100 by 50 pulled 20 wider becomes 120 by 60. The third term keeps
    // the shorter side from falling below kMinSize.
    const double b = std::max({w / start.w, h / start.h, kMinSize / std::min(start.w, start.h)});
    w = start.w * b;
    h = start.h * b;
  }
  Rect out{start.x, start.y, w, h};
  if (centred) {
    out.x = start.x + (start.w - w) / 2;
    out.y = start.y + (start.h - h) / 2;
  } else {
    if (moves_left(corner)) out.x = start.x + start.w - w;
    if (moves_top(corner)) out.y = start.y + start.h - h;
  }
  return out;
}

// dw and dh are size changes already, so the grip's direction and centring affect only the
// position.
Rect follow(const Rect& start, Corner corner, bool centred, double dw, double dh) {
  const double w = keeps_width(corner) ? start.w : std::max(start.w + dw, kMinSize);
  const double h = keeps_height(corner) ? start.h : std::max(start.h + dh, kMinSize);
  Rect out{start.x, start.y, w, h};
  if (centred) {
    out.x = start.x + (start.w - w) / 2;
    out.y = start.y + (start.h - h) / 2;
    return out;
  }
  switch (corner) {
    case Corner::TopLeft:
      out.x = start.x + start.w - w;
      out.y = start.y + start.h - h;
      break;
    case Corner::BottomLeft:
    case Corner::Left:
      out.x = start.x + start.w - w;
      break;
    case Corner::TopRight:
    case Corner::Top:
      out.y = start.y + start.h - h;
      break;
    case Corner::BottomRight:
    case Corner::Bottom:
    case Corner::Right:
      break;
  }
  return out;
}

// Mode 0 copies the width, 1 the height, any other both. Positions stay, and an index out of range
// changes nothing.
std::vector<Rect> matched(std::vector<Rect> frames, std::size_t index, int mode) {
  if (index >= frames.size()) return frames;
  const double w = frames[index].w;
  const double h = frames[index].h;
  for (auto& f : frames) {
    if (mode != 1) f.w = w;
    if (mode != 0) f.h = h;
  }
  return frames;
}

}  // namespace plv_pptx_ui::overlay_resize
