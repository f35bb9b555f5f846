// The records of the frame solver: its options, start frame, frame under
// solution, pass records and result. The space requests they hold are
// `requests::Request` (`bar/request.h`); the laid-out chart a layout run
// returns is `seed::Laid` (`bar/laid.h`). Every record is a plain value owned
// by its holder. Lengths are canvas pixels.
// The records stand on the bar floor although the solver that fills them
// stands far above it: the furniture, the axis boxes and the neighbour
// services place their parts in the solved frame, and the solver asks every
// request family, so only its records can stand this low.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/axes/category_fit.h"
#include "plv_pptx_engine/bar/request.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/bar/values_axis.h"

namespace plv_pptx_engine::solver {

// A rectangle in canvas pixels.
// A previous frame to start the solver from.
struct Start {
  std::vector<double> top;  // recorded sizes of each side's requests
  std::vector<double> bottom;
  std::vector<double> left;
  std::vector<double> right;
  double canvas_width = 0;
  double canvas_height = 0;
  double top_total = 0;  // total depth of each side's stack
  double bottom_total = 0;
  double left_total = 0;
  double right_total = 0;
};

struct Options {
  std::optional<Start> start;
  std::size_t alternate_passes = 0;  // passes on the alternate chart while a start is given
  std::size_t min_passes = 1;        // passes before the first fixpoint test; 0 counts as 1
  bool retick = true;                // each pass picks the tick interval for its plot length
  bool include_arrows = true;        // whether the arrow request families run
};

// The frame under solution.
struct Frame {
  std::optional<double> tick_interval;  // absent: the axis picks its own
  axes::Fit category_fit;
  bar::Stack left;
  bar::Stack right;
  bar::Stack top;
  bar::Stack bottom;
  std::vector<plv_pptx_scene::Rect> text_boxes;  // boxes of visible texts, for arrow placement
  std::optional<bar::Values> scatter_x;          // a scatter chart's re-ticked x scale
  // Pixel positions of the value scale's minimum (first) and maximum
  // (second): for a vertical chart the plot's bottom and top edges in canvas
  // y; for a horizontal chart 0 and the plot width.
  std::array<double, 2> value_range{0, 0};
  requests::RequestTable requests;  // the requests each side's stack was built from
  bool built = false;               // false for a seed frame
};

// The record of one solver pass.
struct Render {
  Frame frame;                          // the frame the pass produced
  requests::RequestTable all_requests;  // every request made during the pass
  bool alternate = false;               // the pass used the alternate chart
};

struct Solved {
  bar::Values values;  // the value axis at the final frame's tick interval
  bar::Stack top;
  bar::Stack bottom;
  bar::Stack left;
  bar::Stack right;
  std::vector<Render> renders;        // one per pass, in pass order
  std::vector<std::string> unported;  // applicable families without a run step, sorted
  std::optional<bar::Values> scatter_x;
  plv_pptx_scene::Rect plot;  // x = left total, y = top total, the rest of the canvas
  std::size_t passes = 0;     // passes that did not use the alternate chart
  bool converged = false;     // the fixpoint test succeeded
};

}  // namespace plv_pptx_engine::solver
