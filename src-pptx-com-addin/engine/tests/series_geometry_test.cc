#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::bar {
namespace series_geometry_test {

model::Chart load(const std::string& text) {
  auto parsed = plv_json::parse(text);
  EXPECT_TRUE(std::holds_alternative<plv_json::Value>(parsed)) << text;
  if (!std::holds_alternative<plv_json::Value>(parsed)) return model::Chart{};
  auto chart = model::load_chart(std::get<plv_json::Value>(parsed));
  EXPECT_TRUE(chart.has_value()) << text;
  return chart ? *chart : model::Chart{};
}

Values scale(double min, double max) {
  Values v;
  v.min = min;
  v.max = max;
  return v;
}

void expect_box(const plv_pptx_scene::Rect& got, const plv_pptx_scene::Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
  EXPECT_NEAR(got.w, want.w, 1e-9);
  EXPECT_NEAR(got.h, want.h, 1e-9);
}

TEST(SeriesGeometrySlots, BarGroupsFollowPaddingAndCount) {
  struct Case {
    std::size_t categories;
    double padding, start, end;
    std::vector<double> starts;
    double width;
  };
  const Case cases[] = {
      {3, 0.3, 0, 300, {15, 115, 215}, 70},
      {1, 0.3, 0, 100, {15}, 70},
      {2, 0, 50, 250, {50, 150}, 100},
      // Fewer than one category-step: the divisor is held at 1.
      {0, 0.3, 0, 100, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.categories);
    model::Chart chart;
    chart.categories.assign(c.categories, "x");
    chart.bar_padding = c.padding;
    std::vector<Slot> got = slots(chart, c.start, c.end);
    ASSERT_EQ(got.size(), c.starts.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].start, c.starts[i], 1e-9);
      EXPECT_NEAR(got[i].width, c.width, 1e-9);
    }
  }
}

TEST(SeriesGeometrySlots, LineAndMekkoChartsUseTheirCentresAndSpans) {
  // Line categories sit on the edges (0, 1/3, 2/3, 1); each slot is L / n wide.
  model::Chart line =
      load(R"({"chartType": "line", "seriesData": [["", "a", "b", "c", "d"], ["s", 1, 2, 3, 4]]})");
  std::vector<Slot> got = slots(line, 0, 400);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_NEAR(got[0].start, -50, 1e-9);
  EXPECT_NEAR(got[1].start, 400.0 / 3 - 50, 1e-9);
  EXPECT_NEAR(got[3].start, 350, 1e-9);
  EXPECT_NEAR(got[2].width, 100, 1e-9);

  // A Mekko's columns are as wide as their share of the total.
  model::Chart mekko = load(
      R"({"chartType": "mekko", "seriesData": [["", "a", "b"], ["s", 30, 10], ["t", 10, 50]]})");
  got = slots(mekko, 100, 200);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_NEAR(got[0].start, 100, 1e-9);
  EXPECT_NEAR(got[0].width, 40, 1e-9);
  EXPECT_NEAR(got[1].start, 140, 1e-9);
  EXPECT_NEAR(got[1].width, 60, 1e-9);
}

TEST(SeriesGeometrySlots, AreaColumnsCentreOnTheCategoryCentres) {
  model::Chart area = load(
      R"({"chartType": "stackedArea", "seriesData": [["", "a", "b", "c", "d", "e"], ["s", 1, 2, 3, 4, 5]]})");
  std::vector<Slot> got = area_columns(area, 0, 400);
  ASSERT_EQ(got.size(), 5u);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].width, 80, 1e-9);
    EXPECT_NEAR(got[i].start + got[i].width / 2, 100.0 * static_cast<double>(i), 1e-9);
  }
}

TEST(SeriesGeometrySegments, ClusteredBarsShareTheGroupInClusterOrder) {
  const std::string grid =
      R"("seriesData": [["", "a", "b", "c"], ["s0", 5, -2, 0], ["s1", 10, 1, 3]])";
  model::Chart chart = load(R"({"chartType": "clusteredBar", )" + grid + "}");
  const plv_pptx_scene::Rect plot{0, 0, 300, 100};
  SegmentMap got = segments(chart, scale(-10, 10), plot);
  ASSERT_EQ(got.size(), 6u);
  // Group 0 starts at 15 and is 70 wide: two bars of 35. Zero lies at y 50.
  expect_box(got.at({0, 0}), {15, 25, 35, 25});
  expect_box(got.at({0, 1}), {50, 0, 35, 50});
  // A negative bar hangs below the zero line; a zero bar keeps length 0.
  expect_box(got.at({1, 0}), {115, 50, 35, 10});
  expect_box(got.at({2, 0}), {215, 50, 35, 0});

  model::Chart reversed =
      load(R"({"chartType": "clusteredBar", "bar": {"reverseStackOrder": true}, )" + grid + "}");
  got = segments(reversed, scale(-10, 10), plot);
  EXPECT_NEAR(got.at({0, 1}).x, 15, 1e-9);
  EXPECT_NEAR(got.at({0, 0}).x, 50, 1e-9);

  // Hidden series give up their place in the cluster.
  model::Chart hidden =
      load(R"({"chartType": "clusteredBar", "seriesVisibility": {"overrides": {"0": false}}, )" +
           grid + "}");
  got = segments(hidden, scale(-10, 10), plot);
  EXPECT_EQ(got.count({0, 0}), 0u);
  expect_box(got.at({0, 1}), {15, 0, 70, 50});
}

TEST(SeriesGeometrySegments, HorizontalChartsSwapTheAxes) {
  model::Chart chart = load(
      R"({"chartType": "clusteredBar", "orientation": "horizontal", "seriesData": [["", "a"], ["s0", 4]]})");
  SegmentMap got = segments(chart, scale(0, 8), plv_pptx_scene::Rect{10, 20, 200, 100});
  // The category runs along y (group 70 at 20 + 15), the value from x 10.
  expect_box(got.at({0, 0}), {10, 35, 100, 70});
}

TEST(SeriesGeometrySegments, StackedAndPercentPiecesWalkRunningSums) {
  const plv_pptx_scene::Rect plot{0, 0, 100, 200};
  model::Chart stacked = load(
      R"({"chartType": "stackedBar", "bar": {"padding": 0}, "seriesData": [["", "a"], ["s0", 3], ["s1", -1], ["s2", 2]]})");
  SegmentMap got = segments(stacked, scale(-5, 5), plot);
  // Zero at y 100, 20 px per unit: 0..3 up, 0..-1 down, 3..5 up.
  expect_box(got.at({0, 0}), {0, 40, 100, 60});
  expect_box(got.at({0, 1}), {0, 100, 100, 20});
  expect_box(got.at({0, 2}), {0, 0, 100, 40});

  model::Chart percent = load(
      R"({"chartType": "stackedBar100", "bar": {"padding": 0}, "seriesData": [["", "a", "b"], ["s0", 3, 0], ["s1", -1, 0]]})");
  got = segments(percent, scale(0, 100), plot);
  // 3 and -1 become 75 and 25, both upward.
  expect_box(got.at({0, 0}), {0, 50, 50, 150});
  expect_box(got.at({0, 1}), {0, 0, 50, 50});
  // A category of zeros keeps every series with pieces of length 0.
  expect_box(got.at({1, 0}), {50, 200, 50, 0});
  expect_box(got.at({1, 1}), {50, 200, 50, 0});
}

TEST(SeriesGeometrySegments, WaterfallBarsAreAtLeastOnePixelLong) {
  model::Chart chart = load(R"({"chartType": "waterfall", "bar": {"padding": 0},
      "waterfall": {"columns": [{}, {}, {"isTotal": true}]},
      "seriesData": [["", "start", "step", "end"], ["s", 0.2, 30, 0]]})");
  SegmentMap got = segments(chart, scale(0, 100), plv_pptx_scene::Rect{0, 0, 300, 100});
  // Column 0 is a fresh total: its bar runs from 0 to 0.2, drawn 1 px long.
  expect_box(got.at({0, kTotalSeries}), {0, 99.8, 100, 1});
  // The step column stacks from the running total.
  expect_box(got.at({1, 0}), {100, 69.8, 100, 30});
  // A later total runs from 0 to the running total before it.
  expect_box(got.at({2, kTotalSeries}), {200, 69.8, 100, 30.2});
  EXPECT_EQ(got.count({2, 0}), 0u);
}

TEST(SeriesGeometryLines, BlankCellsLeaveGapsAndHiddenSeriesDrop) {
  model::Chart line =
      load(R"({"chartType": "line", "seriesData": [["", "a", "b", "c"], ["s", 2, "", 4]]})");
  SeriesPoints got = line_points(line, scale(0, 10), plv_pptx_scene::Rect{0, 0, 200, 100});
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].second.size(), 2u);
  const LinePoint& first = got[0].second[0];
  const LinePoint& last = got[0].second[1];
  EXPECT_EQ(first.category, 0u);
  EXPECT_NEAR(first.x, 0, 1e-9);
  EXPECT_NEAR(first.y, 80, 1e-9);
  EXPECT_EQ(first.value, 2);
  EXPECT_EQ(last.category, 2u);
  EXPECT_NEAR(last.x, 200, 1e-9);
  EXPECT_NEAR(last.y, 60, 1e-9);

  // Bar charts without a line split have no line points.
  model::Chart bars = load(R"({"chartType": "stackedBar", "seriesData": [["", "a"], ["s", 2]]})");
  EXPECT_TRUE(line_points(bars, scale(0, 10), plv_pptx_scene::Rect{0, 0, 200, 100}).empty());

  // Hidden line series are left out.
  model::Chart hidden = load(
      R"({"chartType": "line", "seriesVisibility": {"overrides": {"0": false}}, "seriesData": [["", "a"], ["s", 2], ["t", 3]]})");
  got = line_points(hidden, scale(0, 10), plv_pptx_scene::Rect{0, 0, 200, 100});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, 1u);
}

TEST(SeriesGeometryLines, ComboLinesStandOnBarGroupCentres) {
  model::Chart combo = load(R"({"chartType": "combo", "bar": {"padding": 0.5},
      "combo": {"seriesTypes": {"0": "bar", "1": "line"}},
      "seriesData": [["", "a", "b"], ["bars", 1, 2], ["line", 5, 5]]})");
  ASSERT_TRUE(combo.combo.has_value());
  SeriesPoints got = line_points(combo, scale(0, 10), plv_pptx_scene::Rect{0, 0, 200, 100});
  bool found = false;
  for (const auto& [s, points] : got) {
    if (s != 1) continue;
    found = true;
    ASSERT_EQ(points.size(), 2u);
    // step = 200 / 2 = 100, first = 25, group 50: centres 50 and 150.
    EXPECT_NEAR(points[0].x, 50, 1e-9);
    EXPECT_NEAR(points[1].x, 150, 1e-9);
    EXPECT_NEAR(points[0].y, 50, 1e-9);
  }
  EXPECT_TRUE(found);
}

// The pieces' list answers as an ordered map of the same writes would: in
// key order, a later write to a key replacing the earlier, pieces written out
// of order (a waterfall total after its column's series) in their place.
TEST(SegmentMapTest, AnswersAsAnOrderedMap) {
  const std::vector<std::pair<SegmentKey, double>> writes = {
      {{0, 0}, 1}, {{0, 1}, 2}, {{1, 0}, 3}, {{0, kTotalSeries}, 4}, {{0, 1}, 5}, {{2, 3}, 6},
      {{1, 2}, 7}, {{0, 0}, 8}, {{3, 0}, 9},
  };
  SegmentMap pieces;
  std::map<SegmentKey, plv_pptx_scene::Rect> want;
  for (const auto& [key, x] : writes) {
    pieces[key].x = x;
    want[key].x = x;
  }
  ASSERT_EQ(pieces.size(), want.size());
  auto it = want.begin();
  for (const auto& [key, box] : pieces) {
    EXPECT_EQ(key, it->first);
    EXPECT_EQ(box, it->second);
    ++it;
  }
  const SegmentKey absent[] = {{0, 2}, {4, 0}, {1, 1}, {0, kTotalSeries - 1}};
  for (const SegmentKey& key : absent) {
    EXPECT_EQ(pieces.find(key), pieces.end());
    EXPECT_EQ(pieces.count(key), 0u);
    EXPECT_THROW((void)pieces.at(key), std::out_of_range);
  }
  for (const auto& [key, box] : want) {
    ASSERT_NE(pieces.find(key), pieces.end());
    EXPECT_EQ(pieces.find(key)->second, box);
    EXPECT_EQ(pieces.at(key), box);
    EXPECT_TRUE(pieces.contains(key));
  }
}

}  // namespace series_geometry_test
}  // namespace plv_pptx_engine::bar
