#pragma once
// The Draw tab: pen, eraser and lasso switch the session's ink tool; strokes become ink
// shapes, and a stroke can be recognised as a rectangle, ellipse, triangle or line.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_model/features.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::draw {

inline constexpr std::size_t kMaxStrokePoints = 20000;

// The points of an ink shape's text ("x,y;x,y"); pieces that do not read are skipped.
std::vector<std::pair<float, float>> stroke_points(std::string_view text);
// The kind a stroke of these points (relative to its box of w × h) is recognised as.
cellwright_model::features::ShapeKind recognise(std::span<const std::pair<float, float>> points,
                                                float w, float h);

Result pen(Session& session, const Json& params);
Result eraser(Session& session, const Json& params);
Result lasso(Session& session, const Json& params);
Result stroke(Session& session, const Json& params);
Result ink_to_shape(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::draw
