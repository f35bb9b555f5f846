/*
 * Checks the marks drawn where a value axis leaves out part of its range, from the edge line of
 * one mark up to the set chosen for a whole chart. The tests build a chart from JSON, pair it with
 * a hand-made broken scale and a 100 by 100 plot, and compare the ids, order and geometry of the
 * returned elements. Inputs are in pixels, while element geometry comes back in points, hence the
 * factor 0.75 in the expected numbers. Each mark is three elements in a fixed order, mask, top
 * edge and bottom edge, so the tests can pick them by index.
 */
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/chart/break_marks.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::chart {
namespace paths_breaks_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::PathSeg;
using Op = PathSeg::Op;

// EXPECT is used here because gtest's ASSERT macros need a function returning void. A chart that
// fails to load is therefore reported with its JSON, and the test carries on with an empty one.
model::Chart load(std::string_view json) {
  plv_json::Value doc = plv_json::must_parse(json);
  doc["canvas"] = {{"width", 800}, {"height", 500}};
  auto chart = model::load_chart(doc);
  EXPECT_TRUE(chart.has_value()) << json;
  return chart ? std::move(*chart) : model::Chart{};
}

// 0 to 100 with 20..60 cut out as a 10-pixel gap: on a 100-pixel axis the
// break spans offsets 30 to 40.
bar::Values broken() {
  // The 60 units left outside the break share the 90 pixels left beside the gap, so one unit takes
  // 1.5 pixels. Value 20 lands at offset 30, value 60 at 40 and value 100 at 100; measured
  // downwards, the break's edges are at y 70 and 60.
  bar::Values v;
  v.min = 0;
  v.max = 100;
  v.interval = 20;
  v.breaks.push_back({20, 60, 10});
  return v;
}

const plv_pptx_scene::Rect kPlot{0, 0, 100, 100};

// The extra text is pasted straight after the series rows, so it has to begin with a comma.
// Category C is the one whose values, 80 and 90, reach past the break.
std::string chart_json(std::string_view type, std::string_view extra = "") {
  return std::string(R"({"chartType": ")") + std::string(type) +
         R"(", "seriesData": [["", "A", "B", "C"], ["S1", 20, 10, 80], ["S2", 0, 10, 90]])" +
         std::string(extra) + "}";
}

std::vector<std::string> ids(const std::vector<Element>& elements) {
  std::vector<std::string> out;
  for (const Element& e : elements) out.push_back(e.id);
  return out;
}

// Expands each mark name into the ids of its three parts. Tests compare whole lists, so this order
// is part of what they check.
std::vector<std::string> marks(std::initializer_list<std::string> names) {
  std::vector<std::string> out;
  for (const std::string& n : names) {
    for (const char* part : {"-mask", "-top", "-bottom"}) out.push_back(n + part);
  }
  return out;
}

// Expects an open run: a Move, then Lines. Callers with a closed outline pass just its first four
// commands and check the Close themselves. The ASSERT leaves this helper alone, not the calling
// test.
void expect_points(const std::vector<PathSeg>& path, const std::vector<std::pair<double, double>>& want) {
  ASSERT_EQ(path.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(path[k].op, k == 0 ? Op::Move : Op::Line) << k;
    EXPECT_NEAR(path[k].x, want[k].first, 1e-9) << k;
    EXPECT_NEAR(path[k].y, want[k].second, 1e-9) << k;
  }
}

TEST(PathsBreaks, MarksPerBarGroup) {
  struct Case {
    const char* type;
    const char* extra;
    std::vector<std::string> want;
  };
  // Category 0's first bar ends exactly at the break (value 20): touching
  // is not crossing.
  const Case cases[] = {
      {"clusteredBar", "", marks({"axisBreak-0-2-0", "axisBreak-0-2-1"})},
      {"stackedBar", "", marks({"axisBreak-0-2-0"})},
      {"clusteredBar", R"(, "orientation": "horizontal")", marks({"axisBreak-0-2-0"})},
  };
  // Stacking gives A and B a total of 20 each, which again just touches the break, so C is left
  // with one mark. The horizontal cluster also expects one mark for C, where the vertical one
  // expects a mark per bar.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + c.extra);
    const model::Chart chart = load(chart_json(c.type, c.extra));
    const BreakMarks out = break_marks(chart, broken(), kPlot, false);
    EXPECT_EQ(ids(out.plot), c.want);
    EXPECT_TRUE(out.axis.empty());
  }

  // The mark spans the bar's band widened by 3 pixels each side, between
  // the break's two value positions (y 60 and 70).
  const model::Chart chart = load(chart_json("clusteredBar"));
  const plv_pptx_scene::Rect bar_box = bar::segments(chart, broken(), kPlot).at({2, 1});
  const BreakMarks out = break_marks(chart, broken(), kPlot, false);
  // Three elements per mark put the second bar's mask at index 3; the id check below guards that
  // index.
  const Element& mask = out.plot[3];
  ASSERT_EQ(mask.id, "axisBreak-0-2-1-mask");
  EXPECT_NEAR(mask.bounds.x, (bar_box.x - 3) * 0.75, 1e-9);
  EXPECT_NEAR(mask.bounds.w, (bar_box.w + 6) * 0.75, 1e-9);
  EXPECT_NEAR(mask.bounds.y, 57 * 0.75, 1e-9);
  EXPECT_NEAR(mask.bounds.h, 16 * 0.75, 1e-9);
}

TEST(PathsBreaks, AxisMarkInTheDefaultStyle) {
  const model::Chart chart = load(chart_json("clusteredBar"));
  const BreakMarks out = break_marks(chart, broken(), kPlot, true);
  EXPECT_EQ(ids(out.axis), marks({"axisBreak-0-axis"}));
  // A parallelogram from 6 pixels before the axis line (x = 0) to 6 after.
  const Element& mask = out.axis[0];
  ASSERT_TRUE(mask.path.has_value());
  ASSERT_EQ(mask.path->size(), 5u);
  expect_points({mask.path->begin(), mask.path->begin() + 4},
                {{-4.5, 63 * 0.75}, {4.5, 57 * 0.75}, {4.5, 67 * 0.75}, {-4.5, 73 * 0.75}});
  EXPECT_EQ(mask.path->back().op, Op::Close);
  EXPECT_EQ(mask.fill->rgb_text, "#FFFFFF");
  EXPECT_FALSE(mask.stroke.has_value());
  EXPECT_FALSE(mask.series.has_value() || mask.category.has_value());
  const Element& top = out.axis[1];
  expect_points(*top.path, {{-4.5, 63 * 0.75}, {4.5, 57 * 0.75}});
  EXPECT_EQ(top.stroke->rgb_text, "#000000");
  // 1.5 pixels in points.
  EXPECT_EQ(top.stroke_width_pt, 1.125);
  EXPECT_FALSE(top.fill.has_value());
  expect_points(*out.axis[2].path, {{-4.5, 73 * 0.75}, {4.5, 67 * 0.75}});

  // Horizontal charts put the axis mark across the bottom edge.
  const model::Chart sideways =
      load(chart_json("clusteredBar", R"(, "orientation": "horizontal")"));
  const BreakMarks sideways_marks = break_marks(sideways, broken(), kPlot, true);
  const Element& across = sideways_marks.axis[0];
  // The axis line lies at y 100, and the mark reaches 6 pixels to either side of it, from 94 to
  // 106.
  EXPECT_NEAR(across.bounds.y, 94 * 0.75, 1e-9);
  EXPECT_NEAR(across.bounds.h, 12 * 0.75, 1e-9);
  EXPECT_NEAR(across.bounds.x, 27 * 0.75, 1e-9);  // p1 = 30 less the slant
}

TEST(PathsBreaks, DocumentEntriesChooseStyleAndCoverage) {
  const model::Chart full =
      load(chart_json("clusteredBar", R"(, "axes": {"left": {"id": "primaryRange",
      "breaks": [{"domainStart": 20, "domainEnd": 60, "style": "wave", "coverageMode": "fullWidth"}]}})"));
  const BreakMarks out = break_marks(full, broken(), kPlot, true);
  // Full coverage replaces the marks per bar with a single one, whose id has no category or series
  // part, and the separate axis mark goes away.
  EXPECT_EQ(ids(out.plot), marks({"axisBreak-0"}));
  EXPECT_TRUE(out.axis.empty());
  // Across the whole plot: a wave of 50 steps per edge, humps of 7 pixels.
  EXPECT_EQ(out.plot[0].path->size(), 2u * 51 + 1);
  // The mask follows the sampled sine, but the stroked edges are built from humps: 100 / 7 rounds
  // up to 15 humps, with 8 commands each after the Move.
  EXPECT_EQ(out.plot[1].path->size(), 1u + 15 * 8);
  EXPECT_NEAR(out.plot[0].bounds.x, 0, 1e-9);
  EXPECT_NEAR(out.plot[0].bounds.w, 75, 1e-9);

  // The first entry covering the break wins; one starting inside it does not.
  const model::Chart zig =
      load(chart_json("clusteredBar", R"(, "axes": {"left": {"id": "primaryRange",
      "breaks": [{"domainStart": 25, "domainEnd": 60, "style": "wave"},
                 {"domainStart": 10, "domainEnd": 70, "style": "zig"},
                 {"domainStart": 0, "domainEnd": 100, "style": "wave"}]}})"));
  const BreakMarks zig_marks = break_marks(zig, broken(), kPlot, true);
  EXPECT_EQ(zig_marks.axis[0].path->size(), 7u);  // zigzag: 3 points per edge, close

  const model::Chart odd =
      load(chart_json("clusteredBar", R"(, "axes": {"left": {"id": "primaryRange",
      "breaks": [{"domainStart": 0, "domainEnd": 100, "style": 7, "coverageMode": "partial"}]}})"));
  // A style that is not text falls back to the slanted default, seen in the five commands of a
  // parallelogram, and "partial" keeps the axis mark.
  EXPECT_EQ(break_marks(odd, broken(), kPlot, true).axis[0].path->size(), 5u);

  // The chart's document still lists a break here. Marks follow the breaks of the scale, so
  // clearing those leaves nothing to draw.
  bar::Values plain = broken();
  plain.breaks.clear();
  const BreakMarks none = break_marks(full, plain, kPlot, true);
  EXPECT_TRUE(none.plot.empty() && none.axis.empty());
}

TEST(PathsBreaks, EdgeLines) {
  const auto as_pairs = [](const std::vector<CurvePoint>& pts) {
    std::vector<std::pair<double, double>> out;
    for (const CurvePoint& p : pts) out.emplace_back(p.x, p.y);
    return out;
  };
  EXPECT_EQ(as_pairs(break_line("slashPair", 0, 10, 5)),
            (std::vector<std::pair<double, double>>{{0, 8}, {10, 2}}));
  // A style name without a shape of its own gives the zigzag. It starts on the centre line, then
  // swings 3 pixels up and down every 7 pixels, and the last point is cut off at the end, 16.
  EXPECT_EQ(as_pairs(break_line("dots", 0, 16, 10)),
            (std::vector<std::pair<double, double>>{{0, 10}, {7, 7}, {14, 13}, {16, 7}}));
  EXPECT_EQ(as_pairs(break_line("dots", 5, 5, 1)), (std::vector<std::pair<double, double>>{{5, 1}}));

  // A sine of amplitude 3 and period 14, at least 20 steps.
  const auto wave = break_line("wave", 0, 14, 0);
  ASSERT_EQ(wave.size(), 21u);
  // A quarter of the period is 3.5 pixels, which is sample 5 of 20. The wave rises first, and y
  // grows downwards, so the peak is -3.
  EXPECT_NEAR(wave[5].x, 3.5, 1e-12);
  EXPECT_NEAR(wave[5].y, -3, 1e-12);
  EXPECT_NEAR(wave[10].y, 0, 1e-12);
  EXPECT_NEAR(wave[15].y, 3, 1e-12);
  EXPECT_EQ(break_line("wave", 0, 100, 0).size(), 51u);

  // Ends far apart never make an unbounded edge.
  EXPECT_LE(break_line("wave", 0, 1e300, 0).size(), 100001u);
  EXPECT_LE(break_line("zig", 0, INFINITY, 0).size(), 100001u);
}

TEST(PathsBreaks, HumpStrokesAndHorizontalFrame) {
  std::vector<Element> out;
  break_mark(out, "m", false, "wave", 0, 10, 0, 20);
  ASSERT_EQ(ids(out), marks({"m"}));
  const auto& top = *out[1].path;
  ASSERT_EQ(top.size(), 17u);  // a 7-pixel hump and a 3-pixel one
  // First hump bulges up by 3 x 3/4 at its middle, the second down by 9/7 x 3/4.
  EXPECT_NEAR(top[4].x, 3.5 * 0.75, 1e-12);
  EXPECT_NEAR(top[4].y, -2.25 * 0.75, 1e-12);
  EXPECT_NEAR(top[8].x, 7 * 0.75, 1e-12);
  EXPECT_NEAR(top[8].y, 0, 1e-12);
  // The second hump has 3 of the usual 7 pixels, so its height shrinks in proportion: 3 x 3 / 7 =
  // 9 / 7. Its middle is at 7 + 1.5 = 8.5.
  EXPECT_NEAR(top[12].x, 8.5 * 0.75, 1e-12);
  EXPECT_NEAR(top[12].y, 9.0 / 7 * 0.75 * 0.75, 1e-12);
  EXPECT_NEAR(top[16].x, 7.5, 1e-12);
  EXPECT_NEAR((*out[2].path)[4].y, (20 - 2.25) * 0.75, 1e-12);

  std::vector<Element> empty_span;
  break_mark(empty_span, "n", false, "wave", 4, 4, 0, 20);
  // A span of no width still yields an edge path, holding one command.
  EXPECT_EQ(empty_span[1].path->size(), 1u);

  // Horizontal charts swap the frame: u runs down, v across.
  std::vector<Element> sideways;
  break_mark(sideways, "h", true, "slashPair", 0, 10, 50, 60);
  expect_points({sideways[0].path->begin(), sideways[0].path->begin() + 4},
                {{53 * 0.75, 0}, {47 * 0.75, 7.5}, {57 * 0.75, 7.5}, {63 * 0.75, 0}});
}

}  // namespace paths_breaks_test
}  // namespace plv_pptx_engine::chart
