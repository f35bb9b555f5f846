// The frame solver: starting from a seed frame it runs frame passes, each
// building the side stacks anew from the space requests and edge reservations
// of the previous frame, until a pass reproduces what it was built from or six
// passes have run.
#pragma once

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/flags/flags.h"

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::solver {

inline constexpr std::size_t kMaxPasses = 6;

// One pass's result: the new frame and every request made during the pass.
struct Pass {
  Frame frame;
  requests::RequestTable all_requests;
};

// `inputs` carries no plot rectangle and reads `chart`, the chart model the
// passes re-tick (see frame). Never fails. The overloads without switches read
// the process's feature switches.
Solved solve(const bar::Inputs& inputs, model::Chart& chart, const Options& options);
Solved solve(const bar::Inputs& inputs, model::Chart& chart, const Options& options,
             const flags::Switches& switches);

// The seed frame the pass loop starts from.
Frame seed_frame(const model::Chart& chart, const Options& options);

// One frame pass from `previous`. `chart` is the chart model `inputs` reads
// (the same object): with re-ticking on, a horizontal chart with a secondary
// axis has that axis re-ticked for the new plot length, and the interval is
// stored in `chart.secondary_interval` for the rest of the pass, the later
// passes and the drawing. Nothing else of the model changes.
Pass frame(const bar::Inputs& inputs, model::Chart& chart, const Frame& previous,
           const Options& options);
Pass frame(const bar::Inputs& inputs, model::Chart& chart, const Frame& previous,
           const Options& options, const flags::Switches& switches);

// Shrinks two opposite stacks in place so that they leave at least 12 px of
// `length` for the plot.
void fit_pair(bar::Stack& near, bar::Stack& far, double length);

// Whether two request tables hold the same requests on every edge, ignoring
// the order within an edge; amounts compare exactly.
bool same_requests(const requests::RequestTable& a, const requests::RequestTable& b);

// With measured arrow geometry the fixpoint test gives each arrow request of
// `table` the amount of the first same-named request on the same edge of
// `previous` (the table the frame was built from).
void keep_previous_arrow_amounts(requests::RequestTable& table,
                                 const requests::RequestTable& previous);

// The plot rectangle of stack totals on a canvas.
plv_pptx_scene::Rect plot_of(double canvas_width, double canvas_height, double left_total,
                             double right_total, double top_total, double bottom_total);

}  // namespace plv_pptx_engine::solver
