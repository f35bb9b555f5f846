/*
 * Checks the lines that join the columns of a waterfall chart, from the chart's settings to
 * finished scene elements. Documents are built from one four-column series plus a waterfall
 * object, laid out, and turned into connectors. Position is compared with the pixel geometry of
 * the bar code, while colour, width and dashes are compared with fixed values. A last test makes
 * sure another chart type gets no connectors, either from the direct call or in a whole scene.
 */
#include "plv_pptx_engine/chart/connectors.h"

#include <string>

#include <gtest/gtest.h>

#include "entry_fixture.h"
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/paint/colour.h"

namespace plv_pptx_engine::chart {
namespace entry_connectors_test {

using plv_pptx_scene::Element;
using testing::template_with;

// Object members without the outer braces, so that a waterfall member can be added beside them. C
// is negative, so the columns both rise and fall.
constexpr const char* kFourColumns =
    R"("seriesData": [["", "A", "B", "C", "D"], ["Value", 100, 50, -30, 20]])";

std::vector<Element> connectors_of(std::string_view waterfall) {
  const std::string patch = std::string("{") + kFourColumns + R"(, "waterfall": )" +
                            std::string(waterfall) + "}";
  const auto laid = testing::laid_of(template_with("waterfall", patch));
  EXPECT_TRUE(laid.has_value());
  // ASSERT macros work only in functions returning void, so a failed layout yields an empty list
  // here, and the callers' size checks stop the test before they index it.
  return laid ? waterfall_connectors(*laid) : std::vector<Element>{};
}

TEST(EntryConnectors, DefaultsAndGeometry) {
  const std::string patch = std::string("{") + kFourColumns + R"(, "waterfall": {}})";
  const auto laid = testing::laid_of(template_with("waterfall", patch));
  ASSERT_TRUE(laid.has_value());
  const plv_pptx_scene::Rect& p = laid->solved.plot;
  // The function of the same name in bar gives the lines in pixels; the scene elements must be
  // these scaled by 0.75 into points.
  const auto geometry = bar::waterfall_connectors(laid->chart, laid->values,
                                                  plv_pptx_scene::Rect{p.x, p.y, p.w, p.h});
  const std::vector<Element> out = waterfall_connectors(*laid);
  ASSERT_FALSE(out.empty());
  // The loop indexes geometry by positions in out, so the sizes have to agree first.
  ASSERT_EQ(out.size(), geometry.size());
  for (std::size_t k = 0; k < out.size(); ++k) {
    const Element& e = out[k];
    const bar::Connector& c = geometry[k];
    const std::string i = std::to_string(c.column);
    EXPECT_EQ(e.id, "waterfallConnector-" + i);
    EXPECT_EQ(e.key, "waterfall-connector-" + i);
    EXPECT_EQ(e.kind, plv_pptx_scene::ElementKind::Annotation);
    EXPECT_EQ(e.bounds, (plv_pptx_scene::Rect{0.75 * c.x0, 0.75 * c.y0, 0.75 * (c.x1 - c.x0),
                                              0.75 * (c.y1 - c.y0)}));
    EXPECT_EQ(e.stroke, paint::paint("#777777"));
    // A default width of 1.5 pixels times 0.75 gives 1.125 points.
    EXPECT_DOUBLE_EQ(*e.stroke_width_pt, 1.125);
    ASSERT_TRUE(e.dash.has_value());
    ASSERT_EQ(e.dash->size(), 2u);
    EXPECT_DOUBLE_EQ((*e.dash)[0], 2 / 1.5);
    EXPECT_DOUBLE_EQ((*e.dash)[1], 2 / 1.5);
    EXPECT_FALSE(e.fill || e.text || e.side);
  }
}

TEST(EntryConnectors, SettingsAndOverrides) {
  struct Case {
    const char* waterfall;
    std::size_t connector;  // position in the list
    const char* colour;
    double width_pt;
    std::optional<std::vector<double>> dash;
  };
  // In the third case the width 2 becomes 1.5 points and the dashes 4 and 1 become 2 and 0.5.
  // Texts without numbers, such as none and dotted, give no dash at all. Overrides are looked up
  // by column index in an object, so a list of them changes nothing here.
  const Case cases[] = {
      {R"({"connectorDasharray": "none"})", 0, "#777777", 1.125, std::nullopt},
      {R"({"connectorDasharray": "dotted"})", 0, "#777777", 1.125, std::nullopt},
      {R"({"connectorDasharray": "4, 1", "connectorWidth": 2, "connectorColor": "#ff0000"})", 0,
       "#ff0000", 1.5, std::vector<double>{2, 0.5}},
      // An override recolours its own connector only, and a text width is ignored.
      {R"({"connectorWidth": 3, "connectorOverrides": {"2": {"connectorColor": "#00ff00",
          "connectorWidth": "9"}}})", 1, "#00ff00", 2.25, std::vector<double>{2.0 / 3, 2.0 / 3}},
      {R"({"connectorWidth": 3, "connectorOverrides": {"2": {"connectorColor": "#00ff00"}}})", 0,
       "#777777", 2.25, std::vector<double>{2.0 / 3, 2.0 / 3}},
      {R"({"connectorOverrides": [{"connectorColor": "#00ff00"}]})", 0, "#777777", 1.125,
       std::vector<double>{2 / 1.5, 2 / 1.5}},
  };
  for (const Case& c : cases) {
    const std::vector<Element> out = connectors_of(c.waterfall);
    ASSERT_GT(out.size(), c.connector) << c.waterfall;
    const Element& e = out[c.connector];
    EXPECT_EQ(e.stroke, paint::paint(c.colour)) << c.waterfall << " " << e.id;
    EXPECT_DOUBLE_EQ(*e.stroke_width_pt, c.width_pt) << c.waterfall;
    // Once both sides agree on having a dash, a dash in the case means e.dash can be dereferenced
    // too.
    ASSERT_EQ(e.dash.has_value(), c.dash.has_value()) << c.waterfall;
    if (c.dash) {
      ASSERT_EQ(e.dash->size(), c.dash->size()) << c.waterfall;
      for (std::size_t k = 0; k < c.dash->size(); ++k) {
        EXPECT_DOUBLE_EQ((*e.dash)[k], (*c.dash)[k]) << c.waterfall;
      }
    }
  }
  // Connector ids follow the column they lead into; the override above
  // targeted the one with index 2.
  const std::vector<Element> out = connectors_of("{}");
  ASSERT_GT(out.size(), 1u);
  EXPECT_EQ(out[1].id, "waterfallConnector-2");
}

TEST(EntryConnectors, OnlyWaterfallsHaveThem) {
  const auto laid = testing::laid_of(template_with("stackedBar"));
  ASSERT_TRUE(laid.has_value());
  EXPECT_TRUE(waterfall_connectors(*laid).empty());
  // The full scene is assembled by a separate call, so it is searched as well as the direct
  // result.
  const plv_pptx_scene::Scene s = testing::scene_of(template_with("stackedBar"));
  for (const Element& e : s.elements) {
    EXPECT_FALSE(e.id.starts_with("waterfallConnector-"));
  }
}

}  // namespace entry_connectors_test
}  // namespace plv_pptx_engine::chart
