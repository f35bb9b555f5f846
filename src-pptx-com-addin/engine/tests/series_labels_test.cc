/*
 * Checks the names written beside the ends of the lines in a line chart, from column solving and
 * style lookup up to finished scene elements. The early tests call the solver and the document
 * readers directly. The middle ones build Inputs from a chart, measurements and spacing to get
 * label items and the room the column takes. The last ones run a full layout first and pass its
 * result on to place, elements and settle, where positions are in pixels and element geometry is
 * scaled by 0.75.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/seed/lay_out.h"
#include "plv_pptx_engine/series_labels/series_labels.h"
#include "plv_pptx_engine/text/metrics.h"

namespace pe = plv_pptx_engine;
namespace sl = plv_pptx_engine::series_labels;
using plv_json::Value;

namespace series_labels_test {

// A line chart with two series; B stops one category early.
Value line_doc(const char* labels = R"({"visible": true})") {
  // Beta's null in the last column is what makes its line end at Q2, which the early-end test
  // relies on. The argument becomes the whole directLabels object, so a caller that passes its own
  // must repeat visible.
  Value d = plv_json::must_parse(R"({"chartType":"line","canvas":{"width":800,"height":500},
    "seriesData":[["", "Q1", "Q2", "Q3"], ["Alpha", 1, 2, 3], ["Beta", 2, 1, null]]})");
  d["directLabels"] = plv_json::must_parse(labels);
  return d;
}

// The metrics hold no samples. Being static, they are built once and outlive any layout made from
// them. The result may be empty, so callers assert before using it.
std::optional<pe::seed::Laid> lay(const Value& doc) {
  static const pe::text::TextMetrics none = pe::text::TextMetrics::from_samples({});
  return pe::seed::lay_out(doc, Value(), true, nullptr, none, nullptr, pe::seed::default_options());
}

TEST(SeriesLabelsColumn, SolveKeepsOrderAndSpacing) {
  struct Case {
    const char* name;
    std::vector<sl::Target> targets;
    // The range bounds whole labels, not just their centres, and the gap is the free space between
    // neighbouring labels.
    double lo, hi, gap;
    std::vector<double> expected;
  };
  // Targets and results are label centres, and results come back in input order. Two labels 10
  // high with gap 2 need centres 12 apart, so equal targets at 100 become 94 and 106, and a pinned
  // 100 pushes its neighbour from 104 to 112. In the crowded case 120 px of labels meet 60 px of
  // room: the block spans -30 to 90, which puts the centres at -10, 30 and 70.
  const Case cases[] = {
      {"apart", {{100, 10, false}, {200, 10, false}}, 0, 400, 2, {100, 200}},
      // Equal targets: stacked around the common target, earlier one above.
      {"equal", {{100, 10, false}, {100, 10, false}}, 0, 400, 2, {94, 106}},
      // A pinned label keeps its target; the free one gives way.
      {"pinned", {{100, 10, true}, {104, 10, false}}, 0, 400, 2, {100, 112}},
      // Input order does not matter, target order does.
      {"order", {{300, 20, false}, {100, 20, false}}, 0, 400, 0, {300, 100}},
      // Clamped into the range.
      {"low", {{0, 10, false}}, 0, 400, 2, {5}},
      // Not enough room: centred on the range, overflowing both ends equally.
      {"crowded", {{50, 40, false}, {50, 40, false}, {50, 40, false}}, 0, 60, 0, {-10, 30, 70}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = sl::solve_column(c.targets, c.lo, c.hi, c.gap);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    // A pinned label weighs 1e9 times a free one, so it moves by a few 1e-9 px.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-7) << c.name;
  }
  EXPECT_TRUE(sl::solve_column({}, 0, 100, 2).empty());
}

TEST(SeriesLabelsStyle, DefaultsFallbacksAndOverrides) {
  Value d = line_doc(R"({"visible": true, "text": {"fontSize": 0, "fontWeight": "bold"},
    "overrides": {"1": {"text": {"fontSize": 14, "colorBySeries": false}}}})");
  d["legend"] = plv_json::must_parse(R"({"text": {"fontColor": "#112233", "fontSize": 9}})");
  // With the flag false the override for series 1 is ignored, although its number is passed. The
  // size 0 goes straight to the default 11 and does not pick up the legend's 9, while the missing
  // colour does come from the legend.
  const Value all = sl::style(d, false, 1);
  EXPECT_EQ(all["fontSize"], 11.0);  // 0 counts as none
  EXPECT_EQ(all["fontColor"], "#112233");
  EXPECT_EQ(all["fontFamily"], "Arial");
  EXPECT_EQ(all["fontWeight"], "bold");
  EXPECT_EQ(all["fontStyle"], "normal");
  EXPECT_EQ(all["colorBySeries"], true);
  // With the flag true the series' own text settings are laid over the chart-wide ones, member by
  // member.
  const Value one = sl::style(d, true, 1);
  EXPECT_EQ(one["fontSize"], 14.0);
  EXPECT_EQ(one["colorBySeries"], false);
  // The six members are the five font settings and colorBySeries, so the result has a fixed shape
  // with nothing extra copied in from the document.
  EXPECT_EQ(one.size(), 6u);
  Value plain = line_doc();
  EXPECT_EQ(sl::style(plain, false, 0)["fontSize"], 11.0);
  // A size that is absent, unlike a size of 0, does fall back to the legend.
  plain["legend"]["text"]["fontSize"] = 9;
  EXPECT_EQ(sl::style(plain, false, 0)["fontSize"], 9.0);
}

TEST(SeriesLabelsStyle, GapSideAndOffset) {
  struct Case {
    const char* labels;
    double gap;
    const char* side;
  };
  // The gap grows with the font size: 6 at the default 11, 7.5 at 14 and 12 at 22. The side is
  // matched by exact case, so "LEFT" is not recognised and falls back to right.
  const Case cases[] = {
      {R"({"visible": true})", 6, "right"},
      {R"({"visible": true, "side": "left", "text": {"fontSize": 14}})", 7.5, "left"},
      {R"({"visible": true, "side": "LEFT", "text": {"fontSize": 22}})", 12, "right"},
  };
  for (const Case& c : cases) {
    const auto chart = pe::model::load_chart(line_doc(c.labels));
    ASSERT_TRUE(chart);
    EXPECT_EQ(sl::label_gap(*chart), c.gap) << c.labels;
    EXPECT_EQ(sl::side(chart->document), c.side) << c.labels;
  }
  const Value d = line_doc(R"({"visible": true, "overrides": {"0": {"manualPlacement": {"dy": 4}},
    "1": {"manualPlacement": {"dx": 0, "dy": 0}}}})");
  // A missing dx counts as 0 as long as the other part moves the label. Two zeros mean no manual
  // placement at all, the same as a series without an override.
  EXPECT_EQ(sl::offset(d, 0), (std::pair{0.0, 4.0}));
  EXPECT_EQ(sl::offset(d, 1), std::nullopt);
  EXPECT_EQ(sl::offset(d, 2), std::nullopt);
}

TEST(SeriesLabelsColumn, RoomOnlyOnTheLabelEdge) {
  pe::bar::Measured measured;
  const pe::bar::Spacing spacing = pe::bar::spacing_presets(true);
  // Only a boolean true switches the labels on; the string "true" and a missing member both leave
  // no column.
  for (const char* labels : {R"({"visible": "true"})", R"({})"}) {
    const auto chart = pe::model::load_chart(line_doc(labels));
    const pe::bar::Inputs in(*chart, measured, spacing);
    EXPECT_FALSE(sl::column(in, "right")) << labels;
  }
  auto chart = pe::model::load_chart(line_doc());
  const pe::bar::Inputs in(*chart, measured, spacing);
  EXPECT_FALSE(sl::column(in, "left"));
  const auto right = sl::column(in, "right");
  ASSERT_TRUE(right);
  // No value axis on the right: the labels hug, the gap joins the extent.
  const std::vector<sl::Item> items = sl::items(in);
  ASSERT_EQ(items.size(), 2u);
  const double extent = std::max(items[0].width, items[1].width);
  // The width of the widest label is rounded up before the gap is added. The 6 is the gap at the
  // default font size of 11.
  EXPECT_EQ(right->first, std::ceil(extent) + 6);
  EXPECT_EQ(right->second, 0);
  // The inputs were built before this write and still report 42, so they read the chart by
  // reference and must not outlive it. A preset column width replaces the computed one, with no
  // gap added.
  chart->series_label_column = 42;
  EXPECT_EQ(sl::column(in, "right")->first, 42);
  // A horizontal line chart has no direct labels.
  Value h = line_doc();
  h["orientation"] = "horizontal";
  const auto hc = pe::model::load_chart(h);
  ASSERT_TRUE(hc);
  const pe::bar::Inputs hin(*hc, measured, spacing);
  EXPECT_FALSE(sl::column(hin, "bottom"));
}

TEST(SeriesLabelsColumn, LongNamesWrapButNeverBelowTheLongestWord) {
  Value d = line_doc();
  // Row 0 holds the category names, so row 1, cell 0 is the name of the first series.
  d["seriesData"][1][0] =
      "A remarkably long series name that certainly does not fit into a quarter of the canvas";
  const auto chart = pe::model::load_chart(d);
  pe::bar::Measured measured;
  const pe::bar::Spacing spacing = pe::bar::spacing_presets(true);
  const pe::bar::Inputs in(*chart, measured, spacing);
  const auto items = sl::items(in);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_GT(items[0].lines.size(), 1u);
  EXPECT_LE(items[0].lines.size(), 4u);
  // Text wraps at a quarter of the 800 px canvas, that is 200 px; the tiny extra only absorbs
  // floating-point error.
  EXPECT_LE(items[0].width, 800 * 0.25 + 1e-9);
  // One line at size 11 is 11 * 1.333 * 1.15, about 16.86 px high, so two lines take about 33.72
  // px.
  EXPECT_DOUBLE_EQ(items[0].height, 11 * 1.333 * static_cast<double>(items[0].lines.size()) * 1.15);
}

TEST(SeriesLabelsPlace, ReferencePoints) {
  // The box starts at (10, 20) and is 30 by 40. For side labels the reference is the middle of the
  // edge facing the plot: x 10 for a label on the right, 10 + 30 = 40 for one on the left. Labels
  // above or below use the centre of the box.
  EXPECT_EQ(sl::reference_of("right", 10, 20, 30, 40), (std::pair{10.0, 40.0}));
  EXPECT_EQ(sl::reference_of("left", 10, 20, 30, 40), (std::pair{40.0, 40.0}));
  EXPECT_EQ(sl::reference_of("top", 10, 20, 30, 40), (std::pair{25.0, 40.0}));
  EXPECT_EQ(sl::reference_of("bottom", 10, 20, 30, 40), (std::pair{25.0, 40.0}));
}

TEST(SeriesLabelsPlace, LineChartLabelsAndEarlyEnd) {
  const auto laid = lay(line_doc());
  ASSERT_TRUE(laid);
  pe::bar::Spacing spacing = laid->spacing;
  const pe::bar::Inputs in(laid->chart, laid->measured, spacing);
  const std::vector<sl::Placed> placed = sl::place(*laid, in);
  ASSERT_EQ(placed.size(), 2u);
  // Alpha ends at the last category: a column label right of its end.
  EXPECT_EQ(placed[0].item.series, 0u);
  EXPECT_FALSE(placed[0].early);
  EXPECT_EQ(placed[0].x, placed[0].anchor_x + 6);  // hugging: the gap beyond the end
  // Beta stops at Q2: beside its last point, outside the column.
  EXPECT_EQ(placed[1].item.series, 1u);
  // An early label is set at its own anchor height, without the column solver, and needs no leader
  // because it touches its line's end.
  EXPECT_TRUE(placed[1].early);
  EXPECT_EQ(placed[1].x, placed[1].anchor_x + 6);
  EXPECT_EQ(placed[1].y, placed[1].anchor_y);
  EXPECT_FALSE(placed[1].leader);
  EXPECT_LT(placed[1].anchor_x, placed[0].anchor_x);

  const auto elements = sl::elements(*laid, in);
  ASSERT_GE(elements.size(), 2u);
  EXPECT_EQ(elements[0].id, "directLabel-0");
  ASSERT_TRUE(elements[0].text);
  EXPECT_EQ(elements[0].text->content, "Alpha");
  EXPECT_EQ(elements[0].text->align, "left");
  EXPECT_DOUBLE_EQ(elements[0].bounds.x, placed[0].x * 0.75);
  // Looked up by id because leader lines can be in the same list, so the second element need not
  // be Beta's label.
  const auto beta = std::find_if(elements.begin(), elements.end(),
                                 [](const auto& e) { return e.id == "directLabel-1"; });
  ASSERT_NE(beta, elements.end());
  EXPECT_EQ(beta->placement, "early");
}

TEST(SeriesLabelsPlace, ManualOffsetGetsALeader) {
  const auto laid = lay(line_doc(R"({"visible": true, "overrides": {"0": {"manualPlacement": {"dx": 30, "dy": 40}}}})"));
  ASSERT_TRUE(laid);
  const pe::bar::Inputs in(laid->chart, laid->measured, laid->spacing);
  const auto placed = sl::place(*laid, in);
  ASSERT_FALSE(placed.empty());
  EXPECT_TRUE(placed[0].leader);
  EXPECT_DOUBLE_EQ(placed[0].x - placed[0].base_x, 30);
  // Beta ends early and stays out of the column, so Alpha has no neighbour to give way to. Its
  // height before the offset is its anchor's, and dy adds straight to that.
  EXPECT_DOUBLE_EQ(placed[0].y, placed[0].anchor_y + 40);
  const auto elements = sl::elements(*laid, in);
  const auto leader = std::find_if(elements.begin(), elements.end(),
                                   [](const auto& e) { return e.id == "directLabelLeader-0"; });
  ASSERT_NE(leader, elements.end());
  EXPECT_EQ(leader->kind, plv_pptx_scene::ElementKind::Line);
  ASSERT_TRUE(leader->path);
  EXPECT_EQ(leader->path->size(), 3u);
  // The path ends at the start point: 3 px right of the series end.
  EXPECT_DOUBLE_EQ(leader->path->back().x, (placed[0].anchor_x + 3) * 0.75);
  // The width is scaled like the coordinates: 0.85 * 0.75 = 0.6375.
  EXPECT_EQ(leader->stroke_width_pt, 0.6375);
}

TEST(SeriesLabelsPlace, SettleUsesTheFreePlotBeyondTheSeries) {
  const auto laid = lay(line_doc());
  ASSERT_TRUE(laid);
  const pe::bar::Inputs in(laid->chart, laid->measured, laid->spacing);
  const auto settled = sl::settle(in, laid->solved, laid->solved.plot);
  ASSERT_TRUE(settled);
  EXPECT_GE(*settled, 0);
  // Equal to its own floor means a whole number of pixels.
  EXPECT_EQ(*settled, std::floor(*settled));
  // Not hugging (axis shown on the label edge): nothing to settle.
  Value d = line_doc();
  // A visible axis on the right stands between the lines and the labels, so the labels can no
  // longer move into free plot space.
  d["axes"]["right"] = plv_json::must_parse(R"({"visible": true})");
  const auto shown = lay(d);
  ASSERT_TRUE(shown);
  const pe::bar::Inputs sin(shown->chart, shown->measured, shown->spacing);
  EXPECT_FALSE(sl::settle(sin, shown->solved, shown->solved.plot));
}

}  // namespace series_labels_test
