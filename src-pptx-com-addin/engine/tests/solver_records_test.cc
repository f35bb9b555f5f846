/*
 * Checks solver helpers on hand-made values: fit_pair, which shrinks two facing edge stacks into a
 * length, same_requests, which compares request tables, and plot_of, which turns four edge totals
 * into the plot rectangle. No chart is loaded and no pass is run.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/solver/solver.h"

namespace plv_pptx_engine::solver {
namespace solver_records_test {

using requests::Request;
using requests::RequestTable;

// The outer item spans 0 to a and the inner one a to a + b, so inner shows whether both ends of a
// span are scaled.
bar::Stack two_items(double a, double b) {
  return bar::stacked({{"outer", a, true}, {"inner", b, true}});
}

// The room is the length less 12, and both stacks are scaled by room / (near + far): 100 / 160 =
// 0.625 turns totals of 100 and 60 into 62.5 and 37.5.
TEST(SolverFitPair, ScalesTotalsAndSpansButNotSizes) {
  struct Case {
    double near, far, length, k;
  };
  const Case cases[] = {
      {100, 60, 112, 0.625},    // room 100 of 160
      {30, 20, 61, 49.0 / 50},  // room 49 of 50
      {30, 20, 10, 0},          // no room at all
  };
  for (const Case& c : cases) {
    bar::Stack near = two_items(c.near * 0.25, c.near * 0.75);
    bar::Stack far = two_items(c.far * 0.5, c.far * 0.5);
    fit_pair(near, far, c.length);
    EXPECT_DOUBLE_EQ(near.total, c.near * c.k) << c.length;
    EXPECT_DOUBLE_EQ(far.total, c.far * c.k) << c.length;
    EXPECT_DOUBLE_EQ(near.get("inner").start, c.near * 0.25 * c.k);
    EXPECT_DOUBLE_EQ(near.get("inner").end, c.near * c.k);
    EXPECT_DOUBLE_EQ(near.get("inner").size, c.near * 0.75);
    EXPECT_DOUBLE_EQ(near.items[1].size, c.near * 0.75);
  }
}

TEST(SolverFitPair, LeavesStacksThatFit) {
  bar::Stack near = two_items(10, 20);
  bar::Stack far = two_items(10, 10);
  const bar::Stack n0 = near, f0 = far;
  fit_pair(near, far, 62);  // room 50 = totals
  EXPECT_EQ(near.total, n0.total);
  EXPECT_EQ(far.spans, f0.spans);
  bar::Stack empty_a, empty_b;
  // Two empty stacks add up to 0, and the total has to stay 0 and not become NaN from 0 / 0.
  fit_pair(empty_a, empty_b, 0);
  EXPECT_EQ(empty_a.total, 0);
}

TEST(SolverFitPair, NanLengthStillShrinks) {
  bar::Stack near = two_items(10, 20);
  bar::Stack far = two_items(10, 10);
  fit_pair(near, far, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(near.total, 0);  // k = 0: a NaN room is not above 0
  EXPECT_EQ(far.get("inner").end, 0);
}

TEST(SolverSameRequests, OrderInsensitiveExactAmounts) {
  const RequestTable a{{"top", {{"b", 2}, {"a", 1}}}, {"left", {{"x", 3}}}};
  const RequestTable reordered{{"left", {{"x", 3}}}, {"top", {{"a", 1}, {"b", 2}}}};
  EXPECT_TRUE(same_requests(a, reordered));
  RequestTable nudged = reordered;
  // One floating-point step is enough to differ, as amounts are compared with no tolerance.
  nudged["top"][1].amount = std::nextafter(2.0, 3.0);
  EXPECT_FALSE(same_requests(a, nudged));
  EXPECT_FALSE(same_requests(a, RequestTable{{"top", {{"b", 2}, {"a", 1}}}}));
  // An edge present only as an empty list equals an absent edge.
  EXPECT_TRUE(same_requests(RequestTable{{"right", {}}}, RequestTable{}));
  const RequestTable nan{{"top", {{"a", std::nan("")}}}};
  // NaN equals nothing, itself included, so a table holding one differs even from itself.
  EXPECT_FALSE(same_requests(nan, nan));
  // Equal names keep their order: a duplicate name with swapped amounts differs.
  EXPECT_FALSE(same_requests(RequestTable{{"top", {{"a", 1}, {"a", 2}}}},
                             RequestTable{{"top", {{"a", 2}, {"a", 1}}}}));
}

TEST(SolverPlot, FromStackTotals) {
  // Width is 800 - 40 - 20 = 740 and height 450 - 30 - 50 = 370.
  EXPECT_EQ(plot_of(800, 450, 40, 20, 30, 50), (plv_pptx_scene::Rect{40, 30, 740, 370}));
}

}  // namespace solver_records_test
}  // namespace plv_pptx_engine::solver
