#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plv_pptx_engine/bar/side_stacks.h"
#include "plv_pptx_engine/requests/columns.h"
#include "requests_fixture.h"

namespace plv_pptx_engine::requests {
namespace requests_columns_test {

using testing::amount;
using testing::Fixture;
using testing::padding;

// A vertical chart on a 400 x 300 canvas whose scale runs from -60 to 150
// over the plot from y 250 up to y 40: pos(v) = 190 - v. The top padding
// item starts 30 px from the canvas top and is 10 px deep.
Fixture column_chart(const std::string& kind, const std::string& grid,
                     const std::string& totals = R"({"visible": true})") {
  Fixture f(R"({"chartType": ")" + kind + R"(", "canvas": {"width": 400, "height": 300},
      "annotations": {"totals": )" + totals + R"(}, "seriesData": )" + grid + "}");
  f.scale(-60, 150);
  f.frame.value_range = {250, 40};
  f.frame.top = padding("topChartPadding", 30, 10);
  f.frame.bottom = padding("bottomChartPadding", 6, 0);
  return f;
}

TEST(RequestsColumnsStacked, TotalsAboveAndBelowTheStacks) {
  struct Case {
    const char* name;
    const char* grid;
    const char* totals;
    double top;     // NaN: no request
    double bottom;  // NaN: no request
    const char* kind = "stackedBar";
  };
  const double none = std::nan("");
  const Case cases[] = {
      // Stack A ends at y -10.5: the label top 19.5 px higher, 60 px above
      // the padding start. Stack B is net negative and hangs below, its label
      // bottom at 15 + 240 + 3.5 + 1 = 259.5, 9.5 px below the plot.
      {"positive and negative stacks", R"([["", "A", "B"], ["s0", 200.5, -50], ["s1", 0, 20]])",
       R"({"visible": true})", 70, 9.5},
      // Font size 12 makes the label 18 px high instead of 15.
      {"font size 12", R"([["", "A", "B"], ["s0", 200.5, -50], ["s1", 0, 20]])",
       R"({"visible": true, "fontSize": 12})", 73, 12.5},
      // Every stack net negative: nothing asked on top.
      {"all negative", R"([["", "A"], ["s0", -10], ["s1", -5]])", R"({"visible": true})", none,
       none},
      // A label top exactly 1 px inside the padding start keeps the padding.
      {"label at the padding", R"([["", "A"], ["s0", 140.5]])", R"({"visible": true})", 10, none},
      // A bar Mekko draws no column of width 0 or below, nor its total: only
      // stack A (150, its label top 20.5) asks for room.
      {"bar Mekko columns without width",
       R"([["", "A", "B", "C"], ["Width", 1, 0, -1], ["s0", 150, 200.5, -50], ["s1", 0, 0, 20]])",
       R"({"visible": true})", 20, none, "barMekko"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = column_chart(c.kind, c.grid, c.totals);
    f.values = bar::values(f.chart);
    f.scale(-60, 150);
    RequestTable top = f.run(stacked_top);
    RequestTable bottom = f.run(stacked_bottom);
    const double got_top = amount(top, "top", "stacked-bar-totals-top-padding");
    const double got_bottom = amount(bottom, "bottom", "stacked-bar-totals-bottom-padding");
    if (std::isnan(c.top)) {
      EXPECT_TRUE(top.empty());
    } else {
      EXPECT_EQ(got_top, c.top);
    }
    if (std::isnan(c.bottom)) {
      EXPECT_TRUE(bottom.empty());
    } else {
      EXPECT_NEAR(got_bottom, c.bottom, 1e-9);
    }
  }
}

TEST(RequestsColumnsStacked, NoQualifyingStackAsksNothingEvenUnderADeepPadding) {
  Fixture f = column_chart("stackedBar", R"([["", "A"], ["s0", -10]])");
  f.frame.top = padding("topChartPadding", 0, 1200);
  EXPECT_TRUE(f.run(stacked_top).empty());
}

TEST(RequestsColumnsClustered, EveryBarCountsAndBottomAmountsStayUnrounded) {
  // Bars of 130.5 reach exactly 10 px below the padding start (a request of
  // 0, dropped); -42.9 reaches 2.4 px below the plot.
  Fixture f = column_chart("clusteredBar", R"([["", "A", "B"], ["s0", 130.5, -42.9], ["s1", 0, 1]])",
                           R"({"visible": false})");
  EXPECT_TRUE(f.run(clustered_top).empty());
  RequestTable bottom = f.run(clustered_bottom);
  EXPECT_NEAR(amount(bottom, "bottom", "clustered-bar-totals-bottom-padding"), 2.4, 1e-9);

  Fixture g = column_chart("clusteredBar", R"([["", "A"], ["s0", 1], ["s1", 200]])");
  // The 200 bar ends at y -10: 30 - (-10 - 19.5) = 59.5 -> 69.5 -> 70.
  EXPECT_EQ(amount(g.run(clustered_top), "top", "clustered-bar-totals-top-padding"), 70);
}

TEST(RequestsColumnsPercent, FixedRoomWhenAnyTotalShows) {
  struct Case {
    const char* totals;
    double want;  // NaN: nothing
  };
  const Case cases[] = {
      {R"({"visible": true, "fontSize": 14})", 20},
      {R"({"visible": true})", 6},
      {R"({"visible": false, "fontSize": 14})", std::nan("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.totals);
    Fixture f = column_chart("stackedBar100", R"([["", "A"], ["s0", 3]])", c.totals);
    RequestTable t = f.run(stacked100_top);
    if (std::isnan(c.want)) {
      EXPECT_TRUE(t.empty());
    } else {
      EXPECT_EQ(amount(t, "top", "stacked-bar-100-percent-totals-top-padding"), c.want);
    }
  }
}

TEST(RequestsColumnsWaterfall, LabelBoxesClampedToAThirdOfTheCanvas) {
  // A steep rise: the column's label sits high above the plot.
  Fixture f = column_chart("waterfall", R"([["", "A", "B"], ["s", 10, 400]])");
  RequestTable t = f.run(waterfall_top);
  EXPECT_EQ(amount(t, "top", "waterfall-totals-top-padding"), 100);  // 300 / 3

  // Column B (end 150) ends at y 40; its label top is 40 - 5 - 13.33 x
  // 0.905 - 0.5 = 22.43635, 7.56365 above the padding start.
  Fixture g = column_chart("waterfall", R"([["", "A", "B"], ["s", 10, 140]])");
  EXPECT_EQ(amount(g.run(waterfall_top), "top", "waterfall-totals-top-padding"), 18);

  // No rising column with a shown total: the current padding is asked
  // again, and a padding of 0 asks for nothing.
  Fixture h = column_chart("waterfall", R"([["", "A", "B"], ["s", 10, -5]])",
                           R"({"visible": false})");
  EXPECT_EQ(amount(h.run(waterfall_top), "top", "waterfall-totals-top-padding"), 10);
  h.frame.top = padding("topChartPadding", 30, 0);
  EXPECT_TRUE(h.run(waterfall_top).empty());
}

TEST(RequestsColumnsWaterfall, FallingColumnsAskBelowThePlot) {
  // B falls from 10 to -40: its label hangs below y 230 + 5. Column bottom
  // edge of the canvas less the padding start is 294.
  Fixture f = column_chart("waterfall", R"([["", "A", "B"], ["s", 10, -50]])");
  f.frame.bottom = padding("bottomChartPadding", 6, 4);
  f.frame.value_range = {250, 40};
  RequestTable t = f.run(waterfall_bottom);
  // anchor value base + negative = -40 at y 230; top = 235 - 13.33 x 0.181
  // - 0.5 = 232.08727; bottom = top + round(14.2631) + 1 = 247.08727; need =
  // 247.08727 - 294 < 0, amount round(4 - 46.9) < 0: nothing.
  EXPECT_TRUE(t.empty());
  f.frame.bottom = padding("bottomChartPadding", 60, 4);
  // need = 247.08727 - 240 = 7.08727 -> round(11.08727) = 11.
  EXPECT_EQ(amount(f.run(waterfall_bottom), "bottom", "waterfall-totals-bottom-padding"), 11);
}

TEST(RequestsColumnsAboveAxis, PositionAndScaleDecide) {
  struct Case {
    const char* position;
    double max;
    bool asks;
  };
  const Case cases[] = {
      {"top", 10, false}, {"top", 0, true}, {"top", -5, true}, {"chart-top", 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.position) + " " + std::to_string(c.max));
    Fixture f(std::string(R"({"chartType": "clusteredBar", "canvas": {"width": 400, "height": 300},
        "axes": {"bottom": {"labels": {"fontSize": 10, "position": ")") +
              c.position + R"("}}}, "seriesData": [["", "A"], ["s", 1]]})");
    f.scale(c.max - 20, c.max);
    RequestTable t = f.run(above_axis_labels);
    if (!c.asks) {
      EXPECT_TRUE(t.empty());
      continue;
    }
    // No side stacks: the plot spans the canvas and the band is not
    // measured; ceil(10 x 1.4) plus the label gap.
    const double gap = bar::axis_label_gap(f.chart.document["axes"]["bottom"]["labels"], nullptr);
    EXPECT_EQ(amount(t, "top", "above-axis-labels-top"), std::ceil(14 + gap));
  }
}

TEST(RequestsColumnsValueAxis, HalfTheTopLabelOfVisibleAxes) {
  struct Case {
    const char* axes;
    double want;  // NaN: nothing
  };
  const Case cases[] = {
      {R"({"left": {"id": "primaryRange", "labels": {"fontSize": 9}}})", std::nan("")},
      {R"({"left": {"id": "primaryRange", "visible": true, "labels": {"fontSize": 9}}})", 6},
      {R"({"left": {"id": "primaryRange", "visible": true}})", 8},
      {R"({"left": {"id": "primaryRange", "visible": true, "enabled": false}})", std::nan("")},
      {R"({"left": {"id": "primaryRange", "visible": true, "labels": {"visible": false}}})",
       std::nan("")},
      {R"({"left": {"id": "domain", "visible": true}})", std::nan("")},
      {R"({"left": {"id": "primaryRange", "visible": true, "labels": {"fontSize": 9}},
           "right": {"id": "secondaryRange", "visible": true, "labels": {"fontSize": 20}}})", 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axes);
    Fixture f(std::string(R"({"chartType": "clusteredBar", "axes": )") + c.axes +
              R"(, "seriesData": [["", "A"], ["s", 1]]})");
    RequestTable t = f.run(value_axis_top_label);
    if (std::isnan(c.want)) {
      EXPECT_TRUE(t.empty());
    } else {
      EXPECT_EQ(amount(t, "top", "value-axis-top-label"), c.want);
    }
  }
}

}  // namespace requests_columns_test
}  // namespace plv_pptx_engine::requests
