#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/requests/edge_labels.h"
#include "requests_fixture.h"

namespace plv_pptx_engine::requests {
namespace requests_edge_labels_test {

using testing::amount;
using testing::Fixture;
using testing::padding;

// A horizontal bar chart whose value axes are given; the plot runs from x 0
// to 300 of the value range, the scale from 3 to 97.
Fixture edge_chart(const std::string& axes, const std::string& orientation = "horizontal") {
  Fixture f(R"({"chartType": "clusteredBar", "orientation": ")" + orientation +
            R"(", "canvas": {"width": 400, "height": 300}, "axes": )" + axes +
            R"(, "seriesData": [["", "A"], ["s", 50]]})");
  f.scale(3, 97, 0);
  f.frame.value_range = {0, 300};
  return f;
}

double w(double value, double px) { return bar::text_width(bar::plain_number(value), "Arial", px); }

// The left and right amounts for end labels `first` and `last` at `px`.
std::pair<double, double> expected(double first, double last, double px, double room_left = 0,
                                   double room_right = 0) {
  const double pos_first = 300 * (first - 3) / 94;
  const double pos_last = 300 * (last - 3) / 94;
  const double need_left = std::max(w(first, px) * 0.5 - std::max(pos_first, 0.0), 0.0) + 2;
  const double need_right = std::max(w(last, px) * 0.5 - std::max(300 - pos_last, 0.0), 0.0) + 2;
  return {std::floor(std::max(need_left - room_left, 0.0) + 0.5),
          std::floor(std::max(need_right - room_right, 0.0) + 0.5)};
}

TEST(RequestsEdgeLabels, EndLabelsFollowTheTickStep) {
  struct Case {
    const char* name;
    double interval;
    const char* preferred;
    double first, last;
  };
  const Case cases[] = {
      {"tick interval", 10, "", 10, 90},
      {"preferred interval", 0, R"(, "preferredTickInterval": 25)", 25, 75},
      {"no step", 0, "", 3, 97},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = edge_chart(std::string(R"({"bottom": {"id": "primaryRange", "labels": {"fontSize": 100)") +
                           c.preferred + "}}}");
    f.scale(3, 97, c.interval);
    RequestTable t = f.run(continuous_edge_labels);
    const auto [left, right] = expected(c.first, c.last, 133.3);
    EXPECT_EQ(amount(t, "left", "continuous-edge-label-left"), left);
    EXPECT_EQ(amount(t, "right", "continuous-edge-label-right"), right);
  }
}

TEST(RequestsEdgeLabels, LabelsInsideThePlotStillKeepTheMargin) {
  // Small labels well inside and no chart paddings: 2 px on each side.
  Fixture f = edge_chart(R"({"bottom": {"id": "primaryRange", "labels": {"fontSize": 1}}})");
  f.scale(3, 97, 10);
  RequestTable t = f.run(continuous_edge_labels);
  EXPECT_EQ(amount(t, "left", "continuous-edge-label-left"), 2);
  EXPECT_EQ(amount(t, "right", "continuous-edge-label-right"), 2);

  // The room of the stacks' items outside the chart paddings counts.
  f.frame.left = padding("leftChartPadding", 5, 0);
  f.frame.right = padding("rightChartPadding", 1.5, 0);
  t = f.run(continuous_edge_labels);
  EXPECT_EQ(requests_on(t, "left"), nullptr);
  EXPECT_EQ(amount(t, "right", "continuous-edge-label-right"), 1);  // 2 - 1.5 = 0.5 rounds up
}

TEST(RequestsEdgeLabels, AxesThatTakeNoPartAskNothing) {
  const char* cases[] = {
      R"({"bottom": {"id": "domain"}, "top": {"id": "other"}})",
      R"({"bottom": {"id": "primaryRange", "visible": false}})",
      R"({"bottom": {"id": "primaryRange", "labels": {"visible": false}}})",
      // No secondary scale: the secondary axis is skipped.
      R"({"bottom": {"id": "secondaryRange"}})",
  };
  for (const char* axes : cases) {
    SCOPED_TRACE(axes);
    EXPECT_TRUE(edge_chart(axes).run(continuous_edge_labels).empty());
  }
  // Vertical charts have no continuous axis along their width.
  EXPECT_TRUE(edge_chart(R"({"bottom": {"id": "primaryRange"}})", "vertical")
                  .run(continuous_edge_labels)
                  .empty());
}

TEST(RequestsEdgeLabels, EachEdgeKeepsTheLargerNeedOfTwoAxes) {
  Fixture f = edge_chart(R"({"bottom": {"id": "primaryRange", "labels": {"fontSize": 100}},
                              "top": {"id": "primaryRange", "labels": {"fontSize": 150}}})");
  RequestTable t = f.run(continuous_edge_labels);
  const auto [left, right] = expected(3, 97, 150 * 1.333);
  EXPECT_EQ(amount(t, "left", "continuous-edge-label-left"), left);
  EXPECT_EQ(amount(t, "right", "continuous-edge-label-right"), right);
}

TEST(RequestsEdgeLabels, LabelsWithoutASizeAreMeasuredAtTwelvePoints) {
  Fixture f = edge_chart(R"({"bottom": {"id": "primaryRange"}})");
  f.scale(0, 100, 0);
  RequestTable t = f.run(continuous_edge_labels);
  // "0" centred on the left edge: half its width at 15.996 px, plus 2.
  const double want = std::floor(w(0, 15.996) * 0.5 + 2 + 0.5);
  EXPECT_EQ(amount(t, "left", "continuous-edge-label-left"), want);
  EXPECT_GT(want, 2);
}

}  // namespace requests_edge_labels_test
}  // namespace plv_pptx_engine::requests
