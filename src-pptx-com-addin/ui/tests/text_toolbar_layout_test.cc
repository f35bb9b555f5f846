// The in-place text toolbar's buttons, their places beside the edited text,
// what lies under a point, and the paint of the toolbar.
#include <gtest/gtest.h>

#include "plv_pptx_ui/text_toolbar.h"

namespace text_toolbar_layout_test {

namespace tt = plv_pptx_ui::text_toolbar;
using plv_pptx_ui::paint::Box;
using K = tt::Button::Kind;

TEST(TextToolbarLayout, ButtonsAndTheirPlaces) {
  EXPECT_EQ(tt::buttons("title").size(), 8u);
  EXPECT_EQ(tt::buttons("textBox-1").size(), 11u);
  EXPECT_EQ(tt::buttons("textBox-1").back(), (tt::Button{K::Align, 3}));
  EXPECT_EQ(tt::buttons("textBox-").size(), 8u);
  EXPECT_EQ(tt::buttons("title")[6], (tt::Button{K::Colour, 0x0063FF}));

  struct Case {
    const char* key;
    double zoom;
    float width;
  } cases[] = {{"title", 1, 212}, {"textBox-1", 1, 290}, {"axisTitle-left", 2, 424}};
  for (const auto& c : cases) {
    const auto l = tt::layout(c.key, Box{100, 200, 300, 230}, c.zoom, 0);
    EXPECT_FLOAT_EQ(l.box.x1 - l.box.x0, c.width) << c.key;
    EXPECT_FLOAT_EQ(l.box.y1 - l.box.y0, 30 * c.zoom) << c.key;
    EXPECT_FLOAT_EQ(l.box.x0, 100);
    EXPECT_FLOAT_EQ(l.box.y1, 200 - 6 * c.zoom) << c.key;  // 6 units above the text
    const auto& second = l.buttons[1].box;
    EXPECT_FLOAT_EQ(second.x0, 100 + 29 * c.zoom);
    EXPECT_FLOAT_EQ(second.y0, l.box.y0 + 3 * c.zoom);
    EXPECT_FLOAT_EQ(second.x1 - second.x0, 24 * c.zoom);
  }
  // Too close to the top limit: below the text.
  EXPECT_FLOAT_EQ(tt::layout("title", Box{0, 135, 50, 150}, 1, 100).box.y0, 156);
  EXPECT_FLOAT_EQ(tt::layout("title", Box{0, 136, 50, 150}, 1, 100).box.y0, 100);
}

TEST(TextToolbarLayout, HitsEdgesButNotGaps) {
  const auto l = tt::layout("title", Box{0, 100, 50, 120}, 1, 0);
  // Button 0 spans 3..27, button 1 29..53, at y 67..91.
  EXPECT_EQ(tt::hit(l.buttons, 3, 67), (tt::Button{K::Bold, 0}));
  EXPECT_EQ(tt::hit(l.buttons, 27, 91), (tt::Button{K::Bold, 0}));
  EXPECT_EQ(tt::hit(l.buttons, 28, 80), std::nullopt);
  EXPECT_EQ(tt::hit(l.buttons, 29, 80), (tt::Button{K::Italic, 0}));
  EXPECT_EQ(tt::hit(l.buttons, 10, 66), std::nullopt);
  EXPECT_EQ(tt::hit(l.buttons, 500, 80), std::nullopt);
}

TEST(TextToolbarLayout, PaintLightsTheActiveButtons) {
  const auto l = tt::layout("textBox-1", Box{0, 100, 50, 120}, 1, 0);
  tt::EditStyle plain;
  plain.align = 0;
  const auto base = tt::ops(l.box, l.buttons, plain, 1);
  // Background, 4 glyphs, 4 swatches, 3 bars for each of 3 alignments.
  EXPECT_EQ(base.size(), 1u + 4 + 4 + 9);
  const auto* back = std::get_if<plv_pptx_ui::paint::RoundRect>(&base[0]);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->box, l.box);
  const auto* minus = std::get_if<plv_pptx_ui::paint::Text>(&base[4]);
  ASSERT_NE(minus, nullptr);
  EXPECT_EQ(minus->text, "A+");
  EXPECT_EQ(std::get<plv_pptx_ui::paint::Text>(base[3]).text, "A\xE2\x88\x92");
  EXPECT_EQ(std::get<plv_pptx_ui::paint::Text>(base[1]).weight, 700);

  tt::EditStyle lit;
  lit.bold = true;
  lit.colour = 0x595959;
  lit.align = 3;
  const auto ops = tt::ops(l.box, l.buttons, lit, 1);
  EXPECT_EQ(ops.size(), base.size() + 3);
  // The highlight goes right before the button it lights.
  const auto* highlight = std::get_if<plv_pptx_ui::paint::RoundRect>(&ops[1]);
  ASSERT_NE(highlight, nullptr);
  EXPECT_EQ(highlight->box, l.buttons[0].box);
  EXPECT_FALSE(highlight->stroke);
  // The right alignment's short bar starts 1 unit left of the centre.
  const auto* bar = std::get_if<plv_pptx_ui::paint::Boxes>(&ops.back() - 1);
  ASSERT_NE(bar, nullptr);
  const float cx = (l.buttons[10].box.x0 + l.buttons[10].box.x1) / 2;
  EXPECT_FLOAT_EQ(bar->boxes[0].x0, cx - 1);
  EXPECT_FLOAT_EQ(bar->boxes[0].x1, cx + 5);
}

}  // namespace text_toolbar_layout_test
