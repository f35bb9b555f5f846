// The colour swatch panel and the colour texts: normalising and reading
// colours, the sections' rows, placing, arrow keys and painting.
#include "plv_pptx_ui/kit/swatches.h"

#include <gtest/gtest.h>

namespace kit_swatches_test {

namespace ks = plv_pptx_ui::kit::swatches;
namespace tk = plv_pptx_ui::kit::tokens;
namespace pt = plv_pptx_ui::paint;
using ks::Rect;

TEST(KitColourTexts, Normalize) {
  struct Case {
    const char* in;
    std::optional<std::string> want;
  } cases[] = {
      {"  #abc ", "#AABBCC"},
      {"#A1b2C3", "#A1B2C3"},
      {"rgb(255, 0, 12.6)", "#FF000D"},
      {"rgba(10,20,30,0.5)", "#0A141E"},
      {"rgb(300,-5,1)", "#FF0001"},
      {"rgb( 1 , 2 , 3 )", "#010203"},
      {"rgb(0.5,1.5,2.5)", "#010203"},  // halves away from zero
      {"rgb(1,2)", std::nullopt},
      {"rgb(a,b,c)", std::nullopt},
      {"#abcd", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"#ggg", std::nullopt},
      {"RGB(1,2,3)", std::nullopt},
      {"rgb(1,2,3", std::nullopt},
      {"rgb(nan,1,2)", std::nullopt},
      {"rgb(1e400,1,2)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ks::normalize(c.in), c.want) << "'" << c.in << "'";
}

TEST(KitColourTexts, Rgba) {
  const pt::Rgba orange{1, 128 / 255.0f, 0, 1};
  EXPECT_EQ(ks::rgba("#FF8000"), orange);
  EXPECT_EQ(ks::rgba("FF8000"), orange);
  EXPECT_EQ(ks::rgba("##ff8000"), orange);
  EXPECT_EQ(ks::rgba(" #ff8000 "), orange);
  for (const char* bad : {"#F80", "#FF80001", "#GG8000", "", "#"})
    EXPECT_EQ(ks::rgba(bad), std::nullopt) << bad;
}

std::vector<std::string> colours(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i)
    out.push_back("#0000" + std::string(1, "0123456789ABCDEF"[i % 16]) + "0");
  return out;
}

const Rect kScreen{0, 0, 1000, 800};

TEST(KitSwatchPanel, Rows) {
  const auto panel = ks::place({{"Organization", colours(9)}}, {100, 100, 125, 125}, kScreen, 1);
  ASSERT_EQ(panel.boxes.size(), 10u);
  // The panel starts 2 below the anchor; the title at 9 + 6, the first row 3 below it.
  EXPECT_EQ(panel.boxes[0].rect, (Rect{109, 158, 127, 176}));
  EXPECT_DOUBLE_EQ(panel.boxes[7].rect.x0, 109 + 147);
  EXPECT_EQ(panel.boxes[8].rect,
            (Rect{109, 179, 127, 197}));  // the second row: one swatch in column 0
  EXPECT_EQ(panel.boxes[9].target.kind, ks::Target::Kind::Custom);
  EXPECT_DOUBLE_EQ(panel.rect.x1 - panel.rect.x0, 2 * 9 + 165);

  const auto spaced = ks::place({{"Theme", colours(32), true}}, {100, 100, 125, 125}, kScreen, 1);
  const double r0 = spaced.boxes[0].rect.y0;
  EXPECT_DOUBLE_EQ(spaced.boxes[8].rect.y0 - r0, 27);
  // The cap leaves two rows.
  EXPECT_EQ(spaced.boxes.size(), ks::kMaxColours + 1);

  // An empty section without its note takes no room; with it, a note row.
  const auto plain = ks::place({{"A", colours(1)}}, {0, 0, 10, 10}, kScreen, 1);
  const auto with_empty = ks::place({{"A", colours(1)}, {"B", {}}}, {0, 0, 10, 10}, kScreen, 1);
  EXPECT_EQ(with_empty.rect, plain.rect);
  const auto noted = ks::place({{"A", colours(1)}, {"Presentation colors", {}, false, true}},
                               {0, 0, 10, 10}, kScreen, 1);
  ASSERT_EQ(noted.labels.size(), 2u);
  ASSERT_TRUE(noted.labels[1].note);
  EXPECT_DOUBLE_EQ(noted.labels[1].note->y1 - noted.labels[1].note->y0, 21);
  EXPECT_DOUBLE_EQ(noted.rect.y1 - plain.rect.y1, 6 + 13 + 3 + 21 + 6);
}

TEST(KitSwatchPanel, PlacingOnTheScreen) {
  const std::vector<ks::Section> sections = {{"Organization", colours(16)}};
  const auto below = ks::place(sections, {100, 100, 125, 125}, kScreen, 1);
  const double h = below.rect.y1 - below.rect.y0;
  const auto up = ks::place(sections, {100, 700, 125, 725}, kScreen, 1);
  EXPECT_TRUE(up.above);
  EXPECT_DOUBLE_EQ(up.rect.y1, 698);
  // Not enough room either way, more below: pushed up to end at the bottom.
  const auto pushed = ks::place(sections, {100, 60, 125, 85}, Rect{0, 0, 1000, h + 40}, 1);
  EXPECT_FALSE(pushed.above);
  EXPECT_DOUBLE_EQ(pushed.rect.y1, h + 40);
  // Kept inside the right edge.
  EXPECT_DOUBLE_EQ(ks::place(sections, {990, 100, 995, 125}, kScreen, 1).rect.x1, 1000);
}

TEST(KitSwatchPanel, ArrowKeys) {
  const auto panel = ks::place({{"Organization", colours(10)}}, {100, 100, 125, 125}, kScreen, 1);
  const std::size_t custom = 10;
  EXPECT_EQ(panel.step(std::nullopt, 1, 0), 0u);
  EXPECT_EQ(panel.step(0, -1, 0), 0u);
  EXPECT_EQ(panel.step(7, 1, 0), 8u);  // past the row's end onto the next row
  EXPECT_EQ(panel.step(9, 1, 0), custom);
  EXPECT_EQ(panel.step(custom, 1, 0), custom);
  EXPECT_EQ(panel.step(3, 0, 1), 9u);        // the nearest centre of the row below
  EXPECT_EQ(panel.step(8, 0, 1), custom);    // down from the last row
  EXPECT_EQ(panel.step(custom, 0, -1), 9u);  // the last row's swatch nearest the button's centre
  EXPECT_EQ(panel.step(2, 0, -1), 2u);       // nothing above
  EXPECT_EQ(ks::Panel{}.step(std::nullopt, 1, 0), std::nullopt);
  EXPECT_EQ(panel.at(panel.boxes[4].rect.x0, panel.boxes[4].rect.y0), 4u);
  EXPECT_EQ(panel.at(panel.boxes[4].rect.x1, panel.boxes[4].rect.y0), std::nullopt);
}

TEST(KitSwatchPanel, Painting) {
  const std::vector<ks::Section> sections = {
      {"Organization", {"#AABBCC", "#112233", "not a colour"}},
      {"Presentation colors", {}, false, true}};
  const auto panel = ks::place(sections, {100, 100, 125, 125}, kScreen, 1);
  const auto light = tk::Palette::light();
  const auto ops = ks::ops(sections, panel, std::string("#abc"), 0, 3, light, 1);
  std::vector<pt::RoundRect> swatches;
  std::vector<pt::Text> texts;
  for (const auto& op : ops) {
    if (const auto* r = std::get_if<pt::RoundRect>(&op); r && r->radius == 2)
      swatches.push_back(*r);
    if (const auto* t = std::get_if<pt::Text>(&op)) texts.push_back(*t);
  }
  ASSERT_EQ(swatches.size(), 3u);
  // The current swatch keeps its size and outline under the pointer; #AABBCC
  // is just below half luminance (0.485), so its tick is white.
  EXPECT_FLOAT_EQ(swatches[0].box.x0, static_cast<float>(panel.boxes[0].rect.x0));
  EXPECT_EQ(swatches[0].stroke->first, (pt::Rgba{0xDD / 255.0f, 0xDD / 255.0f, 0xDD / 255.0f, 1}));
  EXPECT_EQ(swatches[2].fill, (pt::Rgba{0, 0, 0, 1}));  // an unreadable text draws black
  const auto tick =
      std::find_if(texts.begin(), texts.end(), [](const pt::Text& t) { return t.text == "✓"; });
  ASSERT_NE(tick, texts.end());
  EXPECT_EQ(tick->colour, (pt::Rgba{1, 1, 1, 1}));
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const pt::Text& t) {
    return t.text == "No presentation colors available";
  }));
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                          [](const pt::Text& t) { return t.text == "Custom Color..."; }));
  // The focus ring of the custom button, grown by two hairlines.
  bool ring = false;
  for (const auto& op : ops) {
    if (const auto* r = std::get_if<pt::RoundRect>(&op);
        r && !r->fill && r->stroke->first == light.focus) {
      ring = r->box.x0 == static_cast<float>(panel.boxes[3].rect.x0 - 2);
    }
  }
  EXPECT_TRUE(ring);

  // A hovered swatch that is not current grows by 0.9 with a black outline;
  // with high contrast the outline is `hover` and there is no shadow.
  const auto hovered = ks::ops(sections, panel, std::nullopt, 1, std::nullopt, light, 1);
  const auto hc = tk::Palette::high_contrast({0x000000, 0xFFFFFF, 0x0000FF, 0xFFFF00, 0x808080});
  const auto contrast = ks::ops(sections, panel, std::nullopt, 1, std::nullopt, hc, 1);
  EXPECT_EQ(std::get<pt::RoundRect>(contrast[0]).fill, hc.card);
  for (const auto* list : {&hovered, &contrast}) {
    for (const auto& op : *list) {
      if (const auto* r = std::get_if<pt::RoundRect>(&op);
          r && r->fill == (pt::Rgba{0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 1})) {
        EXPECT_FLOAT_EQ(r->box.x0, static_cast<float>(panel.boxes[1].rect.x0 - 0.9));
        EXPECT_EQ(r->stroke->first, list == &hovered ? (pt::Rgba{0, 0, 0, 1}) : hc.hover);
      }
    }
  }
}

TEST(KitSwatchPanel, TickContrastsWithTheSwatch) {
  const std::vector<ks::Section> sections = {{"Organization", {"#FFFFFF", "#112233", "#FFFF00"}}};
  const auto panel = ks::place(sections, {100, 100, 125, 125}, kScreen, 1);
  struct Case {
    const char* current;
    pt::Rgba tick;
  } cases[] = {
      {"#fff", {0, 0, 0, 1}}, {"rgb(17, 34, 51)", {1, 1, 1, 1}}, {"#ffff00", {0, 0, 0, 1}}};
  for (const Case& c : cases) {
    const auto ops = ks::ops(sections, panel, std::string(c.current), std::nullopt, std::nullopt,
                             tk::Palette::light(), 1);
    std::vector<pt::Rgba> ticks;
    for (const auto& op : ops) {
      if (const auto* t = std::get_if<pt::Text>(&op); t && t->text == "✓")
        ticks.push_back(t->colour);
    }
    ASSERT_EQ(ticks.size(), 1u) << c.current;
    EXPECT_EQ(ticks[0], c.tick) << c.current;
  }
}

}  // namespace kit_swatches_test
