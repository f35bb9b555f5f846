/*
 * Feeds the path builders very large grids, NaN and infinite scales, and empty, negative or huge
 * plots, to show that they finish and keep their element counts. Charts are loaded from generated
 * rows and handed to the area, line, break mark and axis functions. Many results are discarded on
 * purpose, since returning at all is what is being tested.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/chart/area_paths.h"
#include "plv_pptx_engine/chart/axis_lines.h"
#include "plv_pptx_engine/chart/break_marks.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::chart {
namespace paths_hostile_test {

using plv_json::Value;

// A grid of `series` rows over `categories` columns, values 1, 2, 3, ...
Value grid(std::size_t series, std::size_t categories) {
  Value header = Value::array({""});
  for (std::size_t c = 0; c < categories; ++c) header.push_back("c" + std::to_string(c));
  Value rows = Value::array({header});
  for (std::size_t s = 0; s < series; ++s) {
    Value row = Value::array({"s" + std::to_string(s)});
    // Cells run through 0 to 6, shifted by one per row. Three stacked rows reach at most 4 + 5 + 6
    // = 15, and 1000 rows about 3000, so the scales used below hold them.
    for (std::size_t c = 0; c < categories; ++c) row.push_back(static_cast<double>((s + c) % 7));
    rows.push_back(row);
  }
  return rows;
}

model::Chart load(const std::string& type, Value rows, Value extra = Value::object()) {
  // The extra settings form the base document, and the type, rows and canvas are written over
  // them.
  Value doc = extra;
  doc["chartType"] = type;
  doc["seriesData"] = std::move(rows);
  doc["canvas"] = {{"width", 800}, {"height", 500}};
  auto chart = model::load_chart(doc);
  EXPECT_TRUE(chart.has_value());
  return chart ? std::move(*chart) : model::Chart{};
}

bar::Values scale(double min, double max) {
  bar::Values v;
  v.min = min;
  v.max = max;
  v.interval = 1;
  return v;
}

TEST(PathsHostile, ManyCategoriesAndManySeries) {
  const Value curved = {{"area", {{"curveType", "catmullRom"}, {"drawPoints", true}}}};
  const model::Chart wide = load("stackedArea", grid(3, 10000), curved);
  const auto out = area_paths(wide, scale(0, 20), {0, 0, 800, 500});
  std::size_t fills = 0, markers = 0;
  for (const auto& e : out) {
    // The dash matters in this prefix test: outline ids begin with "areaLine-" and must not count
    // as fills.
    if (e.id.rfind("area-", 0) == 0) ++fills;
    if (e.kind == plv_pptx_scene::ElementKind::Point) ++markers;
  }
  EXPECT_EQ(fills, 3u);
  EXPECT_EQ(markers, 30000u);

  const model::Chart tall = load("stackedArea", grid(1000, 12));
  EXPECT_FALSE(area_paths(tall, scale(0, 4000), {0, 0, 800, 500}).empty());
  const model::Chart lines = load("line", grid(1000, 12));
  EXPECT_FALSE(combo_lines(lines, scale(0, 7), {0, 0, 800, 500}).empty());
}

TEST(PathsHostile, NanScalesAndEmptyPlotsDoNotFail) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  bar::Values bad = scale(nan, 10);
  // The first break has no usable domain, and the second has a gap far wider than any plot here.
  bad.breaks.push_back({nan, inf, 10});
  bad.breaks.push_back({2, 3, 1e300});
  const Value breaks = {{"axes", {{"left", {{"id", "primaryRange"}, {"visible", true}}}}}};
  for (const char* type : {"stackedArea", "line", "clusteredBar", "combo"}) {
    SCOPED_TRACE(type);
    const model::Chart chart = load(type, grid(3, 5), breaks);
    for (const plv_pptx_scene::Rect& plot :
         {plv_pptx_scene::Rect{0, 0, 0, 0}, plv_pptx_scene::Rect{0, 0, -50, nan},
          plv_pptx_scene::Rect{0, 0, 1e308, 1e308}}) {
      (void)area_paths(chart, bad, plot);
      (void)combo_lines(chart, bad, plot);
      const BreakMarks marks = break_marks(chart, bad, plot, true);
      // Broken numbers must not make a mark vanish, so the count is the same for each plot and
      // chart type.
      EXPECT_EQ(marks.axis.size(), 6u);  // two breaks, three elements each
      seed::Laid laid;
      laid.chart = chart;
      laid.values = bad;
      // The axis functions take the plot from the solved layout rather than as an argument.
      laid.solved.plot = {plot.x, plot.y, plot.w, plot.h};
      (void)side_axes(laid);
      (void)right_axis(laid);
      (void)top_axis(laid);
    }
  }
}

}  // namespace paths_hostile_test
}  // namespace plv_pptx_engine::chart
