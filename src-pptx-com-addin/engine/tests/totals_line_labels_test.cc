// Data-label specifications of line series, and the leaders that join moved
// line labels to their points.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/details/chart_leaders.h"
#include "plv_pptx_engine/details/line_labels.h"
#include "plv_pptx_engine/details/measure.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine {
namespace totals_line_labels_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

// A line chart whose two categories sit at the plot's left and right edges;
// values on a 0..20 axis over 300 px (10 lies at y = 200).
struct Laid {
  seed::Laid laid;
  Laid(const std::string& json, double plot_width) {
    auto chart = model::load_chart(plv_json::must_parse(json));
    EXPECT_TRUE(chart.has_value()) << json;
    if (chart) laid.chart = std::move(*chart);
    laid.values = bar::values(laid.chart);
    laid.values.min = 0;
    laid.values.max = 20;
    laid.values.interval = 5;
    laid.values.breaks.clear();
    laid.solved.plot = {100, 50, plot_width, 300};
    laid.spacing = bar::spacing_presets(true);
  }
  bar::Inputs inputs() const { return bar::Inputs(laid.chart, laid.measured, laid.spacing); }
  details::LineLabelSpecs specs() const { return details::line_label_specs(laid, inputs()); }
};

std::string line_doc(const char* rows, const char* extra) {
  return std::string(R"({"chartType": "line", "canvas": {"width": 800, "height": 500},
      "seriesData": )") +
         rows + extra + "}";
}

constexpr const char* kTwo = R"([["", "A", "B"], ["S1", 10, 10]])";
constexpr const char* kShown = R"(, "annotations": {"dataLabels": {"visible": true}})";

TEST(TotalsLineLabels, ObstaclesLabelsAndElements) {
  Laid l(line_doc(kTwo, kShown), 20);
  const details::LineLabelSpecs s = l.specs();
  // Marker A; four samples along the 20 px piece (k = 3); marker B.
  ASSERT_EQ(s.obstacles.size(), 6u);
  EXPECT_EQ(s.obstacles[0].kind, 2);
  EXPECT_EQ(s.obstacles[0].slot, 0u);
  EXPECT_EQ(s.obstacles[0].rect, (plv_pptx_scene::Edges{95, 195, 105, 205}));  // no markers: 5
  const double xs[] = {100, 100 + 20.0 / 3, 100 + 40.0 / 3, 120};
  for (int j = 0; j < 4; ++j) {
    const label_placement::Obstacle& o = s.obstacles[1 + j];
    EXPECT_EQ(o.kind, 3);
    EXPECT_EQ(o.slot, 1u);
    EXPECT_NEAR(o.rect.left, xs[j] - 1, 1e-9);
    EXPECT_NEAR(o.rect.right, xs[j] + 1, 1e-9);
    EXPECT_NEAR(o.rect.top, 199, 1e-9);
  }
  EXPECT_EQ(s.obstacles[5].kind, 2);

  ASSERT_EQ(s.labels.size(), 2u);
  ASSERT_EQ(s.elements.size(), 2u);
  EXPECT_EQ(s.labels[0].own_obstacle, 0u);
  EXPECT_EQ(s.labels[1].own_obstacle, 5u);
  const label_placement::Label& a = s.labels[1];
  EXPECT_EQ(a.slot, 1u);
  EXPECT_EQ(a.anchor, (label_placement::Point{120, 200}));
  EXPECT_EQ(a.mark, (plv_pptx_scene::Edges{115, 195, 125, 205}));
  EXPECT_TRUE(a.shape.circle);
  EXPECT_EQ(a.shape.radius, 5);
  EXPECT_EQ(a.kind, 0);
  // Default 11 pt: f = 44 / 3 px; H = round(1.07 f) = 16; b = -(13 - 0.2595 f).
  const double f = 44.0 / 3;
  const double width = details::text_width(l.inputs(), "10", "Arial", f);
  EXPECT_NEAR(a.w, width + 3, 1e-9);
  EXPECT_EQ(a.h, 16);
  EXPECT_NEAR(a.box_offset.y, 8 - (13 - 0.2595 * f), 1e-9);
  EXPECT_EQ(a.box_offset.x, 0);

  const Element& e = s.elements[1];
  EXPECT_EQ(e.id, "dataLabel-1-0");
  EXPECT_EQ(e.kind, ElementKind::DataLabel);
  EXPECT_EQ(e.category, 1u);
  EXPECT_EQ(e.series, 0u);
  EXPECT_TRUE(e.visible);
  EXPECT_EQ(e.bounds, (plv_pptx_scene::Rect{0, 0, (width + 3) * 0.75, 12}));
  ASSERT_TRUE(e.text.has_value());
  EXPECT_EQ(e.text->content, "10");
  EXPECT_EQ(e.text->size_pt, 11);
  EXPECT_EQ(e.text->font_family, "Arial");
  EXPECT_EQ(e.text->color, "#000000");
  EXPECT_EQ(e.text->align, "center");
  EXPECT_FALSE(e.fill.has_value());
}

TEST(TotalsLineLabels, LineSamplesByPieceLength) {
  struct Case {
    double width;
    std::size_t samples;
  };
  // 8 px: k = 1, two samples; 0 px: the two points coincide, none.
  for (const Case& c : std::vector<Case>{{8, 2}, {0, 0}, {20, 4}, {24, 4}, {25, 5}}) {
    Laid l(line_doc(kTwo, kShown), c.width);
    EXPECT_EQ(l.specs().obstacles.size(), c.samples + 2) << c.width;
  }
}

TEST(TotalsLineLabels, Visibility) {
  const char* three = R"([["", "A", "B"], ["S1", 10, 10], ["S2", 5, 5], ["S3", 2, 2]])";
  // Only series 1 is switched on; series 2 lies beyond the array.
  Laid l(line_doc(three, R"(, "annotations": {"dataLabels": {"visible": [false, true]}})"), 20);
  const details::LineLabelSpecs s = l.specs();
  ASSERT_EQ(s.elements.size(), 2u);
  EXPECT_EQ(s.elements[0].id, "dataLabel-0-1");
  EXPECT_EQ(s.elements[1].id, "dataLabel-1-1");
  // Every point still has its obstacles: 3 series x (2 markers + 4 samples).
  EXPECT_EQ(s.obstacles.size(), 18u);
  EXPECT_EQ(s.labels[0].own_obstacle, 6u);

  // A point's own switch wins in both directions.
  Laid own(line_doc(kTwo, R"(, "annotations": {"dataLabels": {"visible": true}},
      "line": {"dataLabels": {"overrides": {"0": {"1": {"visible": false}}}}})"),
           20);
  const details::LineLabelSpecs o = own.specs();
  ASSERT_EQ(o.elements.size(), 1u);
  EXPECT_EQ(o.elements[0].id, "dataLabel-0-0");
  EXPECT_EQ(o.obstacles.size(), 6u);
  Laid on(
      line_doc(kTwo, R"(, "line": {"dataLabels": {"overrides": {"0": {"1": {"visible": true}}}}})"),
      20);
  ASSERT_EQ(on.specs().elements.size(), 1u);
  // Nothing said: no labels.
  Laid none(line_doc(kTwo, ""), 20);
  EXPECT_TRUE(none.specs().labels.empty());
}

TEST(TotalsLineLabels, FontSizeTexts) {
  struct Case {
    const char* size;
    double pt;
  };
  const std::vector<Case> cases = {
      {R"("9pt")", 9}, {R"(" 12px ")", 12}, {R"("large")", 11}, {"14", 14},
      {"true", 11},    {R"("1.5em")", 1.5}, {R"("12 Пт")", 12}, {R"("pt12")", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Laid l(line_doc(kTwo, (std::string(R"(, "annotations": {"dataLabels": {"visible": true}},
        "line": {"dataLabels": {"series": [{"fontSize": )") +
                           c.size + "}]}}")
                              .c_str()),
           20);
    const details::LineLabelSpecs s = l.specs();
    ASSERT_EQ(s.elements.size(), 2u);
    EXPECT_EQ(s.elements[0].text->size_pt, c.pt);
    EXPECT_EQ(s.labels[0].h, std::round(c.pt * 4 / 3 * 1.07));
  }
}

TEST(TotalsLineLabels, PointStyleOverSeriesStyleAndBackdrop) {
  Laid l(line_doc(kTwo, R"J(, "annotations": {"dataLabels": {"visible": true}},
      "line": {"dataLabels": {
        "series": [{"fontFamily": "Inter", "fontColor": "#FF0000", "backgroundColor": "#FFFF00"}],
        "overrides": {"0": {"1": {"fontColor": "#0000FF", "fontFamily": null,
                                  "backgroundColor": "rgba(0,0,0,0.5)"}}}}})J"),
         20);
  const details::LineLabelSpecs s = l.specs();
  ASSERT_EQ(s.elements.size(), 2u);
  EXPECT_EQ(s.elements[0].text->color, "#FF0000");
  EXPECT_EQ(s.elements[0].text->font_family, "Inter");
  ASSERT_TRUE(s.elements[0].fill.has_value());
  EXPECT_EQ(s.elements[0].fill->rgb_text, "#FFFF00");
  EXPECT_EQ(s.elements[0].corner_pt, 2.25);
  EXPECT_FALSE(s.elements[0].fill_opacity.has_value());
  // The point's null family falls back to the series'.
  EXPECT_EQ(s.elements[1].text->color, "#0000FF");
  EXPECT_EQ(s.elements[1].text->font_family, "Inter");
  EXPECT_EQ(s.elements[1].fill_opacity, 0.5);
}

TEST(TotalsLineLabels, MarkerHalfSize) {
  struct Case {
    const char* line;
    double r;
  };
  const std::vector<Case> cases = {
      {R"({"drawPoints": true, "pointMarker": {"radius": 4}})", 4},
      {R"({"drawPoints": true, "pointMarker": {"radius": 1}})", 2},
      // A hidden marker still blocks 5 px around its point.
      {R"({"drawPoints": true, "pointMarker": {"radius": 4,
           "overrides": {"0": {"0": {"visible": false}}}}})",
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Laid l(line_doc(kTwo, (std::string(kShown) + R"(, "line": )" + c.line).c_str()), 20);
    const details::LineLabelSpecs s = l.specs();
    ASSERT_FALSE(s.obstacles.empty());
    EXPECT_EQ(s.obstacles[0].rect,
              (plv_pptx_scene::Edges{100 - c.r, 200 - c.r, 100 + c.r, 200 + c.r}));
    EXPECT_EQ(s.labels[0].shape.radius, c.r);
  }
}

TEST(TotalsLineLabels, RecordedOffsetAndHeight) {
  Laid l(line_doc(kTwo, kShown), 20);
  l.laid.measured.label_offsets[{"ComboChartRenderer", "10"}] = -4;
  l.laid.measured.label_boxes[{"10", -1}] = 18;
  const details::LineLabelSpecs s = l.specs();
  ASSERT_EQ(s.labels.size(), 2u);
  EXPECT_EQ(s.labels[0].h, 18);
  EXPECT_NEAR(s.labels[0].box_offset.y, 9 - 4, 1e-9);
}

// A placed data label of series 0 at category 0 with its box at (x, y, w, h) px.
Element placed_label(double x, double y, double w, double h, bool with_text = true) {
  Element e;
  e.id = "dataLabel-0-0";
  e.kind = ElementKind::DataLabel;
  e.category = 0;
  e.series = 0;
  e.bounds = {x * 0.75, y * 0.75, w * 0.75, h * 0.75};
  if (with_text) {
    plv_pptx_scene::Text t;
    t.content = "10";
    t.size_pt = 11;
    e.text = t;
  }
  return e;
}

TEST(TotalsLineLeaders, LeaderToTheMarkerOutline) {
  Laid l(line_doc(kTwo, kShown), 20);
  const plv_pptx_scene::Rect& p = l.laid.solved.plot;
  const plv_pptx_scene::Rect plot{p.x, p.y, p.w, p.h};
  std::vector<Element> so_far = {placed_label(200, 100, 20, 10)};
  auto out = chart::line_leaders(l.laid.chart, l.laid.values, plot, so_far, l.inputs());
  ASSERT_EQ(out.size(), 1u);
  const Element& e = out[0];
  EXPECT_EQ(e.id, "leadline-0-0");
  EXPECT_EQ(e.series, 0u);
  EXPECT_EQ(e.category, 0u);
  // Box centre (210, 100 + 13 - 0.2595 f); the target is the marker square's
  // corner nearest to it, (105, 195); the box faces it with its left edge.
  const double cy = 100 + (13 - 0.2595 * 44.0 / 3);
  ASSERT_TRUE(e.path.has_value());
  ASSERT_EQ(e.path->size(), 3u);
  EXPECT_NEAR((*e.path)[0].x / 0.75, 200, 1e-9);
  EXPECT_NEAR((*e.path)[0].y / 0.75, cy, 1e-9);
  EXPECT_NEAR((*e.path)[1].x / 0.75, 188, 1e-9);
  EXPECT_NEAR((*e.path)[2].x / 0.75, 105, 1e-9);
  EXPECT_NEAR((*e.path)[2].y / 0.75, 195, 1e-9);
}

TEST(TotalsLineLeaders, WhichLabelsGetOne) {
  Laid l(line_doc(kTwo, kShown), 20);
  const plv_pptx_scene::Rect& p = l.laid.solved.plot;
  const plv_pptx_scene::Rect plot{p.x, p.y, p.w, p.h};
  const bar::Inputs in = l.inputs();
  // On its marker: none.
  EXPECT_TRUE(chart::line_leaders(l.laid.chart, l.laid.values, plot,
                                  {placed_label(90, 195, 20, 10, false)}, in)
                  .empty());
  // Hidden labels and labels of other series are not looked at.
  Element hidden = placed_label(200, 100, 20, 10);
  hidden.visible = false;
  Element other = placed_label(200, 100, 20, 10);
  other.series = 1;
  EXPECT_TRUE(chart::line_leaders(l.laid.chart, l.laid.values, plot, {hidden, other}, in).empty());
  // Without text the box centre is the vertical middle; attached to the point.
  Laid anchored(line_doc(kTwo, R"(, "annotations": {"dataLabels": {"visible": true,
      "leadline": {"attachTo": "anchor", "route": "vertical-first"}}})"),
                20);
  auto out = chart::line_leaders(anchored.laid.chart, anchored.laid.values, plot,
                                 {placed_label(200, 100, 20, 10, false)}, anchored.inputs());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR((*out[0].path)[0].x / 0.75, 200, 1e-9);
  EXPECT_NEAR((*out[0].path)[0].y / 0.75, 105, 1e-9);
  EXPECT_NEAR((*out[0].path)[1].x / 0.75, 200, 1e-9);  // vertical first
  EXPECT_NEAR((*out[0].path)[1].y / 0.75, 117, 1e-9);
  EXPECT_NEAR((*out[0].path)[2].x / 0.75, 100, 1e-9);
  EXPECT_NEAR((*out[0].path)[2].y / 0.75, 200, 1e-9);
  // Switched off.
  Laid never(line_doc(kTwo, R"(, "annotations": {"dataLabels": {"leadline": {"mode": "never"}}})"),
             20);
  EXPECT_TRUE(chart::line_leaders(never.laid.chart, never.laid.values, plot,
                                  {placed_label(200, 100, 20, 10)}, never.inputs())
                  .empty());
  // "always" draws for a label over its marker when far enough from the edge.
  Laid always(line_doc(kTwo, R"(, "annotations": {"dataLabels": {"leadline":
      {"mode": "always", "minLength": 0}}})"),
              20);
  EXPECT_EQ(chart::line_leaders(always.laid.chart, always.laid.values, plot,
                                {placed_label(92, 195, 20, 10, false)}, always.inputs())
                .size(),
            1u);
}

}  // namespace totals_line_labels_test
}  // namespace plv_pptx_engine

namespace plv_pptx_engine {
namespace totals_line_labels_test {

TEST(TotalsLineLabels, HugePieceStaysBounded) {
  // A value far outside the axis puts its point millions of px away; the
  // piece's samples are capped instead of growing with its length.
  Laid l(line_doc(R"([["", "A", "B"], ["S1", 10, 1e12]])", kShown), 20);
  const details::LineLabelSpecs s = l.specs();
  EXPECT_LE(s.obstacles.size(), 4096u + 3u);
  EXPECT_GT(s.obstacles.size(), 1000u);
  EXPECT_EQ(s.labels.size(), 2u);
}

}  // namespace totals_line_labels_test
}  // namespace plv_pptx_engine
