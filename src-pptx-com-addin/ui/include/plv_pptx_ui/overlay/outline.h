// Outline shapes of chart elements and the looks that outline a hovered or
// selected element: an inner glow, a glowing stroke, a filled box or a box.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/paint.h"

namespace plv_pptx_ui::overlay_outline {

using Figure = std::vector<overlay_geom::Point>;

struct Area {
  std::vector<Figure> figures;
  friend bool operator==(const Area&, const Area&) = default;
};
struct Lines {
  std::vector<Figure> figures;
  double width = 0;
  friend bool operator==(const Lines&, const Lines&) = default;
};
struct Rounded {
  double radius = 0;
  friend bool operator==(const Rounded&, const Rounded&) = default;
};
using Shape = std::variant<Area, Lines, Rounded>;

// The element's outline in slide points (moved by the origin); none when it
// has no usable shape.
std::optional<Shape> shape(const plv_pptx_scene::Element& element, double origin_x, double origin_y);

// Slide point to overlay pixel, as a chart view maps it.
struct Mapping {
  double origin_x = 0, origin_y = 0, scale_x = 1, scale_y = 1;
};

// Pads: left, top, right, bottom.
using Pads = std::array<double, 4>;

// One operation: style 0 inner glow, 1 glowing stroke, 2 filled box, 3 box.
std::vector<paint::Op> look(const std::optional<Shape>& shape, int style, const paint::Box& rect,
                            const Mapping& mapping, const Pads& pads, bool selected, double view_scale, double s);

// Whether a selected element draws an outline of its own.
bool outlined_in_selection(const std::optional<overlay_geom::Selection>& selection, std::string_view key);

}  // namespace plv_pptx_ui::overlay_outline

namespace plv_pptx_ui::overlay_outline {

// How a selected difference or growth-rate arrow attaches to its bars: the
// arrow's strokes with a line down (or across) to the bar each end meets and
// a dot there, and the rectangle it covers. Figures and boxes in overlay
// pixels; none when an end meets no bar.
struct Glow {
  std::vector<paint::Op> ops;
  paint::Box bounds;
};
std::optional<Glow> attachment_glow(const std::vector<paint::Figure>& figures, const std::vector<paint::Box>& boxes,
                                    bool horizontal, double s);

}  // namespace plv_pptx_ui::overlay_outline
