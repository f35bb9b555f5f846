#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/sizes.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/solver/solver.h"

namespace plv_pptx_engine::solver {
namespace solver_frame_test {

using requests::Request;
using requests::RequestTable;

// The default document with the default fixture's measurements, set up as a
// layout run sets up its passes (no live measurer).
struct DefaultRun {
  document::Measurements measurements = document::default_measurements();
  model::Chart chart = *model::load_chart(document::default_document());
  bar::Measured measured;
  bar::Spacing spacing = bar::spacing_presets(true);

  DefaultRun() {
    measured = bar::measured(measurements.layout);
    bar::measured_sizes(measurements.samples, measured);
  }

  // The inputs of a pass from `previous`: the value range of its tick interval.
  bar::Inputs inputs_for(const Frame& previous) const {
    const bar::Values v = bar::values_at(chart, previous.tick_interval.has_value(),
                                         previous.tick_interval.value_or(0));
    return bar::Inputs(chart, measured, spacing, v.max, v.min, &measurements.metrics, nullptr);
  }

  Pass pass(const Frame& previous) {
    return frame(inputs_for(previous), chart, previous, Options{}, flags::Switches{});
  }
};

plv_pptx_scene::Rect plot(const Frame& f) {
  return plot_of(800, 450, f.left.total, f.right.total, f.top.total, f.bottom.total);
}

RequestTable top_requests(double totals_padding) {
  return RequestTable{{"top",
                       {Request{"stacked-bar-totals-top-padding", totals_padding},
                        Request{"value-axis-top-label", 8}}}};
}

// The two passes of the reference run of the default chart. The first, from
// the seed frame, asks 35 px above the stacked totals and leaves the plot 15
// px lower than the reference; the second knows the plot's real value range,
// asks 20 and lands on the reference run's plot area.
TEST(SolverFrame, DefaultDocumentTwoPasses) {
  DefaultRun run;
  const Frame seed = seed_frame(run.chart, Options{});
  const Pass first = run.pass(seed);
  EXPECT_EQ(first.all_requests, top_requests(35));
  EXPECT_EQ(first.frame.requests, top_requests(35));
  EXPECT_TRUE(first.frame.built);
  EXPECT_EQ(plot(first.frame), (plv_pptx_scene::Rect{110.365, 43, 685.635, 382}));

  const Pass second = run.pass(first.frame);
  EXPECT_EQ(second.all_requests, top_requests(20));
  EXPECT_EQ(plot(second.frame), (plv_pptx_scene::Rect{110.365, 28, 685.635, 397}));
  // A vertical chart's value range runs from the plot's bottom up to its top.
  EXPECT_EQ(second.frame.value_range, (std::array<double, 2>{425, 28}));
  EXPECT_FALSE(run.chart.secondary_interval.has_value());
}

// The pass writes only into the chart its inputs read.
TEST(SolverFrame, RefusesAChartTheInputsDoNotRead) {
  DefaultRun run;
  model::Chart other = run.chart;
  const Frame seed = seed_frame(run.chart, Options{});
  EXPECT_THROW(frame(run.inputs_for(seed), other, seed, Options{}, flags::Switches{}),
               std::invalid_argument);
}

}  // namespace solver_frame_test
}  // namespace plv_pptx_engine::solver
