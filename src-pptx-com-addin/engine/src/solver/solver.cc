/*
 * Repeats frame passes until the layout stops changing. It seeds a first frame, feeds each pass
 * the frame before it, and after each pass beyond the required minimum asks whether the finished
 * frame would produce the same requests and arrow edges that it was built from. If so the layout
 * has converged; otherwise another pass runs, up to a cap. The last frame supplies the solved
 * stacks, values and plot.
 */
#include "plv_pptx_engine/solver/solver.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/level_arrows/level_arrows.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/requests/requests.h"

namespace plv_pptx_engine::solver {
namespace {

namespace doc = plv_pptx_engine::document;

bar::Stack single_entry(std::string name, const std::vector<double>& sizes, double total) {
  double m = 0;
  for (double s : sizes) m = std::max(m, s);
  if (m > 0) m = std::ceil(m);
  return bar::hack({bar::SpanEntry{std::move(name), total - m, total, m}}, total);
}

bar::Inputs with_values(const bar::Inputs& inputs, const bar::Values& v) {
  bar::Inputs out = inputs;
  out.value_max = v.max;
  out.value_min = v.min;
  return out;
}

// The flag tells an absent interval from a real one; the 0 is only a filler.
bar::Values values_for(const model::Chart& chart, const std::optional<double>& tick) {
  return bar::values_at(chart, tick.has_value(), tick.value_or(0));
}

// The stacks that flank the category axis: left and right for a vertical
// chart, top and bottom for a horizontal one.
plv_pptx_scene::Edges arrow_edges(const bar::Inputs& inputs, const Frame& frame) {
  if (inputs.chart.horizontal) {
    return level_arrows::edges_at(inputs, frame, frame.top, frame.bottom);
  }
  return level_arrows::edges_at(inputs, frame, frame.left, frame.right);
}

// Names are matched exactly. A request with a name outside this list is compared by its freshly
// measured amount.
bool is_arrow_request(std::string_view name) {
  return name == "h-arrows-left" || name == "h-arrows-right" || name == "cagr-arrows-top-padding" ||
         name == "difference-arrows-top-padding" || name == "difference-arrows-bottom-padding";
}

}  // namespace

// With measured arrow geometry the arrow amounts of a frame depend on text
// boxes collected in the pass before, so the test uses the amounts the frame
// was built from instead of measuring them again.
void keep_previous_arrow_amounts(requests::RequestTable& table,
                                 const requests::RequestTable& previous) {
  for (auto& [edge, list] : table) {
    const auto* before = requests::requests_on(previous, edge);
    if (before == nullptr) continue;
    for (requests::Request& r : list) {
      if (!is_arrow_request(r.name)) continue;
      const auto match = std::find_if(before->begin(), before->end(),
                                      [&](const requests::Request& b) { return b.name == r.name; });
      // Only amounts are replaced. An arrow request that is new or has vanished still makes the
      // lists differ, so the layout does not count as settled.
      if (match != before->end()) r.amount = match->amount;
    }
  }
}

Frame seed_frame(const model::Chart& chart, const Options& options) {
  Frame f;
  if (options.start) {
    const Start& s = *options.start;
    f.top = single_entry("topChartPadding", s.top, s.top_total);
    f.bottom = single_entry("bottomChartPadding", s.bottom, s.bottom_total);
    f.left = single_entry("leftChartPadding", s.left, s.left_total);
    f.right = single_entry("rightChartPadding", s.right, s.right_total);
    if (chart.horizontal) {
      f.value_range = {0, s.canvas_width - s.left_total - s.right_total};
    } else {
      f.value_range = {s.canvas_height - s.bottom_total, s.top_total};
    }
  } else {
    f.left = bar::hack({{"boundPadding", 0, 30, 30}, {"leftChartPadding", 30, 30, 0}}, 30);
    f.right = bar::hack({{"boundPadding", 0, 20, 20}, {"rightChartPadding", 20, 20, 0}}, 20);
    f.top = bar::hack({{"titleTopPadding", 0, 6, 6}, {"topChartPadding", 6, 30, 10}}, 30);
    f.bottom = bar::hack({{"bottomChartPadding", 6, 30, 0}}, 30);
    f.value_range = {0, 1};
  }
  const auto custom =
      doc::number(doc::path(&chart.primary_axis(), {"labels", "customTickInterval"}));
  // Without a positive custom interval the seed has none, and the values are worked out with no
  // given interval.
  if (custom && *custom > 0) f.tick_interval = *custom;
  f.category_fit = axes::Fit{axes::CategoryFit::AsIs, 0};
  // With re-ticking off this replaces even the custom interval set above, and the frame passes
  // then carry it along unchanged.
  if (!options.retick) f.tick_interval = bar::values(chart).interval;
  return f;
}

Solved solve(const bar::Inputs& inputs, model::Chart& chart, const Options& options) {
  return solve(inputs, chart, options, flags::Switches::process());
}

Solved solve(const bar::Inputs& inputs, model::Chart& model, const Options& options,
             const flags::Switches& switches) {
  if (&model != &inputs.chart) {
    throw std::invalid_argument("solver::solve: the chart must be the one the inputs read");
  }
  const model::Chart& chart = inputs.chart;
  std::optional<model::Chart> alternate_chart;
  std::optional<bar::Inputs> alternate_inputs;
  if (options.start && options.alternate_passes != 0) {
    // Alternate passes run on a copy of the chart with the starting canvas size, so secondary axis
    // re-ticks made there stay out of the caller's chart. Both optionals live outside the lambda
    // because `frame` requires its chart to be the very object the inputs read.
    alternate_chart = chart;
    alternate_chart->canvas_width = options.start->canvas_width;
    alternate_chart->canvas_height = options.start->canvas_height;
    alternate_inputs.emplace(inputs.with_chart(*alternate_chart));
  }

  Solved solved;
  Frame current = seed_frame(chart, options);
  // At least one pass must run, because the test below compares against requests and arrow edges
  // that only a pass records.
  const std::size_t min_passes = std::max<std::size_t>(options.min_passes, 1);
  std::optional<plv_pptx_scene::Edges> saved_edges;

  auto run_pass = [&] {
    // The number of renders so far is the index of this pass, so the first `alternate_passes`
    // passes use the starting canvas.
    const bool alternate =
        alternate_inputs.has_value() && solved.renders.size() < options.alternate_passes;
    const bar::Inputs& base = alternate ? *alternate_inputs : inputs;
    model::Chart& base_model = alternate ? *alternate_chart : model;
    const bar::Inputs pass_inputs =
        with_values(base, values_for(base.chart, current.tick_interval));
    // Taken from the frame going into the pass; the test later compares them with the edges of the
    // frame coming out.
    saved_edges = arrow_edges(pass_inputs, current);
    Pass pass = frame(pass_inputs, base_model, current, options, switches);
    // The frame is copied into the render record first and only then moved into `current`.
    solved.renders.push_back(Render{pass.frame, std::move(pass.all_requests), alternate});
    current = std::move(pass.frame);
  };

  bool converged = false;
  while (true) {
    // The minimum is met before the cap is looked at, and these passes run without a convergence
    // test.
    if (solved.renders.size() < min_passes) {
      run_pass();
      continue;
    }
    // The pass that reaches the cap is not tested, so `converged` stays false.
    if (solved.renders.size() >= kMaxPasses) break;
    const bar::Values v = values_for(chart, current.tick_interval);
    // The test uses the real canvas even if the last pass was an alternate one.
    const bar::Inputs test_inputs = with_values(inputs, v);
    requests::RequestTable again =
        requests::initiate(test_inputs, v, current, options.include_arrows, switches);
    if (switches.arrow_geometry) keep_previous_arrow_amounts(again, current.requests);
    const plv_pptx_scene::Edges edges = arrow_edges(test_inputs, current);
    // Both comparisons are exact, with no tolerance for small drifts.
    if (same_requests(again, current.requests) && saved_edges && edges == *saved_edges) {
      converged = true;
      break;
    }
    run_pass();
  }

  solved.unported = requests::unported(chart);
  std::sort(solved.unported.begin(), solved.unported.end());
  solved.values = values_for(chart, current.tick_interval);
  solved.top = current.top;
  solved.bottom = current.bottom;
  solved.left = current.left;
  solved.right = current.right;
  solved.scatter_x = current.scatter_x;
  solved.plot = plot_of(chart.canvas_width, chart.canvas_height, current.left.total,
                        current.right.total, current.top.total, current.bottom.total);
  // Alternate passes stay in `renders` but are not counted: five renders of which two are
  // alternate report 3 passes.
  solved.passes = static_cast<std::size_t>(std::count_if(
      solved.renders.begin(), solved.renders.end(), [](const Render& r) { return !r.alternate; }));
  solved.converged = converged;
  return solved;
}

}  // namespace plv_pptx_engine::solver
