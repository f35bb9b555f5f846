/*
 * Checks the size key of a chart from its JSON settings down to the drawn elements. Most tests go
 * through draw, which lays out a bubble chart and keeps both the key's geometry, in pixels, and
 * the elements made from it, in points, so that one can be checked against the other. The last two
 * tests look at whole scenes instead, to see that the key is absent when not asked for and present
 * when it is.
 */
#include "plv_pptx_engine/scatter/size_key_draw.h"

#include <string>

#include <gtest/gtest.h>

#include "entry_fixture.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_engine/scatter/size_key.h"

namespace plv_pptx_engine::scatter {
namespace entry_size_key_test {

using plv_pptx_scene::Element;

struct Drawn {
  std::optional<SizeKey> key;
  std::vector<Element> elements;
};

// The settings are spliced in as raw JSON, so they must be a complete value. A chart that fails to
// lay out records a failure and gives an empty Drawn. The key is drawn at (100, 40), the offset
// that the expected bounds below add.
Drawn draw(std::string_view settings) {
  const std::optional<seed::Laid> laid = testing::laid_of(testing::template_with(
      "bubble", std::string(R"({"sizeKey": )") + std::string(settings) + "}"));
  EXPECT_TRUE(laid.has_value());
  if (!laid) return {};
  const bar::Inputs inputs(laid->chart, laid->measured, laid->spacing);
  return Drawn{size_key(inputs), draw_size_key(inputs, 100, 40)};
}

// The pointer refers into d.elements, so it is good only until that Drawn is reassigned or
// destroyed. Null means no such id.
const Element* find(const Drawn& d, std::string_view id) {
  for (const Element& e : d.elements) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

TEST(EntrySizeKey, CirclesLargestFirstThenTitleAndLabels) {
  const Drawn d = draw(R"({"visible": true, "values": [10, 40], "title": "Size",
                           "circles": {"fill": "#336699", "strokeWidth": 2}})");
  ASSERT_TRUE(d.key.has_value());
  ASSERT_EQ(d.key->circles.size(), 2u);
  std::vector<std::string> ids;
  for (const Element& e : d.elements) ids.push_back(e.id);
  // The whole vector is compared, so the order of the elements counts as well as their ids.
  EXPECT_EQ(ids, (std::vector<std::string>{"sizeKeyCircle-0", "sizeKeyCircle-1", "sizeKeyTitle",
                                           "sizeKeyLabel-0", "sizeKeyLabel-1"}));
  // Circle 0 is the value 40, the larger one.
  const auto& big = d.key->circles[1];
  const Element* c0 = find(d, "sizeKeyCircle-0");
  ASSERT_NE(c0, nullptr);
  // A circle holds its centre x, centre y and radius. Centre less radius gives the left edge, and
  // 0.75 turns pixels into points.
  EXPECT_DOUBLE_EQ(c0->bounds.x, (100 + big[0] - big[2]) * 0.75);
  EXPECT_DOUBLE_EQ(c0->bounds.y, (40 + big[1] - big[2]) * 0.75);
  EXPECT_DOUBLE_EQ(c0->bounds.w, 2 * big[2] * 0.75);
  // A corner radius equal to half the box's side rounds the square into a circle.
  EXPECT_DOUBLE_EQ(*c0->corner_pt, big[2] * 0.75);
  EXPECT_EQ(c0->fill, paint::paint("#336699"));
  // The settings give no stroke colour, so this is the default grey. The width of 2 pixels becomes
  // 2 x 0.75 = 1.5 points.
  EXPECT_EQ(c0->stroke, paint::paint("#7f7f7f"));
  EXPECT_DOUBLE_EQ(*c0->stroke_width_pt, 1.5);

  const KeyLabel& l0 = d.key->labels[0];
  const Element* label = find(d, "sizeKeyLabel-0");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text->content, l0.text);
  // For a centred label x is the middle of the text, otherwise its left edge.
  const double left = l0.centred ? l0.x - l0.width * 0.5 : l0.x;
  EXPECT_DOUBLE_EQ(label->bounds.x, (100 + left) * 0.75);
  EXPECT_DOUBLE_EQ(label->bounds.y, ((40 + l0.y) - 11 * 1.333 * 0.6) * 0.75);
  EXPECT_DOUBLE_EQ(label->bounds.h, 11 * 1.333 * 1.2 * 0.75);
}

TEST(EntrySizeKey, FillsStrokesAndLeaders) {
  // Default fill is none; a zero width draws no stroke.
  Drawn d = draw(R"({"visible": true, "values": [10, 40], "circles": {"strokeWidth": 0}})");
  ASSERT_FALSE(d.elements.empty());
  EXPECT_FALSE(d.elements[0].fill.has_value());
  EXPECT_FALSE(d.elements[0].stroke.has_value());

  // Compact keys have dashed leaders in the circle stroke colour.
  d = draw(R"({"visible": true, "values": [10, 40], "mode": "compact",
               "circles": {"stroke": "#ff0000"}})");
  ASSERT_TRUE(d.key.has_value());
  ASSERT_FALSE(d.key->leaders.empty());
  const Element* leader = find(d, "sizeKeyLeader-0");
  ASSERT_NE(leader, nullptr);
  EXPECT_EQ(leader->stroke, paint::paint("#ff0000"));
  EXPECT_DOUBLE_EQ(*leader->stroke_width_pt, 0.5625);
  EXPECT_EQ(leader->dash, (std::vector<double>{2.6666666666666665, 2.6666666666666665}));
  ASSERT_TRUE(leader->path.has_value());
  EXPECT_EQ(leader->path->size(), 2u);

  // "bubbles" blends the points' shared colour (or grey) over white.
  d = draw(R"({"visible": true, "values": [10], "circles": {"fill": "bubbles"}})");
  ASSERT_FALSE(d.elements.empty());
  ASSERT_TRUE(d.elements[0].fill.has_value());
  // Only a fill other than plain white is required here; the exact blend is not pinned.
  EXPECT_NE(d.elements[0].fill, paint::paint("#ffffff"));
}

TEST(EntrySizeKey, NoKeyNoElements) {
  EXPECT_TRUE(draw(R"({"visible": false, "values": [10]})").elements.empty());
  const plv_pptx_scene::Scene s = testing::scene_of(testing::template_with("scatter"));
  for (const Element& e : s.elements) {
    EXPECT_FALSE(e.id.starts_with("sizeKey")) << e.id;
  }
}

TEST(EntrySizeKey, SceneCarriesTheKey) {
  const plv_pptx_scene::Scene s = testing::scene_of(
      testing::template_with("bubble", R"({"sizeKey": {"visible": true, "values": [10, 40]}})"));
  EXPECT_NE(testing::find_element(s, "sizeKeyCircle-0"), nullptr);
  EXPECT_NE(testing::find_element(s, "sizeKeyLabel-1"), nullptr);
}

}  // namespace entry_size_key_test
}  // namespace plv_pptx_engine::scatter
