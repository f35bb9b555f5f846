/*
 * Checks the axis drags: moving the minimum or maximum of an axis, and picking a tick interval by
 * dragging a handle. Most tests share one axis of 0 to 100 over 200 pixels, so one unit is 2 px
 * and larger values have smaller y. A pointer position becomes a raw value, is snapped to a step
 * and is then accepted or refused with a reason, while on_up reports only what differs from the
 * setup.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plv_pptx_handles/axis.h"

namespace axis_test {

using namespace plv_pptx_handles;
using namespace plv_pptx_handles::axis;

// A vertical left axis 0 to 100 over 200 pixels (y 300 at the bottom).
Geometry left_axis(double min = 0, double max = 100) { return {min, max, 300, 100, 50, 0, 0, 0}; }

// End 0 drags the minimum and end 1 the maximum. Fields not set here keep their defaults, so a
// test adds custom bounds or options itself.
BoundsSetup bar_setup(double data_min, double data_max, uint8_t end, bool zero) {
  BoundsSetup s;
  s.geometry = left_axis();
  s.data_min = data_min;
  s.data_max = data_max;
  s.end = end;
  s.zero_in_range = zero;
  return s;
}

// The y at which the raw value lies on left_axis().
double y_of(double v) { return 300 - v * 2; }

TEST(AxisOptions, FilterAndCurrentInterval) {
  EXPECT_EQ(filter_options_by_axis_range({1, 2, 5}, 0, 3), (std::vector<double>{1, 2}));
  // No option fits into a range of 0.5, so the smallest is kept and the result is not empty.
  EXPECT_EQ(filter_options_by_axis_range({2, 1, 5}, 0, 0.5), (std::vector<double>{1}));
  // NaN is skipped when the smallest is looked for.
  EXPECT_EQ(filter_options_by_axis_range({NAN, 5, 2}, 0, 0.5), (std::vector<double>{2}));
  EXPECT_TRUE(filter_options_by_axis_range({}, 0, 1).empty());
  EXPECT_EQ(current_interval(true, 5, true, 7, {2}), 5);
  // A zero does not count as an interval even when its flag is set, so the search goes on to the
  // next source. The last resort is 1, as the case with option 0 shows.
  EXPECT_EQ(current_interval(true, 0, true, 7, {2}), 7);
  EXPECT_EQ(current_interval(false, 5, false, 7, {2}), 2);
  EXPECT_EQ(current_interval(false, 0, false, 0, {0}), 1);
  // A range of 0.5 leaves a single option after filtering, and make() returns no drag.
  EXPECT_FALSE(AxisTickIntervalResizeDrag::make(left_axis(0, 0.5), {1, 2, 5}, false, false, false, false, 0, 0));
}

TEST(AxisOptions, ZeroMustBeInRange) {
  EXPECT_TRUE(zero_must_be_in_range("stackedBar", "primaryRange"));
  EXPECT_TRUE(zero_must_be_in_range("waterfall", "secondaryRange"));
  EXPECT_FALSE(zero_must_be_in_range("line", "primaryRange"));
  EXPECT_FALSE(zero_must_be_in_range("stackedBar", "domain"));
  // "bar" and "area" stay on the list although no document names its chart
  // type so; "stackedArea100" and "stackedBar100" are not on it.
  EXPECT_TRUE(zero_must_be_in_range("bar", "primaryRange"));
  EXPECT_TRUE(zero_must_be_in_range("area", "secondaryRange"));
  EXPECT_FALSE(zero_must_be_in_range("stackedBar100", "primaryRange"));
  EXPECT_FALSE(zero_must_be_in_range("scatter", "primaryRange"));
}

TEST(AxisHandles, IntervalHandlePerSide) {
  Geometry g = left_axis();
  // The handle sits at the first tick from zero, 300 - 20 * 2 = 260, and 10 px off the axis line
  // at x 50. The side decides the direction of those 10 px.
  EXPECT_EQ(interval_handle(g, 20), (std::pair{60.0, 260.0}));
  g.side = 1;
  EXPECT_EQ(interval_handle(g, 20), (std::pair{40.0, 260.0}));
  Geometry h{0, 100, 0, 400, 0, 300, 30, 3};  // bottom axis starting at x 30
  // Tick 25 of 100 over 400 px is 100, plus the start at 30.
  EXPECT_EQ(interval_handle(h, 25), (std::pair{130.0, 290.0}));
  h.side = 2;
  EXPECT_EQ(interval_handle(h, 25), (std::pair{130.0, 310.0}));
  Geometry negative{-100, 0, 300, 100, 50, 0, 0, 0};
  // The axis has no positive part, so the tick is taken on the negative side: 300 - 80 * 2 = 140.
  EXPECT_EQ(interval_handle(negative, 20), (std::pair{60.0, 140.0}));  // at -20
  EXPECT_EQ(interval_handle(left_axis(), 500), (std::pair{60.0, 100.0}));  // clamped to the maximum
}

TEST(AxisBoundsResizeDrag, StepsWithoutOptions) {
  AxisBoundsResizeDrag d(bar_setup(10, 80, 0, true));
  EXPECT_EQ(d.steps, (std::vector<double>{2.5, 4, 5, 8, 10, 20, 25, 40, 50, 80, 100}));
  BoundsSetup with = bar_setup(10, 80, 0, true);
  with.options = {30, 1};
  AxisBoundsResizeDrag o(with);
  EXPECT_EQ(o.steps, (std::vector<double>{30, 2.5, 4, 5, 8, 10, 20, 25, 40, 50, 80, 100}));
  // Option 1 is absent from the steps but still sets the minimum step; option 30 goes in front, so
  // the list is not sorted.
  EXPECT_EQ(o.min_step, 1);
}

TEST(AxisBoundsResizeDrag, SnapTriesNearestThenLargerStep) {
  AxisBoundsResizeDrag d(bar_setup(10, 80, 0, true));
  // Replaces the generated steps so that the candidates can be worked out by hand.
  d.steps = {5, 10};
  std::vector<double> tried;
  const OptionsFor record = [&](double lo, double) -> std::optional<std::vector<double>> {
    tried.push_back(lo);
    return std::vector<double>{1000};  // accepts nothing
  };
  EXPECT_EQ(d.snap(record, 37.3), 35);  // none accepted: the nearest
  // 30 and 40 are multiples of both steps, yet each candidate is offered once.
  EXPECT_EQ(tried, (std::vector<double>{35, 40, 30, 50}));
  const OptionsFor tens = [](double, double) -> std::optional<std::vector<double>> { return std::vector{10.0}; };
  // 35 is no multiple of 10, so the next candidate, 40, is taken. Without a callback the nearest
  // value stands unchecked.
  EXPECT_EQ(d.snap(tens, 37.3), 40);
  EXPECT_EQ(d.snap(nullptr, 37.3), 35);
}

// The raw values are multiples of the only step, 5, so snapping leaves them alone and the outcome
// depends on the checks. For 20 both rules are broken and the clipping message is expected, so the
// data check comes before the zero check.
TEST(AxisBoundsResizeDrag, MinimumRefusals) {
  struct Case {
    double data_min, data_max;
    bool zero;
    double raw;
    std::optional<double> accepted;
    const char* refusal;
  } cases[] = {
      {10, 80, true, 5, std::nullopt, "min would exceed the data or zero"},
      {10, 80, true, -5, -5, nullptr},
      {10, 80, true, 20, std::nullopt, "min would clip data"},
      {10, 80, false, 5, 5, nullptr},  // a line chart
  };
  for (const auto& c : cases) {
    BoundsSetup s = bar_setup(c.data_min, c.data_max, 0, c.zero);
    AxisBoundsResizeDrag d(s);
    d.steps = {5};
    const bool ok = d.on_move(nullptr, 0, y_of(c.raw));
    EXPECT_EQ(ok, c.accepted.has_value()) << c.raw;
    EXPECT_EQ(d.cur_min, c.accepted);
    if (c.refusal) {
      EXPECT_EQ(d.refusal, c.refusal);
    } else {
      EXPECT_FALSE(d.refusal);
    }
  }
}

TEST(AxisBoundsResizeDrag, MagnitudeCapAndOtherBound) {
  BoundsSetup s = bar_setup(0, 10, 0, false);
  AxisBoundsResizeDrag d(s);
  d.steps = {1};
  EXPECT_FALSE(d.on_move(nullptr, 0, y_of(-496)));
  EXPECT_EQ(d.refusal, "min exceeds the orders of magnitude cap");
  // The limit itself is allowed: -495 passes where -496 was refused.
  EXPECT_TRUE(d.on_move(nullptr, 0, y_of(-495)));
  EXPECT_EQ(d.cur_min, -495);

  BoundsSetup m = bar_setup(0, 10, 1, true);
  m.custom_min = 20;
  AxisBoundsResizeDrag up(m);
  up.steps = {1};
  // 15 clears the data maximum of 10 but lies below the custom minimum of 20.
  EXPECT_FALSE(up.on_move(nullptr, 0, y_of(15)));
  EXPECT_EQ(up.refusal, "crosses the other bound");
  // 5 is below both, and the data check reports first.
  EXPECT_FALSE(up.on_move(nullptr, 0, y_of(5)));
  EXPECT_EQ(up.refusal, "max would clip data");

  BoundsSetup flat = bar_setup(0, 10, 0, false);
  // Start and end on the same pixel leave no scale to turn a pointer into a value.
  flat.geometry.end_px = flat.geometry.start_px;
  AxisBoundsResizeDrag degenerate(flat);
  EXPECT_FALSE(degenerate.on_move(nullptr, 0, 10));
  EXPECT_EQ(degenerate.refusal, "invalid raw value from frozen scale");
}

TEST(AxisBoundsResizeDrag, WritesAndHandle) {
  BoundsSetup s = bar_setup(10, 80, 0, true);
  s.custom_min = -5;
  AxisBoundsResizeDrag d(s);
  EXPECT_TRUE(d.on_up().empty());
  d.steps = {5};
  ASSERT_TRUE(d.on_move(nullptr, 0, y_of(-10)));
  EXPECT_EQ(d.on_up(), Writes{Write::number("axes.left.labels.customMin", -10)});
  // The handle uses the given geometry beyond its range: -10 lies 20 px below the axis start at
  // 300.
  EXPECT_EQ(d.handle(left_axis()), (std::pair{50.0, 320.0}));
  d.cur_min.reset();
  d.last.reset();
  // The setup had a custom minimum of -5, so having none now is a change and must be written as
  // null. The handle falls back to the axis minimum.
  EXPECT_EQ(d.on_up(), Writes{Write::null("axes.left.labels.customMin")});
  EXPECT_EQ(d.handle(left_axis()), (std::pair{50.0, 300.0}));
}

TEST(AxisTickIntervalResizeDrag, PicksNearestAnchorAndClearsBounds) {
  auto d = AxisTickIntervalResizeDrag::make(left_axis(), {10, 20, 50}, true, false, true, true, 20, 0);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->selected, 1u);
  EXPECT_EQ(d->handle(), (std::pair{60.0, 260.0}));
  EXPECT_FALSE(d->on_move(0, 150));  // 50 is at y 200: too far
  EXPECT_TRUE(d->on_move(0, 205));
  EXPECT_EQ(d->interval(), 50);
  EXPECT_FALSE(d->on_move(0, 205));
  // The anchor for 20 lies at y 260, 2 px from the pointer.
  EXPECT_TRUE(d->on_move(0, 262));
  EXPECT_EQ(d->interval(), 20);
  // Back on the start interval: the custom bounds still go.
  EXPECT_EQ(d->on_up(), (Writes{Write::null("axes.left.labels.customMin"), Write::null("axes.left.labels.customMax")}));
  d->on_move(0, 281);
  // The interval comes after the cleared bounds, so it is the last write.
  EXPECT_EQ(d->on_up().back(), Write::number("axes.left.labels.preferredTickInterval", 10));
  const auto marks = d->anchors();
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[0].colour, "#E65100");
  // Interval 10 is selected now, so its mark has another colour and reaches 4 px further than the
  // others.
  EXPECT_EQ(marks[0].x2, 64);
  EXPECT_EQ(marks[1].colour, "#F57C00");
  EXPECT_EQ(marks[1].x2, 60);
}

}  // namespace axis_test
