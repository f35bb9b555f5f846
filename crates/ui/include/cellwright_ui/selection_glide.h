#pragma once
// The short glide of the selection rectangle when the selection jumps: for 0.12 s the drawn
// rectangle eases from where it was to where the selection now is.

#include <cstddef>
#include <cstdint>

#include "cellwright_core/range_ref.h"
#include "cellwright_ui/tk.h"

namespace cellwright_ui::selection_glide {

inline constexpr double kGlideSeconds = 0.12;
// Rectangles further than this outside the cell area jump instead of gliding.
inline constexpr float kGlideReach = 48;

struct SelectionGlide {
  bool present = false;
  std::uint64_t doc = 0;
  std::size_t sheet = 0;
  cellwright_core::addr::RangeRef target;
  tk::Rect shown;
  float offset[4] = {0, 0, 0, 0};  // left, top, right, bottom
  double start = 0;                // seconds
  std::uint64_t frame_number = 0;
  bool animating = false;
};

struct Params {
  std::uint64_t doc = 0;
  std::size_t sheet = 0;
  cellwright_core::addr::RangeRef target;
  tk::Rect target_rect;
  tk::Rect area;
  double time = 0;  // seconds
  std::uint64_t frame_number = 0;
  bool animate = true;
};

// The rectangle at which the selection is drawn this frame.
tk::Rect frame(SelectionGlide& glide, const Params& p);

}  // namespace cellwright_ui::selection_glide
