// The space-request registry: while the frame solver searches for the plot
// frame, every label or annotation that can reach beyond the plot asks for
// room on one of the four plot edges under a fixed name. This file holds the
// registration rule, the request context the families read, the family table
// that decides which families run for a chart and in which order, the value
// position rule all families share, and the joint solver that divides the
// room of one direction between two opposite edges.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/flags/flags.h"

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model
namespace plv_pptx_engine::bar {
struct Inputs;
struct Values;
}  // namespace plv_pptx_engine::bar
namespace plv_pptx_engine::requests {

// What every request family reads for one frame; the references live as long
// as one `initiate` call.
struct Context {
  const bar::Inputs& inputs;   // the frame's layout inputs (chart, measures, plot)
  const bar::Values& values;   // the primary value scale
  const solver::Frame& frame;  // the frame under solution
  flags::Switches switches;    // arrow geometry mode among them
};

// Appends (name, amount) to the list of `edge`, only when the amount is
// finite and greater than 0; any other amount leaves the table unchanged.
// (`register` itself is a reserved word.)
void register_request(RequestTable& table, std::string_view edge, std::string_view name,
                      double amount);

// A request family: a description, a condition on the chart model and an
// optional run step.
struct Family {
  std::string_view description;
  bool (*condition)(const model::Chart&);
  void (*run)(const Context&, RequestTable&);  // nullptr: no run step
};

// The 22 families in their fixed order.
std::span<const Family> families();

// Runs the families that apply to the chart on a new table. With
// `include_arrows` false the arrow families are left out. The overload
// without switches uses the process's feature switches.
RequestTable initiate(const bar::Inputs& inputs, const bar::Values& values,
                      const solver::Frame& frame, bool include_arrows);
RequestTable initiate(const bar::Inputs& inputs, const bar::Values& values,
                      const solver::Frame& frame, bool include_arrows,
                      const flags::Switches& switches);

// The descriptions of the families whose condition holds for the chart but
// that have no run step, sorted byte-wise.
std::vector<std::string> unported(const model::Chart& chart);

bool horizontal(const model::Chart& chart);
bool vertical(const model::Chart& chart);

// The pixel position along the value direction of value `v` of the primary
// scale in the context's frame (breaks honoured on horizontal charts).
double value_position(const Context& context, double v);

// A demand on one edge: the padding must be at least extent - fraction x L,
// L being the plot length left between the two paddings.
struct Demand {
  double extent = 0;
  double fraction = 0;
};

// The (near, far) paddings that meet the demands of two opposite edges that
// share `room` with the plot; (0, 0) when they cannot be met.
std::pair<double, double> solve_joint_multi(const std::vector<Demand>& near,
                                            const std::vector<Demand>& far, double room);

// floor(x + 0.5), the rounding of the request amounts.
double round_half_up(double x);

}  // namespace plv_pptx_engine::requests
