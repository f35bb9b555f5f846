/*
 * Checks the horizontal value axis of a scatter chart, from the data range to the ticks and the
 * space its end labels need. x_values snaps the range to a tick interval, x_scale widens it to
 * round bounds, and x_ticks counts on the former while placing ticks on the latter. edge_requests
 * asks for room for the outermost labels, and frame_x and retick_x carry a range over from one
 * layout frame to the next. Most tests load a small two-point document through Fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/scatter/frame.h"

namespace pe = plv_pptx_engine;
using plv_json::Value;

namespace scatter_frame_test {

// Points at x 10 and 40 on an 800 px canvas: the fitted x range is about
// (9.6, 40.4) once the markers fit.
Value scatter_doc(const char* labels = R"({"fontSize": 12})") {
  Value d = plv_json::must_parse(R"({"chartType":"scatter","canvas":{"width":800,"height":500},
    "seriesData":[["name","x","y","size","series"],["a",10,1,null,""],["b",40,2,null,""]]})");
  // Replaces the whole labels object, so the default font size is gone when a test passes "{}".
  // The text "null" stores a JSON null, which one test uses to switch the labels off.
  d["axes"]["bottom"]["labels"] = plv_json::must_parse(labels);
  return d;
}

// Owns the chart, measurements and spacing that inputs() is built from; tests keep it in a local
// while they use the result.
struct Fixture {
  pe::model::Chart chart;
  pe::bar::Measured measured;
  pe::bar::Spacing spacing = pe::bar::spacing_presets(true);

  // The document must load, as the result is dereferenced at once.
  explicit Fixture(const Value& doc) : chart(*pe::model::load_chart(doc)) {}
  pe::bar::Inputs inputs() const { return pe::bar::Inputs(chart, measured, spacing); }
};

// With interval 10 the fitted maximum of about 40.4 goes up to 50, with interval 5 to 45 and with
// interval 1 to 41. A custom minimum of 12 lies above the fitted 9.6 and would hide the point at
// 10, so the default applies instead. NAN behaves like an interval of 0.
TEST(ScatterFrame, XValuesSnapCustomBounds) {
  struct Case {
    const char* labels;
    double interval;
    double min;
    double max;
  };
  const Case cases[] = {
      {"{}", 10, 0, 50},                       // the default minimum includes 0
      {R"({"customMin": -20})", 10, -20, 50},  // aligned: kept
      {R"({"customMin": -5})", 10, -10, 50},   // snapped down to the interval
      {R"({"customMin": 12})", 10, 0, 50},     // cuts off data: ignored
      {R"({"customMax": 43})", 10, 0, 50},     // snapped up
      {R"({"customMax": 45})", 5, 0, 45},
      {"{}", 0, 0, 41},  // a non-positive interval counts as 1
      {"{}", NAN, 0, 41},
  };
  for (const Case& c : cases) {
    Fixture f(scatter_doc(c.labels));
    const pe::bar::Values v = pe::scatter::x_values(f.chart, c.interval);
    EXPECT_EQ(v.min, c.min) << c.labels << " " << c.interval;
    EXPECT_EQ(v.max, c.max) << c.labels << " " << c.interval;
    EXPECT_TRUE(v.breaks.empty());
  }
}

TEST(ScatterFrame, AllNegativeRangeEndsBelowZero) {
  Value d = plv_json::must_parse(R"({"chartType":"scatter","canvas":{"width":800,"height":500},
    "seriesData":[["name","x","y"],["a",-40,1],["b",-12,2]]})");
  Fixture f(d);
  const pe::bar::Values v = pe::scatter::x_values(f.chart, 10);
  // The markers push the range a little past -40, so the minimum drops a full interval to -50. The
  // maximum stops at -10, because zero is not forced into a range that lies wholly below it.
  EXPECT_EQ(v.min, -50);
  EXPECT_EQ(v.max, -10);
}

TEST(ScatterFrame, XScaleNicesTheBounds) {
  struct Case {
    double min, max, nmin, nmax;
  };
  const Case cases[] = {
      {0, 21, 0, 22}, {0.13, 0.87, 0.1, 0.9}, {-3.2, 47, -5, 50}, {0, 1000, 0, 1000}, {5, 5, 5, 5},
  };
  for (const Case& c : cases) {
    pe::bar::Values v;
    v.min = c.min;
    v.max = c.max;
    // The nicing does not look at the interval: 21 is a multiple of 7 and still grows to 22. The
    // interval itself is passed through unchanged.
    v.interval = 7;
    const pe::bar::Values n = pe::scatter::x_scale(v);
    EXPECT_DOUBLE_EQ(n.min, c.nmin) << c.min << ".." << c.max;
    EXPECT_DOUBLE_EQ(n.max, c.nmax) << c.min << ".." << c.max;
    EXPECT_EQ(n.interval, 7);
  }
}

TEST(ScatterFrame, TicksCountOnBoundsAndSitOnTheNicedScale) {
  pe::bar::Values v;
  v.min = 0;
  v.max = 21;
  v.interval = 7;
  const auto ticks = pe::scatter::x_ticks(v, {100, 20, 440, 300});
  ASSERT_EQ(ticks.size(), 4u);
  const double values[] = {0, 7, 14, 21};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(ticks[k].first, values[k]);
    // The scale runs to 22 although the last tick is 21, so one unit is 440 / 22 = 20 px. The
    // ticks sit at 100, 240, 380 and 520, and the last one stays 20 px short of the plot's right
    // edge.
    EXPECT_DOUBLE_EQ(ticks[k].second, 100 + 440 * (values[k] / 22));
  }
  v.interval = 0;
  EXPECT_TRUE(pe::scatter::x_ticks(v, {0, 0, 100, 100}).empty());
  // Taken literally, 21 / 1e-12 would mean some 2e13 ticks.
  v.interval = 1e-12;  // a tiny document interval stays bounded
  EXPECT_LE(pe::scatter::x_ticks(v, {0, 0, 100, 100}).size(), 100000u);
}

TEST(ScatterFrame, EdgeRequestsFollowLabelWidthsAndPadding) {
  Fixture f(scatter_doc());
  const pe::bar::Inputs in = f.inputs();
  pe::bar::Values v;
  v.min = 0;
  v.max = 50;
  v.interval = 10;
  pe::solver::Frame previous;
  pe::requests::RequestTable table;
  pe::scatter::edge_requests(in, v, previous, {}, {}, table);
  const double px = 12 * 1.333;
  const double wl = pe::bar::text_width("0", "Arial", px);
  const double wr = pe::bar::text_width("50", "Arial", px);
  ASSERT_EQ(table.count("left"), 1u);
  ASSERT_EQ(table.count("right"), 1u);
  EXPECT_EQ(table["left"][0].name, "continuous-edge-label-left");
  // An end label is centred on its tick, so half of it hangs over the plot edge. The request is
  // that half plus 2 px, rounded to the nearest whole pixel.
  EXPECT_EQ(table["left"][0].amount, std::floor(2 + wl * 0.5 + 0.5));
  EXPECT_EQ(table["right"][0].name, "continuous-edge-label-right");
  EXPECT_EQ(table["right"][0].amount, std::floor(2 + wr * 0.5 + 0.5));

  // Chart padding wider than the half label asks for nothing.
  pe::bar::Stack left = pe::bar::stacked({{"legend", 50, true}, {"leftChartPadding", 10, true}});
  pe::requests::RequestTable padded;
  // Half of "0" plus 2 px is only a few pixels, far less than the 50 px already lying outside the
  // plot.
  pe::scatter::edge_requests(in, v, previous, left, left, padded);
  EXPECT_EQ(padded.count("left"), 0u);  // leftChartPadding starts at 50
}

TEST(ScatterFrame, EdgeRequestsSwitchedOff) {
  for (const char* labels : {R"({"visible": false})", "null"}) {
    Fixture f(scatter_doc(labels));
    pe::bar::Values v;
    v.min = 0;
    v.max = 50;
    v.interval = 10;
    pe::requests::RequestTable table;
    pe::scatter::edge_requests(f.inputs(), v, {}, {}, {}, table);
    EXPECT_TRUE(table.empty()) << labels;
  }
  Value d = scatter_doc();
  // Hiding the axis as a whole has the same effect as hiding its labels, even though the labels
  // keep their font settings here.
  d["axes"]["bottom"]["visible"] = false;
  Fixture f(d);
  pe::bar::Values v;
  v.max = 50;
  v.interval = 10;
  pe::requests::RequestTable table;
  pe::scatter::edge_requests(f.inputs(), v, {}, {}, {}, table);
  EXPECT_TRUE(table.empty());
}

TEST(ScatterFrame, FrameKeepsThePreviousIntervalAndRetickKeepsBounds) {
  Fixture f(scatter_doc());
  const pe::bar::Inputs in = f.inputs();
  pe::solver::Frame first;
  const pe::bar::Values x = pe::scatter::frame_x(in, first);
  ASSERT_GT(x.interval, 0);
  EXPECT_LE(x.min, 0);
  // Slightly below the fitted maximum of about 40.4, since only the rough value is known here.
  EXPECT_GE(x.max, 40.3);
  // The upper bound must be a whole multiple of whatever interval was chosen.
  EXPECT_EQ(std::remainder(x.max, x.interval), 0);
  pe::solver::Frame next;
  // Handing the range back through the next frame must give the same interval and bounds, or the
  // layout would shift between frames.
  next.scatter_x = x;
  const pe::bar::Values again = pe::scatter::frame_x(in, next);
  EXPECT_EQ(again.interval, x.interval);
  EXPECT_EQ(again.min, x.min);
  EXPECT_EQ(again.max, x.max);
  // Only the bounds are compared: retick_x may settle on another interval.
  const pe::bar::Values re = pe::scatter::retick_x(in, next, {}, {}, x);
  EXPECT_EQ(re.min, x.min);
  EXPECT_EQ(re.max, x.max);
}

}  // namespace scatter_frame_test
