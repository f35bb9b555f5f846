/*
 * Checks three helpers used when building a scene: the layer number of an element, the positions
 * of ticks between categories, and the colour override of a waterfall segment. The layer test
 * builds bare elements from an id and a kind, the tick test loads small charts from JSON, and the
 * override test passes JSON values straight in. The three share no state.
 */
#include "plv_pptx_engine/chart/scene_layers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::chart {
namespace scene_layers_test {

using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

// Sets nothing but id and kind, so the expected layer can only rest on those two.
Element element(const char* id, ElementKind kind) {
  Element e;
  e.id = id;
  e.kind = kind;
  return e;
}

// Some kinds settle the layer alone, such as Gridline, while others yield to the id: a
// "shaded-region-" element is on layer 1 even as a Title, which otherwise gives 9. Annotation
// gives 7 for an "annotation-" id but 2 for a waterfall connector. An axis break is on layer 2
// except for its "-axis" part, which is on 3. Layer 2 is also where elements end up that match no
// rule.
TEST(SceneLayersLayer, KindAndIdRulesInOrder) {
  struct Case {
    const char* id;
    ElementKind kind;
    int want;
  };
  const Case cases[] = {
      {"frame", ElementKind::Title, 0},  // the frame is first whatever its kind
      {"frame", ElementKind::Other, 0},
      {"total-3", ElementKind::Total, 5},
      {"dataLabel-0-1", ElementKind::DataLabel, 5},
      {"tickLabel-left-0", ElementKind::TickLabel, 3},
      {"shaded-region-a-body", ElementKind::Gridline, 1},
      {"anything", ElementKind::Gridline, 1},
      {"axisTitle-left", ElementKind::AxisTitle, 6},
      {"point-0-0", ElementKind::Point, 4},
      {"shaded-region-a-label", ElementKind::Annotation, 1},
      {"shaded-region-a-label", ElementKind::Title, 1},
      {"title", ElementKind::Title, 9},
      {"subtitle", ElementKind::Subtitle, 9},
      {"footnote", ElementKind::Footnote, 9},
      {"tb1", ElementKind::TextBox, 9},
      {"legend", ElementKind::Legend, 8},
      {"legendItem-2", ElementKind::LegendItem, 8},
      {"waterfallConnector-0", ElementKind::Annotation, 2},
      {"annotation-d1-line", ElementKind::Annotation, 7},
      {"axisLine-bottom", ElementKind::Axis, 3},
      {"tickMark-left-0", ElementKind::Other, 3},
      {"axisBreak-0-axis", ElementKind::Other, 3},
      {"axisBreak-0-mask", ElementKind::Other, 2},
      {"axisBreak-0-top", ElementKind::Other, 2},
      {"axisBreak-0-bottom", ElementKind::Other, 2},
      {"dataLabelBackground-0-1", ElementKind::Other, 5},
      {"leadline-0-1", ElementKind::Line, 5},
      {"segment-0-1", ElementKind::Segment, 2},
      {"axisLin", ElementKind::Axis, 2},  // shorter than 8 characters
      {"plotArea", ElementKind::PlotArea, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(layer(element(c.id, c.kind))), c.want) << c.id;
  }
}

// Uses EXPECT_TRUE because ASSERT_TRUE needs a function that returns void. A failed load is
// reported and the test goes on with an empty chart.
model::Chart load(const char* text) {
  const auto chart = model::load_chart(plv_json::must_parse(text));
  EXPECT_TRUE(chart) << text;
  return chart ? *chart : model::Chart{};
}

TEST(SceneLayersCategoryTicks, HalfwayBetweenNeighbouringSlots) {
  // Padding 0.5 over -5..55 gives slots of width 10 starting at 0, 20 and 40.
  const model::Chart three = load(R"({"chartType": "stackedBar", "bar": {"padding": 0.5},
      "seriesData": [["", "a", "b", "c"], ["s", 1, 2, 3]]})");
  const std::vector<double> ticks = category_ticks(three, -5, 55);
  ASSERT_EQ(ticks.size(), 2u);
  // The first slot ends at 10 and the next starts at 20, so the tick is at 15; likewise 30 and 40
  // give 35. Three slots have two gaps, hence two ticks.
  EXPECT_NEAR(ticks[0], 15, 1e-9);
  EXPECT_NEAR(ticks[1], 35, 1e-9);

  // Mekko columns touch, so the ticks fall on the column borders.
  const model::Chart mekko = load(R"({"chartType": "mekko",
      "seriesData": [["", "a", "b"], ["s", 30, 10], ["t", 10, 50]]})");
  const std::vector<double> borders = category_ticks(mekko, 100, 200);
  ASSERT_EQ(borders.size(), 1u);
  // The columns total 40 and 60, so the first takes 40 of the 100 units from 100 to 200.
  EXPECT_NEAR(borders[0], 140, 1e-9);

  const model::Chart one =
      load(R"({"chartType": "stackedBar", "seriesData": [["", "a"], ["s", 1]]})");
  EXPECT_TRUE(category_ticks(one, 0, 100).empty());
}

TEST(SceneLayersWaterfallOverride, TotalIndexAndDecimalKeys) {
  const Value object = plv_json::must_parse(R"({"1": "#FF0000", "total": "#123456", "x": 1})");
  const Value array = plv_json::must_parse(R"(["#00FF00", "#0000FF"])");
  const Value scalar(3);
  struct Case {
    const char* name;
    bool total;
    std::size_t index;
    // A reference, so the three values above must outlive the table.
    const Value& overrides;
    std::optional<Value> want;
  };
  const Case cases[] = {
      {"object by key", false, 1, object, Value("#FF0000")},
      {"object missing key", false, 0, object, std::nullopt},
      {"object total", true, 1, object, Value("#123456")},
      {"array by index", false, 1, array, Value("#0000FF")},
      {"array out of range", false, 2, array, std::nullopt},
      {"array has no total", true, 0, array, std::nullopt},
      {"not a container", false, 0, scalar, std::nullopt},
  };
  // An object is searched by the index as decimal text or by "total". An array is searched by
  // position only, so it can never answer for a total.
  for (const auto& c : cases) {
    EXPECT_EQ(waterfall_segment_override(c.total, c.index, c.overrides), c.want) << c.name;
  }
}

}  // namespace scene_layers_test
}  // namespace plv_pptx_engine::chart
