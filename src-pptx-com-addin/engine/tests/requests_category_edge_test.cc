#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/js_math/js_math.h"
#include "plv_pptx_engine/requests/category_edge.h"
#include "requests_fixture.h"

namespace plv_pptx_engine::requests {
namespace requests_category_edge_test {

using testing::amount;
using testing::Fixture;
using testing::padding;

Fixture labelled(const std::string& kind, double width, const std::string& header,
                 const std::string& labels = "{}") {
  return Fixture(R"({"chartType": ")" + kind + R"(", "canvas": {"width": )" +
                 std::to_string(width) + R"(, "height": 300}, "axes": {"bottom": {"id": "domain",
      "labels": )" + labels + R"(}}, "seriesData": [)" + header + R"(, ["s", 1, 2]]})");
}

RequestTable edge_requests(const Fixture& f, const axes::Fit& fit = {}) {
  const bar::Inputs in = f.inputs();
  RequestTable table;
  register_vertical_category_edge(in, f.frame.left, f.frame.right, fit, table);
  return table;
}

double label_w(const std::string& text) { return bar::text_width(text, "Arial", 15.996); }

TEST(RequestsCategoryEdge, HiddenLabelsOrNoCategoriesAskNothing) {
  Fixture hidden = labelled("clusteredBar", 60, R"(["", "Category", "Category"])",
                            R"({"visible": false})");
  EXPECT_TRUE(edge_requests(hidden).empty());
  Fixture empty(R"({"chartType": "clusteredBar", "canvas": {"width": 60, "height": 300},
      "seriesData": [[""], ["s"]]})");
  EXPECT_TRUE(edge_requests(empty).empty());
}

TEST(RequestsCategoryEdge, TwoEqualLabelsShareTheRoomSymmetrically) {
  // Fractions 0.25 and 0.75; every demand is (c, 0.25) on its near side with
  // c = w / 2 + 5. With room 100: L' = (100 - 2c) / 0.5 and the padding
  // c - 0.25 L' = 2c - 50 on each side.
  Fixture f = labelled("clusteredBar", 100, R"(["", "Category", "Category"])");
  const double c = label_w("Category") * 0.5 + 5;
  ASSERT_GT(2 * c - 50, 1);
  RequestTable t = edge_requests(f);
  EXPECT_EQ(amount(t, "left", "first-x-label"), std::floor(2 * c - 50 + 0.5));
  EXPECT_EQ(amount(t, "right", "final-x-label"), std::floor(2 * c - 50 + 0.5));

  // A wide canvas leaves both labels inside the plot.
  EXPECT_TRUE(edge_requests(labelled("clusteredBar", 1000, R"(["", "Category", "Category"])")).empty());
}

TEST(RequestsCategoryEdge, LineChartsAskForTheLabelOnThePlotEdge) {
  // The first category of a line chart stands on the plot's left edge: it
  // needs half its width plus 5, less the padding start, whatever the room.
  Fixture f = labelled("line", 2000, R"(["", "First category", "B"])");
  f.frame.left = padding("leftChartPadding", 3, 0);
  RequestTable t = edge_requests(f);
  EXPECT_EQ(amount(t, "left", "first-x-label"),
            std::floor(label_w("First category") * 0.5 + 5 - 3 + 0.5));
  EXPECT_EQ(amount(t, "right", "final-x-label"), std::floor(label_w("B") * 0.5 + 5 + 0.5));
}

TEST(RequestsCategoryEdge, RotatedLabelsReachOnlyToTheLeft) {
  // One category centred at 0.5: a left demand (c, 0.5) needs 2c - room
  // (room 150).
  const std::string header = R"(["", "A rather long label"])";
  struct Case {
    double angle;
    bool rotated;
  };
  for (const Case& c : {Case{-45, true}, Case{-1, false}, Case{1, false}}) {
    SCOPED_TRACE(c.angle);
    Fixture f(R"({"chartType": "clusteredBar", "canvas": {"width": 150, "height": 300},
        "seriesData": [)" + header + R"(, ["s", 1]]})");
    RequestTable t = edge_requests(f, axes::Fit{axes::CategoryFit::Rotate, c.angle});
    const double w = label_w("A rather long label");
    if (c.rotated) {
      const double theta = 45 * 0.017453292519943295;
      const double extent =
          js_math::sin(theta) * std::floor(15.996 * 1.1 + 0.5) + js_math::cos(theta) * w + 5;
      EXPECT_EQ(amount(t, "left", "first-x-label"), std::floor(2 * extent - 150 + 0.5));
      EXPECT_EQ(requests_on(t, "right"), nullptr);
    } else {
      // Unrotated, the centred label reaches as far to both sides and the
      // two fractions leave no plot to solve for: nothing is asked.
      EXPECT_TRUE(t.empty());
    }
  }
}

TEST(RequestsCategoryEdge, WrappedLabelsAreMeasuredByTheirWidestLine) {
  // In wrap mode a two-word label is measured by its longer line, which is
  // narrower than the whole label.
  const std::string header = R"(["", "Northern Territories", "B"])";
  Fixture plain = labelled("clusteredBar", 200, header);
  Fixture wrapped = labelled("clusteredBar", 200, header,
                             R"({"fitMechanism": "wrap", "wrapMaxLines": 2.7})");
  const double whole = amount(edge_requests(plain), "left", "first-x-label");
  const double by_line = amount(edge_requests(wrapped), "left", "first-x-label");
  ASSERT_FALSE(std::isnan(whole));
  EXPECT_TRUE(std::isnan(by_line) || by_line < whole);
}

}  // namespace requests_category_edge_test
}  // namespace plv_pptx_engine::requests
