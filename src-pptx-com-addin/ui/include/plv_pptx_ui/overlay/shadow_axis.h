// Ghost axes: a value axis the document hides still shows on the overlay as
// a dashed, translucent axis with an eye button that brings it back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_handles/axis.h"
#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/overlay/handles/handles.h"
#include "plv_pptx_ui/paint.h"
#include "plv_pptx_ui_model/commands.h"

namespace plv_pptx_ui::overlay_shadow_axis {

// A ghost is drawn from the value axis' setup.
using Axis = overlay_handles::ValueAxis;

std::vector<std::string> value_sides(const plv_json::Value& document);
std::vector<overlay_geom::Placed> with_ghost_lines(const plv_pptx_scene::Scene& scene,
                                                   std::vector<overlay_geom::Placed> placed,
                                                   const std::vector<std::string>& sides, double x0, double y0);
bool is_ghost(const std::vector<overlay_geom::Placed>& placed, const Axis& axis);
// 0 primary, 1 secondary, none when the selected series disagree or cannot
// be told.
std::optional<uint8_t> series_axis(const overlay_geom::Selection& selection,
                                   const std::optional<std::vector<overlay_geom::Placed>>& elements,
                                   const std::vector<bool>& series_on_secondary);
std::vector<double> tick_values(const Axis& axis);

struct Segment {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  friend bool operator==(const Segment&, const Segment&) = default;
};
std::vector<Segment> dashes(double x1, double y1, double x2, double y2, double dash, double gap);

// Width of a text at a size in pixels.
using Measure = std::function<double(std::string_view text, double size)>;
struct Bounds {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
std::pair<std::vector<paint::Op>, Bounds> ghost_ops(const plv_json::Value& document, const Axis& axis,
                                                    const Measure& measure, double x0, double y0, double text_scale,
                                                    double line_scale);
std::vector<paint::Op> eye_ops(bool active, double x, double y, double scale);
std::optional<plv_pptx_ui_model::commands::Command> show_axis(const plv_json::Value& document, std::string_view side);

}  // namespace plv_pptx_ui::overlay_shadow_axis
