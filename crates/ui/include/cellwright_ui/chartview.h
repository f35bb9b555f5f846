#pragma once
// The screen backend of the chart renderer's primitives: painted into the grid's shape list
// (or straight onto a painter) at an origin and a scale, with colours turned into the
// toolkit's premultiplied ones and text measured in the window's fonts.

#include <vector>

#include "cellwright_chart/prim.h"
#include "cellwright_ui/tk.h"

namespace cellwright_ui::grid {
class Canvas;
}

namespace cellwright_ui::chartview {

// Alpha 0 is transparent, 255 the colour itself, anything between premultiplied (rounded).
tk::Color rgba(cellwright_chart::Rgba colour);

// The primitives in list order; (x, y) of their space lands at (ox + x × scale, oy + y × scale).
void paint_prims(grid::Canvas& canvas, const std::vector<cellwright_chart::Prim>& prims, float ox,
                 float oy, float scale);
void paint_prims(tk::Painter& painter, const std::vector<cellwright_chart::Prim>& prims, float ox,
                 float oy, float scale);

// The renderer's text widths from the window's interface fonts at the painting scale.
class ScreenMeasure final : public cellwright_chart::Measure {
 public:
  ScreenMeasure(tk::Context& ctx, float scale) : ctx_(&ctx), scale_(scale) {}
  float text_width(std::string_view text, bool bold, float size) const override;

 private:
  tk::Context* ctx_;
  float scale_;
};

// Segments an arc from `start` to `end` is drawn with: one per 0.05 radians, 2 to 400.
int arc_segments(float start, float end);

}  // namespace cellwright_ui::chartview
