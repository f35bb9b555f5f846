// The grips of a frame (four L-shaped corners, four edge bars), the grip
// under a point, the bands between a chart frame and its plot area, the
// chart frame that puts the plot area where it was dragged, and the plot
// margins of a scene. Overlay pixels, y down.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "plv_pptx_scene/scene.h"

namespace plv_pptx_ui::overlay_inner_plot {

// x0, y0, x1, y1.
using Corners = std::array<double, 4>;
// x, y, width, height.
using Box = std::array<double, 4>;
using Polyline = std::vector<std::pair<double, double>>;
// left, top, right, bottom.
using Margins = std::array<double, 4>;

inline constexpr std::uint8_t kNoGrip = 8;

Polyline frame_handle(const Corners& rect, std::uint8_t grip, double arm, double bar);
std::uint8_t frame_handle_at(const Corners& rect, const std::vector<std::uint8_t>& grips, double x, double y,
                             double arm, double bar, double tolerance);
std::vector<Corners> band(const Corners& frame, const std::optional<Corners>& plot);
// The chart frame that keeps the margins around a plot area resized by a
// grip: only the sides the grip moves change, and the frame never becomes
// narrower or lower than 36 points.
Box frame_for(const Box& frame, std::uint8_t grip, const Box& inner, const Margins& margins);
// The same for the plot area's target, with whether it moved by 0.05 point
// or more from the previous frame.
std::pair<Box, bool> settle(const Box& frame, std::uint8_t grip, const Box& target, const Box& previous,
                            const Margins& margins);
std::optional<Margins> margins(const plv_pptx_scene::Scene& scene);

}  // namespace plv_pptx_ui::overlay_inner_plot
