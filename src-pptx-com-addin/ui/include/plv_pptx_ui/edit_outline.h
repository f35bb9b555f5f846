// The rings around a chart text while it is edited in place: three faint
// strokes fading outwards, then the rectangle itself.
#pragma once

#include <vector>

#include "plv_pptx_ui/paint.h"

namespace plv_pptx_ui::edit_outline {

// Four operations for `rect` in overlay pixels at display scale s.
std::vector<paint::Op> ops(const paint::Box& rect, paint::Rgba colour, double s);

}  // namespace plv_pptx_ui::edit_outline
