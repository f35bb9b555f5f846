// Kit context menus: row heights, placing at the pointer within the screen,
// moving clear of the selected element, and painting.
#include "plv_pptx_ui/kit/context.h"

#include <gtest/gtest.h>

#include "kit_stand_ins.h"

namespace kit_context_test {

namespace kx = plv_pptx_ui::kit::context;
namespace km = plv_pptx_ui::kit::menu;
namespace ic = plv_pptx_ui::kit::icons;
namespace tk = plv_pptx_ui::kit::tokens;
namespace pt = plv_pptx_ui::paint;
using km::Item;
using km::Rect;

const km::Measure kMeasure = kit_stand_ins::FixedMeasure{6};
const Rect kScreen{0, 0, 1200, 800};

Item row(std::string label, km::ItemKind kind = km::ItemKind::Plain) {
  Item i;
  i.label = std::move(label);
  i.kind = kind;
  return i;
}

std::vector<Item> sample() {
  std::vector<Item> items = {
      row("Series", km::ItemKind::Header), row("Add data label"), row("", km::ItemKind::Separator),
      row("Labels", km::ItemKind::Header), row("Show legend"),    row("Delete")};
  items[1].icon = ic::named("showDataLabel");
  items[4].checked = true;
  items[5].enabled = false;
  return items;
}

TEST(KitContext, RowHeightsAndWidth) {
  const auto placed = kx::place(sample(), kScreen, kMeasure, 100, 100, 1);
  const std::vector<std::pair<double, double>> want = {{0, 21},  {21, 33}, {54, 13},
                                                       {67, 25}, {92, 26}, {118, 25}};
  EXPECT_EQ(placed.rows, want);
  EXPECT_DOUBLE_EQ(placed.pitch, 0);
  EXPECT_DOUBLE_EQ(placed.inset, 6);
  // The widest is "Add data label" with its icon: 14 × 8.4 + 34; the check
  // mark is not measured.
  EXPECT_DOUBLE_EQ(placed.rect.x1 - placed.rect.x0, std::ceil(12 + 24 + 14 * 8.4 + 34));
  EXPECT_DOUBLE_EQ(placed.rect.y1 - placed.rect.y0, 12 + 143);
  EXPECT_EQ(placed.visible, 6u);
  EXPECT_FALSE(placed.above);
}

TEST(KitContext, StaysOnTheScreen) {
  const auto items = sample();
  // Near the bottom-right corner: up and to the left, the corner at the pointer.
  const auto corner = kx::place(items, kScreen, kMeasure, 1190, 790, 1);
  EXPECT_DOUBLE_EQ(corner.rect.x1, 1190);
  EXPECT_DOUBLE_EQ(corner.rect.y1, 790);
  EXPECT_TRUE(corner.above);
  // Taller than the screen: 5 from both edges, showing the rows that fit.
  std::vector<Item> many(60, row("Row"));
  const auto tall = kx::place(many, {0, 0, 800, 400}, kMeasure, 10, 10, 1);
  EXPECT_DOUBLE_EQ(tall.rect.y0, 5);
  EXPECT_DOUBLE_EQ(tall.rect.y1, 395);
  EXPECT_EQ(tall.visible, 14u);  // 378.5 pixels hold 14 rows of 26
  const auto ops = kx::ops(many, tall, std::nullopt, tk::Palette::light(), 1);
  EXPECT_EQ(std::get<pt::RoundRect>(ops.back()).fill, tk::Palette::light().thumb);
}

TEST(KitContext, KeepsTheSelectedElementClear) {
  const auto items = sample();
  const Rect element{80, 80, 300, 200};
  const auto below = kx::place_avoiding(items, kScreen, element, kMeasure, 100, 100, 1);
  EXPECT_DOUBLE_EQ(below.rect.y0, 206);
  EXPECT_DOUBLE_EQ(below.rect.x0, 100);
  // No room below: to the right of the element.
  const auto right =
      kx::place_avoiding(items, kScreen, Rect{80, 80, 300, 760}, kMeasure, 100, 100, 1);
  EXPECT_DOUBLE_EQ(right.rect.x0, 306);
  EXPECT_DOUBLE_EQ(right.rect.y0, 100);
  // An element over the whole screen: nowhere to go, so where `place` put it.
  const auto stays =
      kx::place_avoiding(items, kScreen, Rect{0, 0, 1200, 800}, kMeasure, 100, 100, 1);
  EXPECT_EQ(stays.rect, kx::place(items, kScreen, kMeasure, 100, 100, 1).rect);
  // A box the menu does not touch changes nothing.
  EXPECT_EQ(
      kx::place_avoiding(items, kScreen, Rect{900, 600, 950, 650}, kMeasure, 100, 100, 1).rect,
      kx::place(items, kScreen, kMeasure, 100, 100, 1).rect);
}

TEST(KitContext, Painting) {
  const auto items = sample();
  const auto placed = kx::place(items, kScreen, kMeasure, 100, 100, 1);
  const auto light = tk::Palette::light();
  const auto texts = [](const std::vector<pt::Op>& ops) {
    std::vector<std::string> out;
    for (const auto& op : ops) {
      if (const auto* t = std::get_if<pt::Text>(&op)) out.push_back(t->text);
      if (const auto* t = std::get_if<pt::SpacedText>(&op)) out.push_back(t->text.text);
    }
    return out;
  };
  // The disabled row under the pointer gets no highlight.
  const auto on_disabled = kx::ops(items, placed, 5, light, 1);
  for (const auto& op : on_disabled) {
    if (const auto* r = std::get_if<pt::RoundRect>(&op)) {
      EXPECT_NE(r->fill, light.ctx_hover);
    }
  }
  EXPECT_EQ(texts(on_disabled), (std::vector<std::string>{"SERIES", "Add data label", "LABELS",
                                                          "✓ Show legend", "Delete"}));
  // A header after other rows: its band starts 4 below the row top.
  std::optional<pt::RoundRect> band;
  for (const auto& op : on_disabled) {
    if (const auto* r = std::get_if<pt::RoundRect>(&op); r && r->fill == light.ctx_header)
      band = *r;
  }
  ASSERT_TRUE(band);
  EXPECT_FLOAT_EQ(band->box.y0, static_cast<float>(placed.rect.y0 + 6 + 67 + 4));

  const auto hc = tk::Palette::high_contrast({0x000000, 0xFFFFFF, 0x0000FF, 0xFFFF00, 0x808080});
  const auto lit = kx::ops(items, placed, 1, hc, 1);
  EXPECT_EQ(std::get<pt::RoundRect>(lit[0]).stroke->first, hc.ctx_ring);  // no shadow rings
  bool bar = false;
  for (const auto& op : lit) {
    if (const auto* r = std::get_if<pt::RoundRect>(&op); r && r->fill == hc.ctx_bar)
      bar = r->box.x1 - r->box.x0 == 2;
    if (const auto* img = std::get_if<pt::Image>(&op)) {
      EXPECT_EQ(img->pixels, ic::raster(*items[1].icon, 24, hc.active_text));
      EXPECT_FLOAT_EQ(img->box.x0, static_cast<float>(placed.rect.x0 + 6 + 12));
    }
    if (const auto* t = std::get_if<pt::Text>(&op); t && t->text == "Add data label") {
      EXPECT_EQ(t->colour, hc.active_text);
      EXPECT_FLOAT_EQ(t->x, static_cast<float>(placed.rect.x0 + 6 + 12 + 34));
    }
  }
  EXPECT_TRUE(bar);
}

}  // namespace kit_context_test
