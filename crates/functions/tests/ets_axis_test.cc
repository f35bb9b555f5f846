/*
 * Checks how a list of time points becomes a regular axis and is continued past its end. The first
 * tests hand sorted points to detect_axis and look at the kind of grid, its step and the positions
 * it gives. The timeline test works one layer higher, where points may be unsorted or repeated,
 * and adds the limits on empty slots and on length. Dates are serials built by ymd, so its date
 * system has to match the one given to the code under test.
 */
#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "cellwright_core/date.h"
#include "cellwright_functions/ets.h"

namespace cellwright_functions::ets {
namespace ets_axis_test {

using cellwright_core::date::DateSystem;

// The result is dereferenced without a check, so pass dates that exist in the chosen system.
double ymd(int y, int m, int d, DateSystem sys = DateSystem::D1900) {
  return *cellwright_core::date::serial_from_ymd(sys, y, m, d);
}

// A rejected input comes back as nullopt, but the error code is checked first, so an EXPECT_FALSE
// on this helper also demands Num.
std::optional<Axis> axis_of(std::vector<double> t, DateSystem sys = DateSystem::D1900) {
  auto r = detect_axis(t.data(), t.size(), sys);
  if (util::failed(r)) {
    EXPECT_EQ(std::get<1>(r), CellError::Num);
    return std::nullopt;
  }
  return std::get<0>(r);
}

TEST(EtsAxis, NumericGrids) {
  struct Case {
    std::vector<double> times;
    bool numeric;
    double step;
  };
  // The step is the smallest gap if the other gaps are whole multiples of it: 1, 2.5, 3 has gaps
  // 1.5 and 0.5, so 0.5 works, while 1.3 / 0.7 is not whole. The 2024 dates are quarters, yet both
  // gaps are 91 days, so the numeric grid wins over a month grid.
  const std::vector<Case> cases = {
      {{1, 2, 4, 5}, true, 1},
      {{1, 2.5, 3}, true, 0.5},
      {{1, 1.7, 3}, false, 0},
      {{ymd(2023, 1, 31), ymd(2023, 2, 28)}, true, 28},  // two points are always a numeric grid
      {{ymd(2024, 1, 15), ymd(2024, 4, 15), ymd(2024, 7, 15)}, true, 91},
  };
  for (const auto& c : cases) {
    auto a = axis_of(c.times);
    ASSERT_EQ(a.has_value(), c.numeric) << c.times[1];
    if (!a) continue;
    EXPECT_EQ(a->kind, Axis::Kind::Numeric);
    EXPECT_EQ(a->step, c.step);
    EXPECT_EQ(a->origin, c.times[0]);
  }
  // A difference within 1e-6 of a whole number of steps counts as on the grid.
  EXPECT_TRUE(axis_of({0, 1, 3.0000005}).has_value());
  EXPECT_FALSE(axis_of({0, 1, 3.00001}).has_value());
  EXPECT_FALSE(axis_of({5}).has_value());
}

TEST(EtsAxis, MonthGrids) {
  auto end_axis = axis_of({ymd(2023, 1, 31), ymd(2023, 2, 28), ymd(2023, 3, 31)});
  ASSERT_TRUE(end_axis);
  EXPECT_EQ(end_axis->kind, Axis::Kind::MonthEnd);
  EXPECT_EQ(end_axis->month_step, 1);
  // Months are counted as year * 12 plus a zero-based month, so January 2023 is exactly 2023 * 12.
  EXPECT_EQ(end_axis->month_origin, 2023 * 12);

  auto quarterly = axis_of({ymd(2023, 1, 15), ymd(2023, 4, 15), ymd(2023, 7, 15)});
  ASSERT_TRUE(quarterly);
  EXPECT_EQ(quarterly->kind, Axis::Kind::MonthSameDay);
  EXPECT_EQ(quarterly->month_step, 3);
  EXPECT_EQ(quarterly->day, 15u);
  EXPECT_EQ(quarterly->position(ymd(2023, 10, 15)), 3.0);

  // 29 February of a leap year is a month end.
  auto leap = axis_of({ymd(2024, 1, 31), ymd(2024, 2, 29), ymd(2024, 3, 31)});
  ASSERT_TRUE(leap);
  EXPECT_EQ(leap->kind, Axis::Kind::MonthEnd);

  EXPECT_FALSE(axis_of({ymd(2023, 1, 15), ymd(2023, 1, 20), ymd(2023, 2, 15)}));
  // Month grids need whole serials.
  EXPECT_FALSE(axis_of({ymd(2023, 1, 15), ymd(2023, 2, 15), ymd(2023, 3, 15) + 0.5}));

  // The 31st of July, August and October: one axis of the 31st with the
  // anchor clamped to shorter months.
  auto late = axis_of({ymd(2023, 7, 31), ymd(2023, 8, 31), ymd(2023, 10, 31)});
  ASSERT_TRUE(late);
  // These dates are month ends too, but a shared day number takes precedence; the January to March
  // dates above share none and become MonthEnd.
  EXPECT_EQ(late->kind, Axis::Kind::MonthSameDay);
  EXPECT_EQ(late->month_step, 1);
  EXPECT_EQ(late->position(ymd(2023, 9, 30)), 2.0);
  // The fraction is the distance in days from the anchor in the point's own month, over that
  // month's length: 15 September is 15 of 30 days before the 30th, and noon on 31 August is 0.5 of
  // 31 days past its anchor.
  EXPECT_EQ(late->position(ymd(2023, 9, 15)), 2.0 - 15.0 / 30);
  EXPECT_EQ(late->position(ymd(2023, 8, 31) + 0.5), 1.0 + 0.5 / 31);
}

TEST(EtsAxis, MonthLengths) {
  // The 1900 date system counts a 29 February 1900 that the calendar never had; the 1904 system
  // does not.
  EXPECT_EQ(month_length(1900, 2, DateSystem::D1900), 29);
  EXPECT_EQ(month_length(1900, 2, DateSystem::D1904), 28);
  EXPECT_EQ(month_length(2000, 2, DateSystem::D1900), 29);
  EXPECT_EQ(month_length(2100, 2, DateSystem::D1900), 28);
  EXPECT_EQ(month_length(2024, 2, DateSystem::D1900), 29);
  EXPECT_EQ(month_length(2023, 9, DateSystem::D1900), 30);
  EXPECT_EQ(month_length(2023, 12, DateSystem::D1900), 31);
}

TEST(EtsTimeline, DetectAndContinue) {
  {
    std::vector<double> t{ymd(2023, 10, 31), ymd(2023, 7, 31), ymd(2023, 8, 31), ymd(2023, 8, 31)};
    auto tl = Timeline::detect(t.data(), t.size(), DateSystem::D1900);
    ASSERT_TRUE(tl);
    // July is slot 0, August 1 and October 3. The repeated August date takes no slot of its own,
    // and September stays empty: 1 slot of 4, under the 30% limit.
    EXPECT_EQ(tl->last, 3);
    EXPECT_EQ(tl->after_last(1), ymd(2023, 11, 30));
    EXPECT_EQ(tl->after_last(2), ymd(2023, 12, 31));
    EXPECT_EQ(tl->after_last(4), ymd(2024, 2, 29));
  }
  {
    std::vector<double> t{ymd(2023, 1, 31), ymd(2023, 2, 28), ymd(2023, 3, 31)};
    auto tl = Timeline::detect(t.data(), t.size(), DateSystem::D1900);
    ASSERT_TRUE(tl);
    EXPECT_EQ(tl->after_last(1), ymd(2023, 4, 30));
  }
  {
    std::vector<double> t{ymd(2023, 1, 31, DateSystem::D1904), ymd(2023, 2, 28, DateSystem::D1904),
                          ymd(2023, 3, 31, DateSystem::D1904)};
    auto tl = Timeline::detect(t.data(), t.size(), DateSystem::D1904);
    ASSERT_TRUE(tl);
    EXPECT_EQ(tl->after_last(1), ymd(2023, 4, 30, DateSystem::D1904));
  }
  {
    std::vector<double> t{10, 12, 14};
    auto tl = Timeline::detect(t.data(), t.size(), DateSystem::D1900);
    ASSERT_TRUE(tl);
    EXPECT_EQ(tl->after_last(1), 16.0);
    EXPECT_EQ(tl->after_last(5), 24.0);
    EXPECT_EQ(tl->axis.position(13), 1.5);
  }
  // Ten slots: seven distinct points leave exactly 30% empty and pass; six do not.
  std::vector<double> seven{0, 1, 2, 4, 6, 8, 9};
  EXPECT_TRUE(Timeline::detect(seven.data(), seven.size(), DateSystem::D1900));
  std::vector<double> six{0, 1, 2, 4, 6, 9};
  EXPECT_FALSE(Timeline::detect(six.data(), six.size(), DateSystem::D1900));
  // Shapes the forecast functions reject.
  for (std::vector<double> bad : std::vector<std::vector<double>>{
           {1, NAN, 3}, {2, 2, 2}, {1, 1.7, 3}, {0, 1, 200000}}) {
    EXPECT_FALSE(Timeline::detect(bad.data(), bad.size(), DateSystem::D1900)) << bad[1];
  }
  // At most 200,000 slots: last index 199,999.
  std::vector<double> dense(200000);
  for (std::size_t i = 0; i < dense.size(); ++i) dense[i] = static_cast<double>(i);
  EXPECT_TRUE(Timeline::detect(dense.data(), dense.size(), DateSystem::D1900));
  dense.push_back(200000);
  EXPECT_FALSE(Timeline::detect(dense.data(), dense.size(), DateSystem::D1900));
}

}  // namespace
}  // namespace cellwright_functions::ets
