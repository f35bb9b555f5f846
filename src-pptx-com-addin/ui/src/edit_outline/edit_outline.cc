/*
 * Builds a glowing outline from four square-cornered strokes: three faint rings that get stronger
 * towards the box, then the full-colour line on the box itself.
 */
#include "plv_pptx_ui/edit_outline.h"

namespace plv_pptx_ui::edit_outline {

std::vector<paint::Op> ops(const paint::Box& rect, paint::Rgba colour, double s) {
  const float k = static_cast<float>(s);
  // Keeps the colour's red, green and blue but replaces its alpha.
  auto ring = [&](float grow, float a) {
    const paint::Box b{rect.x0 - grow, rect.y0 - grow, rect.x1 + grow, rect.y1 + grow};
    return paint::RoundRect{b, 0, std::nullopt, std::pair{paint::Rgba{colour.r, colour.g, colour.b, a}, 2 * k}};
  };
  // 0.75s plus 2s × 2.5, × 1.5 and × 0.5.
  return {ring(5.75f * k, 0.05f), ring(3.75f * k, 0.12f), ring(1.75f * k, 0.22f),
          paint::RoundRect{rect, 0, std::nullopt, std::pair{colour, 1.5f * k}}};
}

}  // namespace plv_pptx_ui::edit_outline
