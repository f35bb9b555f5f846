// The unbroken preview: colours read from scene paints, and the miniature
// of a hand-built scene on its white ground.
#include "plv_pptx_ui/overlay/unbroken.h"

#include <gtest/gtest.h>

#include "overlay_stand_ins.h"

namespace overlay_unbroken_test {

namespace ou = plv_pptx_ui::overlay_unbroken;
namespace paint = plv_pptx_ui::paint;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::Paint;

// One overlay pixel per chart pixel, the scene at the origin.
plv_pptx_ui::overlay_blueprint::BlueprintView one_to_one(double w, double h) {
  plv_pptx_ui::overlay_blueprint::BlueprintView v;
  // X and Y hand the scene's numbers back unchanged, apart from narrowing them to float, so a
  // painted position can be checked directly against the bounds given to an element.
  v.X = [](double x) { return static_cast<float>(x); };
  v.Y = [](double y) { return static_cast<float>(y); };
  v.target_w = w;
  v.target_h = h;
  return v;
}

// Fields other than these three keep their defaults, so a test adds only the paint or text it
// cares about. The id is taken by value and moved in.
Element element(std::string id, ElementKind kind, plv_pptx_scene::Rect bounds) {
  Element e;
  e.id = std::move(id);
  e.kind = kind;
  e.bounds = bounds;
  return e;
}

TEST(UnbrokenColour, HexTextsAndGrey) {
  // The fallback for unreadable text. Its alpha is the 0.5 that the loop passes to colour, since a
  // paint's text supplies only red, green and blue.
  const paint::Rgba grey{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 0.5f};
  struct Case {
    std::optional<std::string> text;
    paint::Rgba want;
  };
  // The text is read as one hexadecimal number, with its lowest byte as blue: "#12" is 0x12 = 18,
  // so only blue is set. Leading # signs and a plus are skipped, but a minus, an empty rest, a
  // letter outside a to f or a number too long for 32 bits, such as the nine digits here, gives
  // grey.
  const Case cases[] = {
      {"#12", {0, 0, 18 / 255.0f, 0.5f}},     {"blue", grey},     {std::nullopt, grey},
      {"#FF8000", {1, 128 / 255.0f, 0, 0.5f}}, {"##+0000ff", {0, 0, 1, 0.5f}}, {"#", grey},
      {"+", grey},                            {"123456789", grey}, {"-1", grey},
  };
  for (const auto& c : cases) {
    Paint p;
    p.rgb_text = c.text;
    EXPECT_EQ(ou::colour(p, 0.5f), c.want) << c.text.value_or("(none)");
  }
  // A missing paint yields no colour at all, unlike a paint without text, which yields grey. This
  // difference is what lets an element without a fill be skipped.
  EXPECT_FALSE(ou::colour(std::nullopt, 1));
}

TEST(UnbrokenPreview, AMiniatureOnWhite) {
  plv_pptx_scene::Scene scene;
  scene.width = 100;
  scene.height = 50;
  Element bar = element("segment-0-0", ElementKind::Segment, {10, 10, 20, 30});
  bar.fill = Paint::rgb("#12");
  Element frame = element("frame", ElementKind::Other, {0, 0, 100, 50});
  Element dot = element("point-0-0", ElementKind::Point, {50, 20, 1, 1});
  dot.stroke = Paint::rgb("#000000");
  Element label = element("dataLabel-0-0", ElementKind::DataLabel, {10, 0, 20, 10});
  label.text = plv_pptx_scene::Text{};
  label.text->content = "12\n13";
  label.text->color = "#ff0000";
  // Copied only after the text and colour are set, so the two labels differ in nothing but their
  // rotation.
  Element turned = label;
  turned.text->rotation = 270;
  // Has the bar's fill and bounds, so being invisible is the sole reason it adds no op.
  Element hidden = bar;
  hidden.visible = false;
  scene.elements = {bar, frame, dot, label, turned, hidden};
  const auto ops = ou::ops(scene, one_to_one(100, 50));
  // One op for the ground, one for the bar, one for the dot, two for the label's lines and one for
  // the turned label make six. An ASSERT is needed because the lines below index up to 5.
  ASSERT_EQ(ops.size(), 6u);
  const auto& ground = std::get<paint::RoundRect>(ops[0]);
  EXPECT_EQ(ground.box, (paint::Box{0, 0, 100, 50}));
  EXPECT_EQ(ground.fill, (paint::Rgba{1, 1, 1, 1}));
  const auto& b = std::get<paint::RoundRect>(ops[1]);
  // Scene bounds are x, y, width and height, while a paint box holds two corners: 10 + 20 = 30 and
  // 10 + 30 = 40.
  EXPECT_EQ(b.box, (paint::Box{10, 10, 30, 40}));
  EXPECT_EQ(b.fill, (paint::Rgba{0, 0, 18 / 255.0f, 1}));
  // The frame without a fill is skipped; the 1 x 1 point is a disc of 0.5.
  const auto& d = std::get<paint::Circle>(ops[2]);
  EXPECT_FLOAT_EQ(d.radius, 0.5f);
  EXPECT_FLOAT_EQ(d.cx, 50.5f);
  EXPECT_FLOAT_EQ(d.width, 1);
  // Two lines of red text, centred; turned by 270 degrees, two upright bars.
  const auto& t0 = std::get<paint::FontText>(ops[3]);
  const auto& t1 = std::get<paint::FontText>(ops[4]);
  EXPECT_EQ(t0.text.text, "12");
  EXPECT_EQ(t1.text.text, "13");
  EXPECT_EQ(t0.font, "Arial");
  EXPECT_FLOAT_EQ(t1.text.y, 5);
  EXPECT_TRUE(t0.text.centred);
  // The x of centred text is the middle of the label's bounds, 10 + 20 / 2, not their left edge.
  EXPECT_FLOAT_EQ(t0.text.x, 20);
  EXPECT_EQ(t0.text.colour, (paint::Rgba{1, 0, 0, 1}));
  const auto& bars = std::get<paint::Boxes>(ops[5]);
  ASSERT_EQ(bars.boxes.size(), 2u);
  EXPECT_FLOAT_EQ(bars.boxes[0].x1 - bars.boxes[0].x0, 4.5f);  // 10 pt × 0.45
  EXPECT_EQ(bars.fill, (paint::Rgba{1, 0, 0, 0.6f}));
  // A scene without width draws nothing at all.
  scene.width = 0;
  EXPECT_TRUE(ou::ops(scene, one_to_one(100, 50)).empty());
}

TEST(UnbrokenPreview, AnOpenedBreakShowsTheChartWithoutItUnderItsCovers) {
  using namespace overlay_stand_ins;
  // Declared before the state that stores its address, so it is destroyed after the state.
  TestPlatform platform;
  om::OverlayState state;
  state.platform = &platform;
  state.slide = std::make_unique<TestSlide>();
  auto built = om::build_chart("c1", example_text("clustered-bar-annotated.json"), 100, 50, &platform);
  om::View v;
  // std::get throws if the build returned an error text, so a broken sample ends the test here.
  v.chart = std::get<om::Chart>(std::move(built));
  v.pixel_rect = {0, 0, 960, 540};
  v.opened = true;
  const std::string key = "axisBreak-0";  // the sample's first break, selected whole
  state.view = std::move(v);
  state.part_selection = std::pair{std::string("c1"), plv_pptx_ui::overlay_geom::Selection{
                                                          plv_pptx_ui::overlay_geom::Selection::Element{key}}};
  TestHost host;
  const auto painted = state.ops(host);
  ASSERT_TRUE(painted);
  const auto opened = state.opened();
  ASSERT_TRUE(opened);
  // The white ground over the whole laid-out chart, then the miniature.
  const paint::Box canvas{100, 50, static_cast<float>(100 + opened->scene.width),
                          static_cast<float>(50 + opened->scene.height)};
  // Other overlay ops may come before the ground, so it is searched for by its exact box and
  // opaque white fill rather than expected at index 0.
  const auto ground = std::find_if(painted->ops.begin(), painted->ops.end(), [&](const paint::Op& op) {
    const auto* r = std::get_if<paint::RoundRect>(&op);
    return r && r->box == canvas && r->fill == paint::Rgba{1, 1, 1, 1};
  });
  ASSERT_NE(ground, painted->ops.end());
  // The distance counts the ground itself, so more than 10 means that at least ten ops are painted
  // after it, on top of the white.
  EXPECT_GT(painted->ops.end() - ground, 10);
}

}  // namespace overlay_unbroken_test
