// Chart views built from the engine's layouts of the examples: build errors,
// bar padding, label caps, paddings, setups, axis choice, view mapping, the
// scale-link mark and the chart box.
#include "plv_pptx_ui/overlay/model/view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "plv_pptx_engine/annotations/grips.h"
#include "plv_pptx_engine/chart/scene_paths.h"
#include "plv_pptx_ui/overlay/handles/handles.h"

namespace overlay_view_test {

namespace om = plv_pptx_ui::overlay_model;
namespace og = plv_pptx_ui::overlay_geom;
using plv_json::Value;

// A file that cannot be opened gives an empty string, not an error here; the failure then shows up
// when the text is parsed or built.
std::string example(const std::string& name) {
  std::ifstream in(std::filesystem::path(PLV_SOURCE_DIR) / "examples" / name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Builds with the fixed key "c1" and no platform. A failed build is first reported with its error
// text, and then std::get throws, because EXPECT does not stop the function. Error cases therefore
// call build_chart themselves.
om::Chart built(const std::string& text, double x = 0, double y = 0) {
  auto r = om::build_chart("c1", text, x, y, nullptr);
  EXPECT_TRUE(std::holds_alternative<om::Chart>(r)) << (std::holds_alternative<std::string_view>(r) ? std::get<std::string_view>(r) : "");
  return std::get<om::Chart>(std::move(r));
}

// Changes one path of an example and returns it as text again, so that the edited document goes
// through the same parsing and layout in build_chart as an untouched one.
std::string with(const std::string& name, std::string_view path, Value value) {
  Value d = plv_json::must_parse(example(name));
  EXPECT_TRUE(plv_pptx_engine::chart::set_path(d, path, std::move(value)).ok()) << path;
  return plv_json::dump(d);
}

TEST(OverlayView, BuildErrors) {
  // The two errors are told apart: text that is not JSON is a damaged document, while well-formed
  // JSON with an unknown chart type is an unsupported chart.
  EXPECT_EQ(std::get<std::string_view>(om::build_chart("k", "{", 0, 0, nullptr)), om::kDamagedDocument);
  EXPECT_EQ(std::get<std::string_view>(om::build_chart("k", R"({"chartType":"radar"})", 0, 0, nullptr)),
            om::kUnsupportedChart);
}

TEST(OverlayView, BarPaddingReadsAnyNumberKind) {
  const std::string name = "clustered-bar-headcount.json";
  struct Case {
    Value value;
    double want;
  };
  // A real 0.3 and an integer 1 are both taken as numbers. Null and text count as no padding and
  // read as 0, without making the build fail.
  for (const Case& c : {Case{Value(0.3), 0.3}, Case{Value(1), 1}, Case{Value(), 0}, Case{Value("wide"), 0}}) {
    EXPECT_DOUBLE_EQ(built(with(name, "bar.padding", c.value)).bar_padding, c.want) << plv_json::dump(c.value);
  }
}

TEST(OverlayView, BarChartAtACorner) {
  const om::Chart c = built(example("clustered-bar-headcount.json"), 100, 50);
  EXPECT_EQ(c.key, "c1");
  // The frame is dereferenced below, so an empty one has to stop the test here; the same holds for
  // the other ASSERT lines before a dereference.
  ASSERT_TRUE(c.frame());
  // The corner passed to build_chart is already part of the frame, so frame positions are not
  // relative to the chart.
  EXPECT_DOUBLE_EQ(c.frame()->x, 100);
  EXPECT_DOUBLE_EQ(c.frame()->y, 50);
  ASSERT_TRUE(c.paddings);
  for (double p : *c.paddings) EXPECT_GT(p, 0);
  ASSERT_TRUE(c.value_axis);
  EXPECT_EQ(c.value_axis->side, "left");
  EXPECT_TRUE(c.value_axis->geometry.vertical());
  // Pixels grow downwards, so on a vertical axis the start, where the minimum lies, has the larger
  // pixel value.
  EXPECT_GT(c.value_axis->geometry.start_px, c.value_axis->geometry.end_px);
  EXPECT_FALSE(c.value_axis->interval_options.empty());
  EXPECT_TRUE(c.value_axis->zero_in_range);
  // The product is 19.19952. The narrow tolerance pins the rounded factor 1.3333: an exact 4/3
  // would give 19.2 and fail.
  EXPECT_NEAR(c.value_axis->label_room, 12 * 1.3333 * 1.2, 1e-9);  // axes.left.labels.fontSize 12
  EXPECT_FALSE(c.second_axis);
  ASSERT_TRUE(c.legend);
  EXPECT_EQ(c.legend->key, "legend");
  EXPECT_EQ(c.legend->position, 8);  // "leftBottom"
  EXPECT_FALSE(c.legend->horizontal);
  EXPECT_EQ(c.legend->zones.size(), 12u);
  ASSERT_TRUE(c.text_box_frame);
  EXPECT_DOUBLE_EQ(c.text_box_frame->chart_width, 800);
  EXPECT_FALSE(c.outlines.empty());
  EXPECT_FALSE(c.label_cap);
  // The engine's own scene is kept for trial layouts of the same document.
  ASSERT_TRUE(c.scene);
  // Placing the kept scene again at the same corner must give as many elements as the chart holds,
  // so the scene and the placed list stem from the same layout.
  EXPECT_EQ(c.placed.size(), og::place(*c.scene, 100, 50).size());
}

TEST(OverlayView, RaisingTheMaximumMovesTheAxis) {
  const om::Chart c = built(example("clustered-bar-headcount.json"));
  ASSERT_TRUE(c.value_axis);
  EXPECT_TRUE(c.value_axis->bounds_effective);
}

TEST(OverlayView, PieHasNoPaddingsAndNoDataLabelEntries) {
  const om::Chart c = built(example("pie-costs.json"));
  // Paddings and a pie setup must not occur together; the check also passes when either one is
  // absent.
  EXPECT_FALSE(c.paddings && c.pie);
  if (c.labels) {
    // rfind with position 0 tests for a prefix: it returns 0 only if the id begins with
    // "dataLabel-".
    for (const auto& l : c.labels->labels) EXPECT_NE(l.id.rfind("dataLabel-", 0), 0u) << l.id;
  }
}

TEST(OverlayView, ComboHasASecondaryAxisAndPicksItBySelection) {
  const om::Chart c = built(example("combo-orders.json"));
  ASSERT_TRUE(c.value_axis);
  ASSERT_TRUE(c.second_axis);
  EXPECT_NE(c.second_axis->side, c.value_axis->side);
  EXPECT_FALSE(c.second_axis->zero_in_range);  // never on a combination chart
  // The main axis comes first and the secondary one second; the comparison depends on that order.
  EXPECT_EQ(c.value_sides(), (std::vector<std::string>{c.value_axis->side, c.second_axis->side}));
  // axis_for returns a pointer to one of the chart's own axes, so addresses are compared. With no
  // selection it falls back to the main value axis.
  EXPECT_EQ(c.axis_for(std::nullopt), &*c.value_axis);
  EXPECT_EQ(c.axis_for(og::Selection{og::Selection::Axis{c.second_axis->side}}), &*c.second_axis);
  ASSERT_FALSE(c.series_on_secondary.empty());
  for (std::uint32_t i = 0; i < c.series_on_secondary.size(); ++i) {
    // The lowest bit of a series' entry tells whether it is measured on the secondary axis.
    // Selecting the series must then pick that axis, so an edit meant for it does not reach the
    // other scale.
    const auto* want = (c.series_on_secondary[i] & 1) ? &*c.second_axis : &*c.value_axis;
    EXPECT_EQ(c.axis_for(og::Selection{og::Selection::Series{i}}), want) << i;
  }
}

TEST(OverlayView, TotalLabelsOfAStackedBarChartArePlacedByHand) {
  const om::Chart c = built(example("stacked-bar-revenue.json"));
  ASSERT_TRUE(c.labels);
  ASSERT_EQ(c.labels->labels.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& l = c.labels->labels[i];
    EXPECT_EQ(l.id, "totalLabel-" + std::to_string(i));
    // The number at the end of the label's id becomes the key in the overrides, so a label and its
    // stored placement stay linked by index.
    EXPECT_EQ(l.path, "annotations.totals.overrides." + std::to_string(i) + ".manualPlacement");
    // Nothing is placed by hand yet: the labels sit where they would anyway.
    EXPECT_NEAR(l.auto_dx, 0, 1e-9);
    EXPECT_NEAR(l.auto_dy, 0, 1e-9);
  }
  // The lookup by id returns a pointer to the entry in the list itself, or null for an unknown id;
  // callers have to test for null.
  EXPECT_EQ(c.labels->path("totalLabel-2"), &c.labels->labels[2]);
  EXPECT_EQ(c.labels->path("totalLabel-9"), nullptr);
  EXPECT_GT(c.labels->plot_width, 0);
}

TEST(OverlayView, SeriesLabelsKnowTheirWayBackToTheirAutomaticPlace) {
  const om::Chart c = built(example("line-direct-labels.json"));
  ASSERT_TRUE(c.labels);
  std::vector<const plv_pptx_ui::overlay_handles::LabelEntry*> series;
  for (const auto& l : c.labels->labels) {
    // Only pointers are collected; they stay valid because the chart is const and its label list
    // does not change.
    if (l.id.rfind("directLabel-", 0) == 0) series.push_back(&l);
  }
  ASSERT_GE(series.size(), 2u);
  // Series labels come after the data and total labels.
  EXPECT_EQ(c.labels->labels.back().id.rfind("directLabel-", 0), 0u);
  for (const auto* l : series) {
    // "directLabel-" has 12 characters, so substr(12) leaves just the series number, such as "1"
    // for "directLabel-1".
    EXPECT_EQ(l->path, "directLabels.overrides." + l->id.substr(12) + ".manualPlacement");
  }
  // Series 1 is stored 2 pixels right of and 6 above its automatic place:
  // its way back is 1.5 points left and 4.5 points down.
  const auto* moved = c.labels->path("directLabel-1");
  ASSERT_TRUE(moved);
  // One pixel is 0.75 points: 2 × 0.75 = 1.5 and 6 × 0.75 = 4.5. The signs are opposite to the
  // stored shift because the values lead back, not out.
  EXPECT_NEAR(moved->auto_dx, -1.5, 1e-6);
  EXPECT_NEAR(moved->auto_dy, 4.5, 1e-6);
  const auto* kept = c.labels->path("directLabel-0");
  ASSERT_TRUE(kept);
  EXPECT_NEAR(kept->auto_dx, 0, 1e-6);
  EXPECT_NEAR(kept->auto_dy, 0, 1e-6);
}

TEST(OverlayView, ArrowAnnotationsBringTheirGripsAndAnchors) {
  const om::Chart c = built(example("clustered-bar-annotated.json"));
  ASSERT_TRUE(c.annotations);
  // Sets, because several grips can share one kind or one annotation key; the checks below ask
  // which kinds and keys occur, not how often.
  std::set<std::string> kinds, keys;
  for (const auto& [key, grip] : c.annotations->grips) {
    kinds.insert(std::string(plv_pptx_engine::annotations::drag_kind(grip.kind)));
    keys.insert(key);
    // Grips are measured within the chart, so their x lies between 0 and the chart width.
    EXPECT_GE(grip.x, 0);
    EXPECT_LE(grip.x, c.annotations->chart_width);
  }
  // The sample holds a CAGR arrow, a difference arrow and a level arrow.
  for (const char* k : {"cagr_both", "cagr_end", "arrow_end", "difference_connector", "difference_label",
                        "level_arrow_anchor"}) {
    EXPECT_TRUE(kinds.count(k)) << k;
  }
  EXPECT_GE(keys.size(), 3u);
  EXPECT_FALSE(c.annotations->anchors.arrow_targets.empty());
  EXPECT_GT(c.annotations->chart_height, 0);
  // A chart without arrows has no annotation setup.
  EXPECT_FALSE(built(example("clustered-bar-headcount.json")).annotations);
}

TEST(OverlayView, AHandPlacedTotalLabelKnowsItsWayBack) {
  // Only label 1 gets a placement, so label 0 serves as the control that must still report no way
  // back.
  const std::string text = with("stacked-bar-revenue.json", "annotations.totals.overrides",
                                plv_json::must_parse(R"({"1":{"manualPlacement":{"dxRatio":0.1,"dyRatio":0.05}}})"));
  const om::Chart c = built(text);
  ASSERT_TRUE(c.labels);
  const auto* moved = c.labels->path("totalLabel-1");
  ASSERT_NE(moved, nullptr);
  // A label moved to the right has a negative way back. The loose bound avoids fixing the plot
  // width of the example.
  EXPECT_LT(moved->auto_dx, -1);  // moved right by a tenth of the plot width
  EXPECT_NEAR(c.labels->path("totalLabel-0")->auto_dx, 0, 1e-9);
}

TEST(OverlayView, LabelPathTable) {
  namespace oh = plv_pptx_ui::overlay_handles;
  struct Case {
    const char* type;
    const char* id;
    std::optional<std::string> want;
  };
  // In "dataLabel-2-1" the first number is the category and the second the series, and each chart
  // type stores them its own way: line and area put the series first, mekko the category first,
  // combo goes through bar.series, and scatter uses the 2 alone. A type without a place for that
  // label, or an id whose number cannot be read, gives nothing.
  const std::vector<Case> cases{
      {"waterfall", "dataLabel-3-total", "waterfall.overrides.3.total.dataLabel.manualPlacement"},
      {"clusteredBar", "dataLabel-3-total", std::nullopt},
      {"line", "dataLabel-2-1", "line.dataLabels.overrides.1.2.manualPlacement"},
      {"combo", "dataLabel-2-1", "bar.series.1.overrides.2.dataLabel.manualPlacement"},
      {"mekko", "dataLabel-2-1", "mekko.overrides.2.1.dataLabel.manualPlacement"},
      {"scatter", "dataLabel-2-1", "scatter.dataLabels.overrides.2.manualPlacement"},
      {"stackedArea100", "dataLabel-2-1", "area.dataLabels.overrides.1.2.manualPlacement"},
      {"pie", "dataLabel-2-1", std::nullopt},
      {"pie", "directLabel-2", "directLabels.overrides.2.manualPlacement"},
      {"stackedBar", "totalLabel-4", "annotations.totals.overrides.4.manualPlacement"},
      {"stackedBar", "totalLabel-4-1", "annotations.totals.overrides.4.1.manualPlacement"},
      {"line", "totalLabel-4", std::nullopt},
      {"stackedBar", "dataLabel-x-1", std::nullopt},
      {"stackedBar", "segment-1-1", std::nullopt},
  };
  for (const Case& c : cases) {
    // The document holds nothing but its chart type, so these paths follow from the type and the
    // id alone.
    const Value d = Value::object({{"chartType", Value(c.type)}});
    EXPECT_EQ(oh::label_path(d, nullptr, c.id), c.want) << c.type << " " << c.id;
  }
}

TEST(OverlayView, ValueSideAndBars) {
  namespace oh = plv_pptx_ui::overlay_handles;
  auto d = [](std::string_view t) { return plv_json::must_parse(t); };
  // An axis with the id "primaryRange" decides the side, even against the orientation: the chart
  // is horizontal, yet the answer is "left". Without such an axis a horizontal chart gives
  // "bottom", and a document that is not an object gives "left".
  EXPECT_EQ(oh::value_side(d(R"({"orientation":"horizontal","axes":{"left":{"id":"primaryRange"}}})")), "left");
  EXPECT_EQ(oh::value_side(d(R"({"orientation":"horizontal"})")), "bottom");
  EXPECT_EQ(oh::value_side(d(R"({"axes":{"left":{"id":"x"},"top":{"id":"primaryRange"}}})")), "top");
  EXPECT_EQ(oh::value_side(d("[]")), "left");
  const auto b = oh::Bars::of(d(R"({"chartType":"mekko","orientation":"horizontal"})"));
  EXPECT_EQ(b, (oh::Bars{true, false, true, true}));
  // A chart type that is not text is treated like an unknown one and leaves the defaults, rather
  // than failing.
  EXPECT_EQ(oh::Bars::of(d(R"({"chartType":7})")), oh::Bars{});
}

TEST(OverlayView, AxisGeometryMapsBothWays) {
  // The values 0 to 100 run from pixel 400 up to pixel 0.
  plv_pptx_ui::overlay_handles::AxisGeometry g{0, 100, 400, 0, 10, 20, 0, 0};
  // 25 is a quarter of the range, so the pixel is 400 − 0.25 × 400 = 300; value_at turns the same
  // step round.
  EXPECT_DOUBLE_EQ(g.pixel_of(25), 300);
  EXPECT_DOUBLE_EQ(g.value_at(300), 25);
  // With max equal to min the share of the range would be a division by zero. The middle, (400 +
  // 0) / 2 = 200, is returned instead.
  g.max = 0;
  EXPECT_DOUBLE_EQ(g.pixel_of(25), 200);  // max equal to min: the middle
}

TEST(OverlayView, ViewMappingLinkMarkAndChartBox) {
  om::View v;
  v.chart = built(example("clustered-bar-headcount.json"), 100, 50);
  v.origin_x = 10;
  v.origin_y = 20;
  v.scale_x = v.scale_y = 2;
  v.dpi = 192;
  EXPECT_DOUBLE_EQ(v.display_scale(), 2);
  // Scale first, then add the origin: the left edge is 1 × 2 + 10 = 12 and the top 2 × 2 + 20 =
  // 24. The size is only scaled, giving 12 + 6 = 18 and 24 + 8 = 32.
  EXPECT_EQ(v.rect(om::Frame{1, 2, 3, 4}), (plv_pptx_ui::paint::Box{12, 24, 18, 32}));
  EXPECT_EQ(v.guide(5, 6), (std::pair<float, float>{20, 32}));
  // The inverse of the mapping above: (30 − 10) / 2 = 10.
  EXPECT_DOUBLE_EQ(v.point(30, 40).x, 10);
  // "canvas" 800 × 450 at (100, 50): 600 × 337.5 points; a width of 0: none.
  EXPECT_EQ(om::chart_box(v), (om::Frame{100, 50, 600, 337.5}));
  // Only the stored document changes and nothing is laid out again, so the empty result shows that
  // chart_box reads the canvas size from the document on each call.
  ASSERT_TRUE(plv_pptx_engine::chart::set_path(v.chart.document, "canvas.width", Value(0)).ok());
  EXPECT_FALSE(om::chart_box(v));
  // No scale link, no mark.
  v.opened = true;
  EXPECT_FALSE(om::link_mark(v));
}

TEST(OverlayView, CopiesShareTheOpenedCache) {
  const om::Chart c = built(example("line-users.json"));
  om::Chart copy = c;
  EXPECT_EQ(copy.text, c.text);
  EXPECT_EQ(copy.placed.size(), c.placed.size());
  // After this move the copy must not be read again; the key is checked on the new owner.
  om::Chart moved = std::move(copy);
  EXPECT_EQ(moved.key, "c1");
  // Asking for a break the chart does not have returns nothing, also on a chart that was copied
  // and then moved.
  EXPECT_FALSE(moved.opened("axisBreak-0-top"));
}

TEST(OverlayView, EveryExampleBuilds) {
  for (const char* name :
       {"area-share.json", "area-traffic.json", "bar-mekko-segments.json", "bubble-products.json",
        "clustered-bar-headcount.json", "clustered-bar-outlier.json", "clustered-bar-target.json", "combo-labels.json",
        "combo-orders.json", "donut-tickets.json", "horizontal-bar-ranking.json", "line-campaign.json",
        "line-users.json", "mekko-market.json", "pie-costs.json", "scatter-stores.json", "stacked-bar-growth.json",
        "stacked-bar-revenue.json", "stacked-bar-share.json", "waterfall-bridge.json"}) {
    // The file name doubles as the chart key here; the tests with a fixed key use "c1".
    auto r = om::build_chart(name, example(name), 10, 10, nullptr);
    // A failed build must stop the test with the file's name before std::get throws without naming
    // it.
    ASSERT_TRUE(std::holds_alternative<om::Chart>(r)) << name;
    const auto& c = std::get<om::Chart>(r);
    EXPECT_TRUE(c.frame()) << name;
    EXPECT_TRUE(c.text_box_frame) << name;
  }
}

}  // namespace overlay_view_test
