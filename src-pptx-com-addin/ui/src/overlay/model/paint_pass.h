// What the overlay painter's layers share: the named colours, the dirty
// bounds as each layer grows them, and the pass they append to.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_pptx_ui/overlay/model/host.h"
#include "plv_pptx_ui/overlay/model/view.h"
#include "plv_pptx_ui/paint.h"

namespace plv_pptx_ui::overlay_model {

class OverlayState;

namespace painter {

using paint::Rgba;

inline constexpr Rgba kBlue{0, 99 / 255.f, 1, 1};
inline constexpr Rgba kBrightBlue{0, 91 / 255.f, 1, 1};
inline constexpr Rgba kGrey{97 / 255.f, 97 / 255.f, 97 / 255.f, 1};
inline constexpr Rgba kDark{17 / 255.f, 24 / 255.f, 39 / 255.f, 0.92f};
inline constexpr Rgba kGuidePink{229 / 255.f, 36 / 255.f, 91 / 255.f, 1};
inline constexpr Rgba kWhite{1, 1, 1, 1};

inline Rgba alpha(Rgba c, float a) {
  c.a = a;
  return c;
}

inline constexpr Rgba rgb(int r, int g, int b, float a = 1) {
  return Rgba{r / 255.f, g / 255.f, b / 255.f, a};
}

// The dirty bounds: whole pixels, empty while x0 >= x1 or y0 >= y1.
struct Bounds {
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  void grow(const paint::Box& b, double m) {
    const Bounds n{to_pixel(std::floor(b.x0 - m)), to_pixel(std::floor(b.y0 - m)),
                   to_pixel(std::ceil(b.x1 + m)), to_pixel(std::ceil(b.y1 + m))};
    if (empty()) {
      *this = n;
    } else if (!n.empty()) {
      x0 = std::min(x0, n.x0);
      y0 = std::min(y0, n.y0);
      x1 = std::max(x1, n.x1);
      y1 = std::max(y1, n.y1);
    }
  }
};

// One repaint: the operations so far, the bounds, the host and the view.
struct Pass {
  OverlayHost& host;
  const View& view;
  double s = 1;  // display scale
  std::vector<paint::Op> out;
  Bounds bounds;

  float k() const { return static_cast<float>(s); }
  paint::Point px(double x, double y) const {
    return {static_cast<float>(view.origin_x + x * view.scale_x),
            static_cast<float>(view.origin_y + y * view.scale_y)};
  }
  // A pill's size from the host, else the default.
  std::pair<float, float> pill_size(std::string_view text, float w, float h) const {
    if (auto size = host.pill_size(text, k())) return *size;
    return {w, h};
  }
  // A dark pill with its top-left corner at (x, y).
  void pill(std::string_view text, float x, float y, float w, float h, Rgba fill = kDark) {
    out.push_back(paint::Pill{x, y, fill, k(), std::string(text)});
    bounds.grow(paint::Box{x, y, x + w, y + h}, 1);
  }
};

// The box an operation's geometry covers with half its line width, none for
// texts and pills.
std::optional<paint::Box> reach(const paint::Op& op);

// A CSS colour text as a paint colour; none when it does not read.
std::optional<Rgba> css_rgb(std::string_view text, float alpha);

// Layers of a running drag: the legend's dock targets and snap guides; tick
// anchors, a label's automatic place and an annotation grip's targets; the
// drag's ghost; the band of a dragged gap; the live region body (false
// when no region is dragged).
void dock_targets(const OverlayState& state, Pass& pass);
void drag_marks(const OverlayState& state, Pass& pass);
void drag_ghost(const OverlayState& state, Pass& pass, const std::vector<std::string>& selected);
void spacing_band(const OverlayState& state, Pass& pass);
bool region_body(const OverlayState& state, Pass& pass);

// Text editing, outlines, drag previews, spacing bands, regions and the
// ghost axis with its eye.
void part_layers(OverlayState& state, Pass& pass);
// Handles, the drag readout and axis label, the spacing hint, frame and
// plot grips, the series chip and the orientation toggle.
void handle_layers(OverlayState& state, Pass& pass);

}  // namespace painter
}  // namespace plv_pptx_ui::overlay_model
