#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "plv_pptx_engine/requests/pie.h"
#include "requests_fixture.h"

namespace plv_pptx_engine::requests {
namespace requests_pie_test {

using testing::Fixture;
using testing::json;

TEST(RequestsPieValues, CellsReadAsLeadingDecimalNumbers) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* cell;  // JSON text
    double want;       // NaN: no number
  };
  const Case cases[] = {
      {"12", 12},
      {"-2.5", -2.5},
      {R"("  3.5kg")", 3.5},
      {R"("1e5")", 1e5},
      {R"("1e")", 1},
      {R"("2e+")", 2},
      {R"("-.5")", -0.5},
      {R"("5.")", 5},
      {R"("+7")", 7},
      {R"("1e-400")", 0},
      {R"("1e400")", inf},
      {R"("Infinity")", inf},
      {R"("-INF")", -inf},
      {R"("nan")", std::nan("")},
      {R"("abc")", std::nan("")},
      {R"(".")", std::nan("")},
      {R"("")", std::nan("")},
      {"true", std::nan("")},
      {"null", std::nan("")},
      {"[1]", std::nan("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    const double got = pie_cell_number(json(c.cell));
    if (std::isnan(c.want)) {
      EXPECT_TRUE(std::isnan(got)) << got;
    } else {
      EXPECT_EQ(got, c.want);
    }
  }
}

TEST(RequestsPieValues, RowsWithALabelOrAValueMakeSlices) {
  const plv_json::Value doc = json(R"({"chartType": "pie", "seriesData": [
      ["", "Value"], ["a", 3], ["", 4], ["", ""], [0, null], [false, "2x"], "row", ["only label"],
      ["b", "1e999"]]})");
  const std::vector<double> got = pie_slice_values(doc);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], 3);
  EXPECT_EQ(got[1], 4);
  EXPECT_EQ(got[2], 2);
  EXPECT_TRUE(std::isnan(got[3]));  // a label without a value
  EXPECT_TRUE(std::isnan(got[4]));  // not finite: no angle
  EXPECT_TRUE(pie_slice_values(json(R"({"seriesData": [["", "v"]]})")).empty());
  EXPECT_TRUE(pie_slice_values(json(R"({"seriesData": {"a": 1}})")).empty());
}

Fixture pie_chart(const std::string& kind, const std::string& labels, double width,
                  const std::string& rows = R"(, ["a", 3], ["b", 1], ["c", 2], ["d", 2])") {
  Fixture f(R"({"chartType": ")" + kind + R"(", "canvas": {"width": )" + std::to_string(width) +
            R"(, "height": 300}, "seriesLabels": )" + labels +
            R"(, "seriesData": [["", "Value"])" + rows + "]}");
  f.frame.top = testing::padding("topChartPadding", 0, 10);
  f.frame.bottom = testing::padding("bottomChartPadding", 0, 10);
  f.frame.left = testing::padding("leftChartPadding", 0, 10);
  f.frame.right = testing::padding("rightChartPadding", 0, 10);
  return f;
}

double total_on(const RequestTable& t, const std::string& edge) {
  const std::vector<Request>* list = requests_on(t, edge);
  double sum = 0;
  if (list) {
    for (const Request& r : *list) {
      EXPECT_EQ(r.name, "pie-chart-series-labels-" + edge);
      sum += r.amount;
    }
  }
  return sum;
}

TEST(RequestsPieLabels, OnlyVisibleLabelsOfPiesWithSlicesAsk) {
  EXPECT_TRUE(pie_chart("pie", R"({"visible": "true"})", 400).run(pie_series_labels).empty());
  EXPECT_TRUE(pie_chart("pie", "{}", 400).run(pie_series_labels).empty());
  EXPECT_TRUE(pie_chart("pie", R"({"visible": true})", 400, "").run(pie_series_labels).empty());
  // Labels stacked just outside a 280 px pie reach past the 10 px paddings
  // at the top or bottom of a 300 px canvas.
  RequestTable t = pie_chart("pie", R"({"visible": true})", 400).run(pie_series_labels);
  EXPECT_GT(total_on(t, "top") + total_on(t, "bottom"), 0);
  // Donut charts do not run the family.
  Fixture donut = pie_chart("donut", R"({"visible": true})", 400);
  for (const auto& [edge, list] : donut.initiate()) {
    for (const Request& r : list) EXPECT_EQ(r.name.find("pie-chart"), std::string::npos);
  }
}

TEST(RequestsPieLabels, SideAmountsKeepFiftyPixelsForThePlot) {
  // A canvas 100 px wide whose stacks hold only their paddings: left and
  // right together get at most 100 - 50 px.
  RequestTable t = pie_chart("pie", R"({"visible": true})", 100).run(pie_series_labels);
  const double sides = total_on(t, "left") + total_on(t, "right");
  EXPECT_GT(sides, 0);
  EXPECT_LE(sides, 50 + 1);  // each side rounded on its own
  EXPECT_LE(total_on(t, "top") + total_on(t, "bottom"), 250 + 1);
}

TEST(RequestsPieLabels, LabelsWellInsideThePaddingsAskNothing) {
  // On a wide canvas the labels beside the pie stay far inside the left and
  // right paddings: the overflows are strongly negative and their halves
  // take the padding size below 0.
  Fixture f = pie_chart("pie", R"({"visible": true})", 2000);
  RequestTable t = f.run(pie_series_labels);
  EXPECT_EQ(requests_on(t, "left"), nullptr);
  EXPECT_EQ(requests_on(t, "right"), nullptr);

  // Slices of zero or negative value only: every slice has no angle, and
  // the family still finishes with finite requests.
  Fixture flat = pie_chart("pie", R"({"visible": true})", 400, R"(, ["a", 0], ["b", -2])");
  for (const auto& [edge, list] : flat.run(pie_series_labels)) {
    for (const Request& r : list) EXPECT_TRUE(std::isfinite(r.amount)) << edge;
  }
}

}  // namespace requests_pie_test
}  // namespace plv_pptx_engine::requests
