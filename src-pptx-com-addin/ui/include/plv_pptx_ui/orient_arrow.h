// The curved arrow at a chart's top-right corner that turns the chart
// between horizontal bars and vertical columns: which chart types offer it,
// its two figures and its paint operations. Overlay pixels, y down.
#pragma once

#include <string_view>
#include <vector>

#include "plv_pptx_ui/paint.h"

namespace plv_pptx_ui::orient_arrow {

// Whether a chart of this type can be turned.
bool supports(std::string_view chart_type);

struct Geom {
  double cx = 0, cy = 0;  // the frame's top-right corner
  double scale = 1;       // the display scale
  bool turned = false;    // the chart lies on its side ("horizontal")
  friend bool operator==(const Geom&, const Geom&) = default;

  // The quarter arc above and to the right of the corner, then the open
  // chevron at the end the chart would turn towards.
  std::vector<paint::Figure> figures() const;
};

// Whether an overlay pixel lies on the arrow: a band either side of its arc,
// limited to the quarter above and to the right of the corner.
bool hit(const Geom& geom, double x, double y);

// A faint wedge under the arc while hovered, then the arrow's stroke.
std::vector<paint::Op> ops(const Geom& geom, bool hovered, paint::Rgba colour);

}  // namespace plv_pptx_ui::orient_arrow
