/*
 * Checks the solver from its starting guess to its last pass. The seed tests read the frame that
 * seed_frame makes from a chart and options before any layout has run. The solve tests go through
 * with_axis, which supplies the value range, and then compare the reported plot, totals and pass
 * counts with the recorded renders. One test feeds hand-built request tables straight to
 * keep_previous_arrow_amounts, and the last runs extreme charts just to see that the number of
 * passes stays bounded.
 */
#include "plv_pptx_engine/solver/solver.h"

#include <gtest/gtest.h>

#include "layout_fixture.h"
#include "plv_pptx_engine/bar/values_axis.h"

namespace plv_pptx_engine::solver {
namespace solver_solve_test {

using testing::LayoutFixture;

// Overwrites the fixture's value range with the one bar::values derives from the same chart. Pass
// the fixture whose chart also goes to solve, or the range and the chart will disagree.
bar::Inputs with_axis(const LayoutFixture& f) {
  bar::Inputs in = f.inputs();
  const bar::Values v = bar::values(f.chart);
  in.value_max = v.max;
  in.value_min = v.min;
  return in;
}

TEST(SolverSeed, DefaultStacksAndTickInterval) {
  struct Case {
    const char* json;
    std::optional<double> tick;
  };
  // Only a JSON number above zero becomes the tick interval. 0, -2 and the string "5" leave it
  // empty, just like a chart without axes.
  const Case cases[] = {
      {R"({})", std::nullopt},
      {R"({"axes":{"left":{"id":"primaryRange","labels":{"customTickInterval":5}}}})", 5.0},
      {R"({"axes":{"left":{"id":"primaryRange","labels":{"customTickInterval":0}}}})",
       std::nullopt},
      {R"({"axes":{"left":{"id":"primaryRange","labels":{"customTickInterval":-2}}}})",
       std::nullopt},
      {R"({"axes":{"left":{"id":"primaryRange","labels":{"customTickInterval":"5"}}}})",
       std::nullopt},
  };
  for (const Case& c : cases) {
    LayoutFixture f(c.json);
    const Frame seed = seed_frame(f.chart, Options{});
    EXPECT_EQ(seed.tick_interval, c.tick) << c.json;
    EXPECT_EQ(seed.left.total, 30);
    EXPECT_EQ(seed.right.total, 20);
    EXPECT_EQ(seed.top.total, 30);
    // The third number is the padding's own size and not end minus start: 30 - 6 would be 24, yet
    // the seed carries 10.
    EXPECT_EQ(seed.top.get("topChartPadding"), (bar::Span{6, 30, 10}));
    EXPECT_EQ(seed.bottom.get("bottomChartPadding"), (bar::Span{6, 30, 0}));
    // Without a start frame the range is a plain 0 to 1 and not pixel positions; built stays false
    // because nothing has been laid out yet.
    EXPECT_EQ(seed.value_range, (std::array<double, 2>{0, 1}));
    EXPECT_FALSE(seed.built);
  }
}

TEST(SolverSeed, FromAStartFrame) {
  LayoutFixture f(R"({})");
  Options o;
  Start s;
  s.top = {12.2, 3};
  s.left = {-4};
  s.canvas_width = 600;
  s.canvas_height = 300;
  s.top_total = 40;
  s.bottom_total = 20;
  s.left_total = 50;
  s.right_total = 10;
  o.start = s;
  const Frame seed = seed_frame(f.chart, o);
  // 12.2 is rounded up to 13 and placed against the end of the top total: 40 - 13 = 27. On the
  // left, -4 counts as 0, so that span is empty at 50.
  EXPECT_EQ(seed.top.get("topChartPadding"), (bar::Span{27, 40, 13}));
  EXPECT_EQ(seed.left.get("leftChartPadding"), (bar::Span{50, 50, 0}));
  EXPECT_EQ(seed.bottom.total, 20);
  // The lower plot edge comes first: 300 - 20 = 280, then the top total 40. The first entry is the
  // larger because y grows downward.
  EXPECT_EQ(seed.value_range, (std::array<double, 2>{280, 40}));
}

TEST(SolverSolve, SettlesAndReportsThePlot) {
  LayoutFixture f(R"({"axes":{"left":{"visible":true,"id":"primaryRange"},
                              "bottom":{"visible":true,"id":"domain"}}})");
  const Solved s = solve(with_axis(f), f.chart, Options{}, flags::Switches{});
  EXPECT_TRUE(s.converged);
  // Stops here on an empty list, since back() below needs at least one render.
  ASSERT_FALSE(s.renders.empty());
  // Strictly fewer than the limit, so the loop ended by settling and not by running out of passes.
  EXPECT_LT(s.renders.size(), kMaxPasses);
  EXPECT_EQ(s.passes, s.renders.size());
  const Frame& last = s.renders.back().frame;
  EXPECT_TRUE(last.built);
  // Rebuilds the plot from the last frame's totals on the 800 x 500 canvas, which ties the
  // reported plot to the final render and not to an earlier one.
  EXPECT_EQ(s.plot, plot_of(800, 500, last.left.total, last.right.total, last.top.total,
                            last.bottom.total));
  EXPECT_EQ(s.left.total, last.left.total);
  EXPECT_EQ(last.value_range[0], 500 - last.bottom.total);
  EXPECT_EQ(last.value_range[1], last.top.total);
}

TEST(SolverSolve, MinimumPasses) {
  LayoutFixture f(R"({})");
  // A minimum of 0 must behave like the default options: as many renders and the same plot.
  Options zero;
  zero.min_passes = 0;
  Options one;
  const Solved a = solve(with_axis(f), f.chart, zero, flags::Switches{});
  const Solved b = solve(with_axis(f), f.chart, one, flags::Switches{});
  EXPECT_EQ(a.renders.size(), b.renders.size());
  EXPECT_EQ(a.plot, b.plot);
  Options eight;
  // Eight goes past the last pass that tests for a fixpoint, so the forced passes all run but the
  // result can't be reported as converged.
  eight.min_passes = 8;
  const Solved c = solve(with_axis(f), f.chart, eight, flags::Switches{});
  EXPECT_EQ(c.renders.size(), 8u);
  EXPECT_FALSE(c.converged);  // no fixpoint test after the sixth pass
}

TEST(SolverSolve, AlternatePassesUseTheStartCanvas) {
  LayoutFixture f(R"({})");
  Options o;
  Start s;
  // Differs from the main canvas of 800 x 500 in both directions, so the numbers of a frame show
  // which canvas it was laid out on.
  s.canvas_width = 400;
  s.canvas_height = 250;
  s.top_total = 30;
  s.bottom_total = 30;
  s.left_total = 30;
  s.right_total = 20;
  o.start = s;
  o.alternate_passes = 2;
  o.min_passes = 3;  // the fixpoint test itself reads the main chart only
  const Solved solved = solve(with_axis(f), f.chart, o, flags::Switches{});
  // Guards the three indexed reads below.
  ASSERT_GE(solved.renders.size(), 3u);
  EXPECT_TRUE(solved.renders[0].alternate);
  EXPECT_TRUE(solved.renders[1].alternate);
  EXPECT_FALSE(solved.renders[2].alternate);
  // Alternate passes are recorded in renders but left out of passes, hence the 2 taken off.
  EXPECT_EQ(solved.passes, solved.renders.size() - 2);
  // The alternate passes laid out the smaller canvas.
  EXPECT_EQ(solved.renders[0].frame.value_range[0], 250 - solved.renders[0].frame.bottom.total);
  // The result still belongs to the main canvas: its width starts from 800 and not from 400.
  EXPECT_EQ(solved.plot.w, 800 - solved.left.total - solved.right.total);
}

TEST(SolverSolve, UnportedFamiliesOfAHorizontalLine) {
  LayoutFixture h(R"({"chartType":"line","orientation":"horizontal",
                      "annotations":{"dataLabels":{"visible":true}}})");
  const Solved s = solve(with_axis(h), h.chart, Options{}, flags::Switches{});
  EXPECT_EQ(s.unported, (std::vector<std::string>{"data labels or arrows on a horizontal line"}));
  // The same chart without the horizontal orientation reports nothing, so the entry above depends
  // on the orientation and not on the labels alone.
  LayoutFixture v(R"({"chartType":"line","annotations":{"dataLabels":{"visible":true}}})");
  EXPECT_TRUE(solve(with_axis(v), v.chart, Options{}, flags::Switches{}).unported.empty());
}

TEST(SolverFixpoint, ArrowAmountsFromThePreviousFrame) {
  // A name may occur more than once on an edge, and its position differs between the tables. Both
  // arrow requests here (30 and 31) take 25, the first arrow amount in the earlier table; 26 is
  // not used.
  requests::RequestTable now{{"top",
                              {{"difference-arrows-top-padding", 30},
                               {"value-axis-top-label", 8},
                               {"difference-arrows-top-padding", 31}}},
                             {"left", {{"h-arrows-left", 12}}}};
  const requests::RequestTable before{{"top",
                                       {{"value-axis-top-label", 9},
                                        {"difference-arrows-top-padding", 25},
                                        {"difference-arrows-top-padding", 26}}}};
  keep_previous_arrow_amounts(now, before);
  const auto& top = now.at("top");
  EXPECT_EQ(top[0].amount, 25);  // both take the first match
  EXPECT_EQ(top[2].amount, 25);
  EXPECT_EQ(top[1].amount, 8);              // not an arrow request
  EXPECT_EQ(now.at("left")[0].amount, 12);  // no match on that edge
}

TEST(SolverSolve, HostileChartsFinish) {
  // 1e308 is close to the largest double, so merely doubling it overflows to infinity. The other
  // charts use empty or negative sizes, values of opposite sign and a negative spacing.
  const char* documents[] = {
      R"({"canvas":{"width":0,"height":0}})",
      R"({"canvas":{"width":-50,"height":1e308}})",
      R"({"seriesData":[["", "A"], ["S", 1e308]],"axes":{"left":{"visible":true,"id":"primaryRange"}}})",
      R"({"seriesData":[["", "A", "B"], ["S", -1e300, 1e300]],"annotations":{"totals":{"visible":true}}})",
      R"({"chartType":"waterfall","seriesData":[["", "A", "B"], ["S", 5, -9]],"orientation":"horizontal"})",
      R"({"chartType":"clusteredBar","legend":{"visible":true,"position":"rightTop"},"spacing":{"edge":-3}})",
  };
  for (const char* json : documents) {
    LayoutFixture f(json);
    for (bool geometry : {false, true}) {
      // Runs each chart with the geometry switch off and on. Only the number of renders is
      // checked; whether such a chart converges is left open.
      const Solved s = solve(with_axis(f), f.chart, Options{}, flags::Switches{false, geometry});
      EXPECT_GE(s.renders.size(), 1u) << json;
      EXPECT_LE(s.renders.size(), kMaxPasses) << json;
    }
  }
}

}  // namespace solver_solve_test
}  // namespace plv_pptx_engine::solver
