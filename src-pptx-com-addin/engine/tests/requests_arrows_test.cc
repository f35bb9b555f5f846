#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "plv_pptx_engine/requests/arrows.h"
#include "requests_fixture.h"

namespace plv_pptx_engine::requests {
namespace requests_arrows_test {

using testing::amount;
using testing::Fixture;
using testing::padding;

// A vertical chart on a 400 x 300 canvas whose scale runs from 0 to 210
// over the plot from y 250 up to y 40: pos(v) = 250 - v. The top padding
// item starts at 30 and is 10 deep, so arrow tops above y 40 ask for room.
Fixture arrow_chart(const std::string& kind, const std::string& grid,
                    const std::string& annotations) {
  Fixture f(R"({"chartType": ")" + kind + R"(", "canvas": {"width": 400, "height": 300},
      "annotations": )" + annotations + R"(, "seriesData": )" + grid + "}");
  f.scale(0, 210);
  f.frame.value_range = {250, 40};
  f.frame.top = padding("topChartPadding", 30, 10);
  f.frame.left = padding("leftChartPadding", 30, 10);
  f.frame.right = padding("rightChartPadding", 20, 10);
  return f;
}

TEST(RequestsArrowClearance, TotalsShownWidenTheGap) {
  struct Case {
    const char* totals;
    double want;
  };
  const Case cases[] = {
      {R"({"visible": true, "fontSize": 10})", 27.331},
      {R"({"visible": true})", 27.331},
      {R"({"visible": true, "fontSize": 20})", 20 * 1.333 * 0.7 + 5 + 1 + 12},
      {R"({"visible": false, "fontSize": 10})", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.totals);
    Fixture f = arrow_chart("stackedBar", R"([["", "A"], ["s", 1]])",
                            std::string(R"({"totals": )") + c.totals + "}");
    EXPECT_NEAR(arrow_clearance(f.chart, 0, true), c.want, 1e-9);
    EXPECT_NEAR(arrow_clearance(f.chart, 0, false), -c.want, 1e-9);
  }
}

TEST(RequestsArrowClearance, ArrowsAreReadFromObjectsOnly) {
  Fixture f = arrow_chart("clusteredBar", R"([["", "A", "B", "C"], ["s", 1, 2, 3], ["t", 1, 2, 3]])",
                          R"({"differenceArrows": {
        "b": {"start": 2.9, "end": 0, "startSeries": 1, "endSeries": 0},
        "a": {"start": 0, "end": 1, "startSeries": 5, "endSeries": 0},
        "c": {"start": 3, "end": 0}, "d": {"start": -1, "end": 0}, "e": {"start": "0", "end": 1}},
      "cagrs": [{"start": 0, "end": 1}]})");
  const auto arrows = arrows_of(f.chart, "differenceArrows");
  ASSERT_EQ(arrows.size(), 2u);
  EXPECT_EQ(arrows[0].start, 0u);  // key "a" first
  EXPECT_EQ(arrows[1].start, 2u);  // 2.9 truncated
  EXPECT_FALSE(bar_ends(f.chart, *arrows[0].object).has_value());  // series 5 out of range
  auto ends = bar_ends(f.chart, *arrows[1].object);
  ASSERT_TRUE(ends.has_value());
  EXPECT_EQ(ends->first, 1u);
  EXPECT_TRUE(arrows_of(f.chart, "cagrs").empty());
}

TEST(RequestsDifferenceArrows, TopOfTheLabelAboveTheHigherAnchor) {
  // Columns 200 and 50 (totals hidden: 6 px clearance). The higher anchor is
  // y 50 - 6 = 44; a font size 11 label reaches 15 + 10.7641 + 1 above it:
  // y 17.2359, 22.7641 px above the padding item's inner edge at 40.
  Fixture f = arrow_chart("stackedBar", R"([["", "A", "B"], ["s", 200, 50]])",
                          R"({"totals": {"visible": false},
        "differenceArrows": {"x": {"start": 0, "end": 1, "fontSize": 11}}})");
  RequestTable t = f.run(difference_top);
  EXPECT_EQ(amount(t, "top", "difference-arrows-top-padding"), 23);

  // Between two negative columns the arrow hangs below: nothing on top, and
  // the bottom is measured only with the arrow geometry.
  Fixture below = arrow_chart("stackedBar", R"([["", "A", "B"], ["s", -20, -50]])",
                              R"({"differenceArrows": {"x": {"start": 0, "end": 1}}})");
  EXPECT_TRUE(below.run(difference_top).empty());
  EXPECT_TRUE(below.run(difference_bottom).empty());

  // No arrow with a valid start and end: nothing.
  Fixture invalid = arrow_chart("stackedBar", R"([["", "A", "B"], ["s", 200, 50]])",
                                R"({"differenceArrows": {"x": {"start": 0, "end": 7}}})");
  EXPECT_TRUE(invalid.run(difference_top).empty());
}

TEST(RequestsCagrArrows, LabelledArrowsRiseByTheLabel) {
  struct Case {
    const char* name;
    const char* grid;
    const char* arrow;
    double want;
  };
  // Slot = (400 - 20 - 30) / 3 = 116.7; anchors 6 px above the column ends.
  const Case cases[] = {
      // 100 -> 121 over two categories: rate 0.1, a label 6 + 2 px above
      // the higher anchor y 129 - 6 = 123 -> 115; the column between (200)
      // is higher still: y 50 - 6 = 44 -> 36; amount round(40 - 36) = 4.
      {"rate with label", R"([["", "A", "B", "C"], ["s", 100, 200, 121]])",
       R"({"start": 0, "end": 2})", 4},
      // 200 -> 200: a rate of 0 has no label; the top is the anchor y 44,
      // which asks round(40 - 44) < 0: nothing.
      {"flat without text", R"([["", "A", "B", "C"], ["s", 200, 10, 200]])",
       R"({"start": 0, "end": 2})", std::nan("")},
      // The same with a text gets the label: 44 - 8 = 36 -> 4.
      {"flat with text", R"([["", "A", "B", "C"], ["s", 200, 10, 200]])",
       R"({"start": 0, "end": 2, "text": "x"})", 4},
      // A steep rise from 0 to 210 in one slot: the top is the high anchor
      // (y 34) less the label, 26 -> 14.
      {"steep", R"([["", "A", "B", "C"], ["s", 0.0001, 210, 1]])", R"({"start": 0, "end": 1})",
       14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f = arrow_chart("stackedBar", c.grid,
                            std::string(R"({"totals": {"visible": false}, "cagrs": {"a": )") +
                                c.arrow + "}}");
    RequestTable t = f.run(cagr_top);
    const double got = amount(t, "top", "cagr-arrows-top-padding");
    if (std::isnan(c.want)) {
      EXPECT_TRUE(t.empty());
    } else {
      EXPECT_EQ(got, c.want);
    }
  }
}

TEST(RequestsCagrArrows, SlopeLimitMovesTheLowerAnchor) {
  // Drawn from B back to A, the steep arrow is held at 30 degrees by moving
  // its end (the high anchor y 34) down to the start anchor (y 244) less
  // 116.67 x tan 30: y 176.64. With its label 8 px higher it stays below
  // the padding: nothing is asked. Unlimited, the top would be 34 - 8.
  Fixture f = arrow_chart("stackedBar", R"([["", "A", "B", "C"], ["s", 210, 0.0001, 1]])",
                          R"({"totals": {"visible": false}, "cagrs": {"a": {"start": 1, "end": 0}}})");
  EXPECT_TRUE(f.run(cagr_top).empty());
}

TEST(RequestsHorizontalArrows, ArrowsRightOfPositiveBars) {
  // Horizontal chart: plot from x 40 to 370 (width 330), scale 0..210.
  Fixture f(R"({"chartType": "stackedBar", "orientation": "horizontal",
      "canvas": {"width": 400, "height": 300},
      "annotations": {"totals": {"visible": false},
        "differenceArrows": {"x": {"start": 0, "end": 1}}},
      "seriesData": [["", "A", "B"], ["s", 210, 100]]})");
  f.scale(0, 210);
  f.frame.value_range = {0, 330};
  f.frame.left = padding("leftChartPadding", 30, 10);
  f.frame.right = padding("rightChartPadding", 20, 10);
  RequestTable t = f.run(difference_sides);
  // Bar A ends at x 370; the arrow stands 6 + 18 px right of it plus half
  // its label: at least 370 + 24 + 4 - 380 = 18 beyond the limit, + 10.
  const double got = amount(t, "right", "h-arrows-right");
  EXPECT_GE(got, 28);
  EXPECT_EQ(requests_on(t, "left"), nullptr);
}

TEST(RequestsArrowGeometry, PlacedArrowsAboveTallColumnsAskOnTop) {
  Fixture f = arrow_chart("stackedBar", R"([["", "A", "B"], ["s", 205, 200]])",
                          R"({"totals": {"visible": false},
                              "differenceArrows": {"x": {"start": 0, "end": 1}}})");
  f.switches.arrow_geometry = true;
  const bar::Inputs in = f.inputs();
  const Context context{in, f.values, f.frame, f.switches};
  auto ctx = geometry_ctx(context);
  ASSERT_TRUE(ctx.has_value());
  const auto boxes = geometry_bounds(in, *ctx, true, false);
  ASSERT_FALSE(boxes.empty());
  double m = boxes.front().y;
  for (const PlacedBox& b : boxes) {
    if (b.side != 1) m = std::min(m, b.y);
  }
  RequestTable t = f.run(difference_top);
  const double want = std::max(std::ceil(10 + (ctx->top - m)), 0.0);
  if (want > 0) {
    EXPECT_EQ(amount(t, "top", "difference-arrows-top-padding"), want);
  } else {
    EXPECT_TRUE(t.empty());
  }
}

TEST(RequestsArrowGeometry, NothingPlacedAsksNothing) {
  Fixture f = arrow_chart("stackedBar", R"([["", "A", "B"], ["s", 200, 50]])",
                          R"({"differenceArrows": {"x": {"start": 0, "end": 9}},
                              "cagrs": {"x": {"start": 5, "end": 9}}})");
  f.switches.arrow_geometry = true;
  EXPECT_TRUE(f.run(difference_top).empty());
  EXPECT_TRUE(f.run(difference_bottom).empty());
  EXPECT_TRUE(f.run(cagr_top).empty());
  f.switches.arrow_geometry = false;
  const bar::Inputs in = f.inputs();
  const Context context{in, f.values, f.frame, f.switches};
  EXPECT_FALSE(geometry_ctx(context).has_value());
}

}  // namespace requests_arrows_test
}  // namespace plv_pptx_engine::requests

namespace plv_pptx_engine::requests {
namespace requests_arrows_test {

// A chart of `kind` on a 400 x 300 canvas whose scale runs from 0 to 150 over
// the plot from y 250 up to y 40 (pos(v) = 250 - 1.4 v), or on its side from
// x 40 to x 370; on a waterfall, column `total` is a total.
Fixture bridge_chart(const std::string& kind, const std::string& grid, int total,
                     const std::string& annotations, bool horizontal) {
  Fixture f(R"({"chartType": ")" + kind + R"(", "canvas": {"width": 400, "height": 300},)" +
            (horizontal ? R"("orientation": "horizontal",)" : "") +
            R"("waterfall": {"columns": {")" + std::to_string(total) +
            R"(": {"isTotal": true}}}, "annotations": )" + annotations +
            R"(, "seriesData": )" + grid + "}");
  f.scale(0, 150);
  f.frame.value_range = horizontal ? std::array<double, 2>{0, 330}
                                   : std::array<double, 2>{250, 40};
  f.frame.top = padding("topChartPadding", 30, 10);
  f.frame.left = padding("leftChartPadding", 30, 10);
  f.frame.right = padding("rightChartPadding", 20, 10);
  return f;
}

// A CAGR arrow over the waterfall 120, +18, +9, -14 to a total of 133 must
// clear the floating bars between its ends, whose tops (138, 147, 147) lie
// far from the sums of their own values: it asks for the room of a stacked
// chart whose columns have the same tops, on both orientations.
TEST(RequestsCagrArrows, WaterfallColumnsBetweenCountByTheirTops) {
  const std::string waterfall = R"([["", "A", "B", "C", "D", "E"], ["s", 120, 18, 9, -14, 0]])";
  const std::string stacked = R"([["", "A", "B", "C", "D", "E"], ["s", 120, 138, 147, 147, 133]])";
  const std::string annotations =
      R"({"totals": {"visible": false}, "cagrs": {"a": {"start": 0, "end": 4}}})";
  auto chart = [&](const std::string& kind, const std::string& grid, bool horizontal) {
    return bridge_chart(kind, grid, 4, annotations, horizontal);
  };

  // pos(v) = 250 - 1.4 v: the bars' top 147 at y 44.2, the arrow 6 px above
  // it and its label 6 + 2 px higher, at y 30.2: round(40 - 30.2) = 10.
  const RequestTable wt = chart("waterfall", waterfall, false).run(cagr_top);
  const RequestTable st = chart("stackedBar", stacked, false).run(cagr_top);
  EXPECT_EQ(amount(wt, "top", "cagr-arrows-top-padding"), 10);
  EXPECT_EQ(amount(st, "top", "cagr-arrows-top-padding"), 10);

  // On its side the bars end at 147, x 40 + 323.4; the arrow stands 6 px
  // beyond and, with half its label, reaches past the right limit 380.
  const RequestTable wh = chart("waterfall", waterfall, true).run(difference_sides);
  const RequestTable sh = chart("stackedBar", stacked, true).run(difference_sides);
  const double right = amount(sh, "right", "h-arrows-right");
  EXPECT_GT(right, 0);
  EXPECT_EQ(amount(wh, "right", "h-arrows-right"), right);
}

}  // namespace requests_arrows_test
}  // namespace plv_pptx_engine::requests

namespace plv_pptx_engine::requests {
namespace requests_arrows_test {

// A difference arrow over a waterfall is drawn above the floating bars
// between its ends when they stand higher than its ends; the room asked for
// above the plot, and beside it on a horizontal chart, follows it there.
TEST(RequestsDifferenceArrows, WaterfallColumnsBetweenCountByTheirTops) {
  const std::string annotations =
      R"({"totals": {"visible": false}, "differenceArrows": {"d": {"start": 0, "end": 3}}})";
  auto chart = [&](const std::string& kind, const std::string& grid, bool horizontal) {
    return bridge_chart(kind, grid, 3, annotations, horizontal);
  };
  const std::string bridge = R"([["", "A", "B", "C", "D"], ["s", 100, 50, -40, 0]])";

  // pos(v) = 250 - 1.4 v. The ends 100 and 110 are anchored at y 104 and 90;
  // the bars between reach 150, y 40, so the connector is drawn at 40 - 6 - 8
  // = 26, and the estimate keeps the ends' 3 px beside it: 29, less half the
  // label (10.7641) and 1, is y 17.2359: round(40 - 17.2359) = 23 (18 px
  // above the ends alone it would need no room at all).
  EXPECT_EQ(amount(chart("waterfall", bridge, false).run(difference_top), "top",
                   "difference-arrows-top-padding"),
            23);
  // A waterfall asks for what a stacked chart with the same ends and tops
  // asks for: bars between that stay below the ends (140 and 144, the bars
  // between at most 148, less than 18 px above the higher end) leave the
  // ends' estimate; on its side the floating bars end at 150, x 40 + 330,
  // and the connector stands 6 + 8 px beyond them.
  struct Alike {
    const char* name;
    const char* waterfall;
    const char* stacked;
    bool horizontal;
    void (*step)(const Context&, RequestTable&);
    const char* edge;
    const char* request;
  };
  const Alike cases[] = {
      {"low bars between", R"([["", "A", "B", "C", "D"], ["s", 140, 8, -4, 0]])",
       R"([["", "A", "B", "C", "D"], ["s", 140, 148, 144, 144]])", false, difference_top, "top",
       "difference-arrows-top-padding"},
      {"on its side", R"([["", "A", "B", "C", "D"], ["s", 100, 50, -40, 0]])",
       R"([["", "A", "B", "C", "D"], ["s", 100, 150, 150, 110]])", true, difference_sides,
       "right", "h-arrows-right"},
  };
  for (const Alike& c : cases) {
    SCOPED_TRACE(c.name);
    const double want =
        amount(chart("stackedBar", c.stacked, c.horizontal).run(c.step), c.edge, c.request);
    EXPECT_GT(want, 0);
    EXPECT_EQ(amount(chart("waterfall", c.waterfall, c.horizontal).run(c.step), c.edge, c.request),
              want);
  }
}

}  // namespace requests_arrows_test
}  // namespace plv_pptx_engine::requests
