// Kit dropdown menus: row heights, which side they open on, their width,
// hit testing and what a row paints in either palette.
#include "plv_pptx_ui/kit/menu.h"

#include <gtest/gtest.h>

#include "kit_stand_ins.h"

namespace kit_menu_test {

namespace km = plv_pptx_ui::kit::menu;
namespace ic = plv_pptx_ui::kit::icons;
namespace tk = plv_pptx_ui::kit::tokens;
namespace pt = plv_pptx_ui::paint;
using km::Item;
using km::Rect;

const km::Measure kMeasure = kit_stand_ins::FixedMeasure{6};
const Rect kScreen{0, 0, 1000, 1000};

Item plain(std::string label) {
  Item i;
  i.label = std::move(label);
  return i;
}
Item header(std::string label) {
  Item i = plain(std::move(label));
  i.kind = km::ItemKind::Header;
  return i;
}
Item with_icon(std::string label) {
  Item i = plain(std::move(label));
  i.icon = ic::Icon::of(ic::IconKind::Area);
  return i;
}

TEST(KitMenu, RowHeights) {
  const auto one = km::place({with_icon("a")}, {10, 10, 60, 30}, kScreen, kMeasure, 1);
  EXPECT_TRUE(one.rows.empty());
  EXPECT_DOUBLE_EQ(one.rect.y1 - one.rect.y0, 34);  // 32 + 1 + 2 − 1
  EXPECT_DOUBLE_EQ(one.rect.y0, 32);                // 2 below the anchor

  const auto mixed =
      km::place({header("Group"), plain("a"), plain("b")}, {10, 10, 60, 30}, kScreen, kMeasure, 1);
  const std::vector<std::pair<double, double>> want = {{0, 26}, {26, 29}, {55, 28}};
  EXPECT_EQ(mixed.rows, want);
  EXPECT_DOUBLE_EQ(mixed.rect.y1 - mixed.rect.y0, 2 + 83);

  Item preview;
  preview.preview = ic::Icon::stroke(ic::Dash::Solid, 10);
  preview.caption = "1px";
  const auto previews = km::place({preview, preview}, {10, 10, 60, 30}, kScreen, kMeasure, 2);
  EXPECT_EQ(previews.rows, (std::vector<std::pair<double, double>>{{0, 2 + 55}, {57, 55}}));
}

TEST(KitMenu, OpensWhereItFits) {
  std::vector<Item> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(plain("row"));
  // Near the bottom of a tall screen: 290 rows' worth above, 60 below.
  const Rect low{100, 920, 180, 940};
  const auto up = km::place(ten, low, kScreen, kMeasure, 1);
  EXPECT_TRUE(up.above);
  EXPECT_EQ(up.visible, 10u);
  EXPECT_DOUBLE_EQ(up.rect.y1 - up.rect.y0, 29 * 10 + 1);
  EXPECT_DOUBLE_EQ(up.rect.y0, 920 - 2 - 291);
  // Room below: it opens below even though there is more room above.
  const auto down = km::place(ten, {100, 600, 180, 620}, kScreen, kMeasure, 1);
  EXPECT_FALSE(down.above);
  EXPECT_DOUBLE_EQ(down.rect.y0, 622);
  // Room nowhere: the side with more room, with as many rows as fit.
  const auto squeezed = km::place(ten, {100, 100, 180, 120}, {0, 0, 1000, 200}, kMeasure, 1);
  EXPECT_TRUE(squeezed.above);
  EXPECT_EQ(squeezed.visible, 3u);  // floor((1 + 98 − 2) / 29)
}

TEST(KitMenu, Widths) {
  // Never narrower than its anchor.
  EXPECT_DOUBLE_EQ(km::place({plain("a")}, {0, 0, 300, 20}, kScreen, kMeasure, 1).rect.x1, 300);
  // A long label is cut at R(250).
  const auto wide = km::place({plain(std::string(200, 'x'))}, {0, 0, 20, 20}, kScreen, kMeasure, 2);
  EXPECT_DOUBLE_EQ(wide.rect.x1 - wide.rect.x0, 500);
  // 10 characters of 7.2 pixels, plus 8 and 2 hairlines; moved left to stay on screen.
  const auto right =
      km::place({plain(std::string(10, 'x'))}, {990, 0, 995, 20}, kScreen, kMeasure, 1);
  EXPECT_DOUBLE_EQ(right.rect.x1 - right.rect.x0, 82);
  EXPECT_DOUBLE_EQ(right.rect.x1, 1000);
  // A swatch column of two swatches adds 38.
  Item colours = plain(std::string(10, 'x'));
  colours.swatches = {{1, 0, 0, 1}, {0, 1, 0, 1}};
  EXPECT_DOUBLE_EQ(km::place({colours}, {0, 0, 5, 20}, kScreen, kMeasure, 1).rect.x1, 82 + 32);
}

TEST(KitMenu, HitTesting) {
  const auto placed =
      km::place({plain("a"), plain("b"), plain("c")}, {100, 100, 200, 120}, kScreen, kMeasure, 1);
  const double top = placed.rect.y0;
  struct Case {
    double x, y;
    std::optional<std::size_t> want;
  } cases[] = {
      {150, top + 1, 0},
      {150, top + 29, 0},  // the hairline between rows belongs to the row above
      {150, top + 30, 1},
      {150, top + 87, 2},
      {150, top + 88, std::nullopt},
      {100, top + 5, std::nullopt},  // left of rect.left + inset
      {101, top + 5, 0},
      {199, top + 5, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(placed.at(c.x, c.y, 1), c.want) << c.x << "," << c.y;
  auto scrolled = placed;
  scrolled.first = 1;
  scrolled.visible = 2;
  EXPECT_EQ(scrolled.at(150, top + 5, 1), 1u);
}

TEST(KitMenu, PaintsRowsInEitherPalette) {
  const std::vector<Item> items = {with_icon("one"), with_icon("two"), with_icon("three")};
  const auto placed = km::place(items, {100, 100, 200, 120}, kScreen, kMeasure, 1);
  const auto light = tk::Palette::light();
  const auto lops = km::ops(items, placed, 2, 1, light, 1);
  ASSERT_GE(lops.size(), 9u);
  EXPECT_FLOAT_EQ(std::get<pt::RoundRect>(lops[0]).fill->a, 0.009375f);
  EXPECT_EQ(std::get<pt::RoundRect>(lops[8]).fill, light.card);
  std::vector<pt::Rgba> images_light;
  std::size_t lines = 0;
  for (const auto& op : lops) {
    if (const auto* img = std::get_if<pt::Image>(&op)) {
      EXPECT_EQ(img->pixels, ic::raster(ic::Icon::of(ic::IconKind::Area), 20, light.icon));
    }
    if (const auto* r = std::get_if<pt::RoundRect>(&op)) lines += r->fill == light.item_line;
  }
  EXPECT_EQ(lines, 2u);  // between rows, not after the last

  const auto hc = tk::Palette::high_contrast({0x000000, 0xFFFFFF, 0x0000FF, 0xFFFF00, 0x808080});
  const auto hops = km::ops(items, placed, 2, 1, hc, 1);
  EXPECT_EQ(std::get<pt::RoundRect>(hops[0]).fill, hc.card);  // no shadow
  std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> pixels;
  for (const auto& op : hops) {
    if (const auto* img = std::get_if<pt::Image>(&op)) pixels.push_back(img->pixels);
  }
  ASSERT_EQ(pixels.size(), 3u);
  const ic::Icon area = ic::Icon::of(ic::IconKind::Area);
  EXPECT_EQ(pixels[0], ic::raster(area, 20, hc.icon));
  EXPECT_EQ(pixels[1], ic::raster(area, 20, hc.active_text));    // the hovered row
  EXPECT_EQ(pixels[2], ic::raster(area, 20, hc.selected_text));  // the current value
}

TEST(KitMenu, ScrollThumbAndEmptyMenu) {
  std::vector<Item> many(20, plain("row"));
  auto placed = km::place(many, {0, 0, 50, 20}, {0, 0, 500, 322}, kMeasure, 1);
  ASSERT_EQ(placed.visible, 10u);
  placed.first = 10;
  const auto ops = km::ops(many, placed, std::nullopt, std::nullopt, tk::Palette::light(), 1);
  const auto& thumb = std::get<pt::RoundRect>(ops.back());
  EXPECT_EQ(thumb.fill, tk::Palette::light().thumb);
  EXPECT_FLOAT_EQ(thumb.box.y1, placed.rect.y1 - 4);  // the second half of the track
  EXPECT_FLOAT_EQ(thumb.box.x1 - thumb.box.x0, 4);

  const auto empty = km::place({}, {0, 0, 50, 20}, kScreen, kMeasure, 1);
  EXPECT_EQ(empty.visible, 1u);
  EXPECT_DOUBLE_EQ(empty.rect.y1 - empty.rect.y0, 30);
  EXPECT_EQ(km::ops({}, empty, std::nullopt, std::nullopt, tk::Palette::light(), 1).size(), 9u);
}

}  // namespace kit_menu_test
