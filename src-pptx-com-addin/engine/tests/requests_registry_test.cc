/*
 * Checks how padding requests are stored, how two facing edges share the room between them, and
 * which request families run for a chart. Storing and solving are tested on bare numbers. The
 * family tests build a chart from JSON and set its scale, value range and paddings by hand, which
 * has to happen before the families run or the inputs are taken. Requests end up in a table keyed
 * by edge name, where each edge holds a list of named amounts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plv_pptx_engine/requests/requests.h"
#include "requests_fixture.h"

namespace plv_pptx_engine::requests {
namespace requests_registry_test {

using testing::Fixture;

TEST(RequestsRegister, OnlyFinitePositiveAmountsAreStored) {
  // Negative zero is listed because it compares equal to 0, and NaN because it fails every ordered
  // comparison, so a test written as "amount <= 0" would let it through.
  const double bad[] = {0, -0.0, -3, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (double amount : bad) {
    RequestTable table;
    register_request(table, "top", "x", amount);
    EXPECT_TRUE(table.empty()) << amount;
  }
  RequestTable table;
  // The same name twice on one edge gives two entries in call order: requests are neither merged
  // nor replaced by the larger one.
  register_request(table, "left", "first-x-label", 0.4);
  register_request(table, "left", "first-x-label", 7);
  register_request(table, "top", "value-axis-top-label", 3);
  ASSERT_EQ(table.size(), 2u);
  const std::vector<Request> want = {{"first-x-label", 0.4}, {"first-x-label", 7}};
  EXPECT_EQ(table.at("left"), want);
  // Edges are kept in byte order of their names.
  EXPECT_EQ(table.begin()->first, "left");
}

// A demand {size, fraction} needs a padding of size - fraction x plot, where the plot is what
// remains of the room after both paddings. The two edges therefore depend on each other and must
// be solved together.
TEST(RequestsJointSolve, SharesTheRoomBetweenTwoEdges) {
  struct Case {
    const char* name;
    std::vector<Demand> near, far;
    double room;
    double want_near, want_far;
  };
  const Case cases[] = {
      {"fixed near only", {{30, 0}}, {}, 200, 30, 0},
      {"anchored mid-plot needs nothing", {{50, 0.5}}, {}, 100, 0, 0},
      {"nothing asked", {}, {}, 100, 0, 0},
      // Both labels of 25 px centred a quarter in: the plot of L leaves
      // 25 - 0.25 L on each side, so L = 100 - 2 (25 - 0.25 L) = 100.
      {"two quarter labels", {{25, 0.25}}, {{25, 0.25}}, 100, 0, 0},
      // 40 px centred a quarter into a plot of 60 (15 px in) needs 25.
      {"two quarter labels, tight room", {{40, 0.25}}, {{30, 0.25}}, 100, 25, 15},
      // Fractions that leave no plot give nothing.
      {"fractions fill the plot", {{10, 0.5}}, {{10, 0.5}}, 100, 0, 0},
      // Paddings that take the whole room leave no plot: nothing is asked.
      {"more than the room", {{80, 0}}, {{80, 0}}, 100, 0, 0},
      {"exactly the room", {{60, 0}}, {{40, 0}}, 100, 0, 0},
      {"within the room", {{60, 0}}, {{30, 0}}, 100, 60, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [near, far] = solve_joint_multi(c.near, c.far, c.room);
    // Compared without tolerance, so the solver has to land on these exact numbers.
    EXPECT_EQ(near, c.want_near);
    EXPECT_EQ(far, c.want_far);
  }
}

// With the plot at the full 100, the second near demand needs 55 - 50 = 5, so the fixed 10 binds.
// But 10 and 40 leave a plot of 50, where that demand needs 55 - 25 = 30. It is met exactly at
// near = 50: the plot is then 10, and 55 - 5 = 50.
TEST(RequestsJointSolve, RepairRaisesPaddingsUntilEveryDemandHolds) {
  // The binding demand at L = room understates the need once the paddings
  // shrink the plot: the repair stage raises the padding to cover it.
  auto [near, far] = solve_joint_multi({{10, 0}, {55, 0.5}}, {{40, 0}}, 100);
  EXPECT_GE(near, 10);
  EXPECT_EQ(far, 40);
  const double plot = 100 - near - far;
  // Recomputes the demand from the plot that the returned paddings leave, allowing half a pixel of
  // slack.
  EXPECT_LE(55 - 0.5 * plot, near + 0.5);
}

TEST(RequestsInitiate, ArrowFamiliesAreLeftOutOnRequest) {
  Fixture f(R"({"chartType": "clusteredBar", "canvas": {"width": 400, "height": 300},
      "annotations": {"totals": {"visible": true},
        "cagrs": {"a": {"start": 0, "end": 1}}, "differenceArrows": {"a": {"start": 0, "end": 1}}},
      "seriesData": [["", "A", "B"], ["s", 10, 20]]})");
  // Bar B stands at the top of the scale, so it ends at y 40, just where the top stack (30 + 10)
  // ends. Its total label has no free room there and has to ask for more.
  f.scale(0, 20);
  f.frame.value_range = {250, 40};
  f.frame.top = testing::padding("topChartPadding", 30, 10);
  for (bool include : {false, true}) {
    SCOPED_TRACE(include);
    RequestTable table = f.initiate(include);
    const std::vector<Request>* top = requests_on(table, "top");
    ASSERT_NE(top, nullptr);
    bool totals = false;
    // Leaving the arrow families out must not take the totals with them, so the totals request is
    // looked for in both rounds.
    for (const Request& r : *top) {
      if (!include) {
        EXPECT_EQ(r.name.find("arrows"), std::string::npos) << r.name;
      }
      totals = totals || r.name == "clustered-bar-totals-top-padding";
    }
    EXPECT_TRUE(totals);
  }
}

TEST(RequestsFamilies, TableOrderAndUnportedFamilies) {
  const auto table = families();
  // The count and the checked positions pin the table's order: adding, removing or moving a family
  // means updating them here.
  ASSERT_EQ(table.size(), 22u);
  EXPECT_EQ(table[0].description, "stacked totals, top");
  EXPECT_EQ(table[18].description, "continuous axis edge labels");
  EXPECT_EQ(table[21].description, "value axis top label");
  std::size_t with_arrow = 0;
  for (const Family& f : table) {
    if (f.description.find("arrow") != std::string_view::npos) ++with_arrow;
  }
  EXPECT_EQ(with_arrow, 5u);

  const char* line = R"({"chartType": "line", "orientation": "%s",
      "annotations": {"dataLabels": {"visible": [false, true]}},
      "seriesData": [["", "A"], ["s", 1]]})";
  for (const char* orientation : {"horizontal", "vertical"}) {
    std::string doc = line;
    // The %s is a plain marker replaced by hand, not a printf format.
    doc.replace(doc.find("%s"), 2, orientation);
    Fixture f(doc);
    const std::vector<std::string> got = unported(f.chart);
    const bool listed = std::find(got.begin(), got.end(),
                                  "data labels or arrows on a horizontal line") != got.end();
    EXPECT_EQ(listed, std::string(orientation) == "horizontal") << orientation;
    // A family whose step asks for nothing is never listed.
    EXPECT_EQ(std::find(got.begin(), got.end(), "level line side padding"), got.end());
  }
}

TEST(RequestsValuePosition, BreaksCountOnlyOnHorizontalCharts) {
  for (const char* orientation : {"horizontal", "vertical"}) {
    SCOPED_TRACE(orientation);
    Fixture f(std::string(R"({"chartType": "clusteredBar", "orientation": ")") + orientation +
              R"(", "seriesData": [["", "A"], ["s", 1]]})");
    f.scale(0, 100);
    // A break from 20 to 80 takes most of the scale away, so a position that honours it cannot
    // match the linear one. Without the break, 90 stands at 210 x 0.9 = 189.
    f.values.breaks = {bar::AxisBreak{20, 80, 10}};
    f.frame.value_range = {0, 210};
    const bar::Inputs in = f.inputs();
    const Context context{in, f.values, f.frame, f.switches};
    const double linear = 0 + 210 * ((90.0 - 0) / (100 - 0));
    const double got = value_position(context, 90);
    if (std::string(orientation) == "horizontal") {
      EXPECT_NEAR(got, f.values.offset(90, 210), 1e-9);
      EXPECT_NE(got, linear);
    } else {
      // Compared exactly, while the horizontal case has a tolerance: a reordered formula in
      // value_position could fail here by the last bit.
      EXPECT_EQ(got, linear);
    }
  }
}

}  // namespace requests_registry_test
}  // namespace plv_pptx_engine::requests
