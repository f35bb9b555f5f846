// The context menu's popup rows, its icon table drawn by librsvg, and the
// keyboard's moves through an open popup.
#include "plv_pptx_ui/popup_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "plv_pptx_ui/kit/ribbon_icons.h"

namespace popup_model_test {

namespace pm = plv_pptx_ui::popup_model;
using plv_json::Value;
using plv_pptx_ui::paint::Box;
using Kind = pm::Row::Kind;

std::vector<Value> items(const char* json) {
  const Value list = plv_json::must_parse(json);
  return std::vector<Value>(list.begin(), list.end());
}

TEST(PopupRows, RowsFromTheMenusItems) {
  const auto list = items(R"([
    {"kind": "separator"},
    {"kind": "item", "label": "Titles", "header": true, "enabled": false},
    {"kind": "item", "label": "Show legend", "iconName": "showLegend", "enabled": true, "ported": true},
    {"kind": "separator"},
    {"kind": "item", "label": "Odd", "iconName": "noSuchIcon", "enabled": "yes", "checked": true},
    {"kind": "check", "label": "Markers", "iconName": "showLinePoints", "enabled": true},
    {"kind": "check", "label": "Lines", "enabled": true, "checked": true},
    {"kind": "separator"},
    {"header": true, "label": "Axes"},
    {"label": 7, "header": false}
  ])");
  const auto [rows, sources] = pm::rows(list);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(sources, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 8, 9}));
  EXPECT_EQ(rows[0], (pm::Row{"Titles", std::nullopt, false, Kind::Header, std::nullopt}));
  EXPECT_EQ(rows[1], (pm::Row{"Show legend", 66, true, Kind::Item, std::nullopt}));
  EXPECT_EQ(rows[2].kind, Kind::Separator);  // between two items it stays
  EXPECT_FALSE(rows[2].enabled);
  // Unknown icon, an "enabled" that is no boolean, and a "checked" on an
  // ordinary item: no icon, disabled, no check state.
  EXPECT_EQ(rows[3], (pm::Row{"Odd", std::nullopt, false, Kind::Item, std::nullopt}));
  EXPECT_EQ(rows[4].checked, std::optional<bool>(false));
  EXPECT_EQ(rows[4].icon, pm::icon_of("showLinePoints"));
  EXPECT_EQ(rows[5].checked, std::optional<bool>(true));
  EXPECT_EQ(rows[6].kind, Kind::Header);
  EXPECT_EQ(rows[7], (pm::Row{"", std::nullopt, false, Kind::Item, std::nullopt}));
  EXPECT_TRUE(pm::rows({}).first.empty());
}

TEST(PopupRows, EveryMenuIconIsDrawn) {
  const auto& icons = pm::menu_icons();
  ASSERT_EQ(icons.size(), 103u);
  EXPECT_EQ(icons[66].name, "showLegend");
  EXPECT_EQ(pm::icon_of("addAxisBreak"), 0u);
  EXPECT_EQ(pm::icon_of("yAxisLabel"), 102u);
  EXPECT_EQ(pm::icon_of("ShowLegend"), std::nullopt);
  for (std::size_t i = 1; i < icons.size(); ++i)
    EXPECT_LT(icons[i - 1].name, icons[i].name) << icons[i].name;

  // Drawn 48 pixels high, each icon inks some pixels and no two icons look
  // the same. The sheet of all of them is kept for a look when asked for.
  std::vector<std::vector<std::uint8_t>> seen;
  plv_pptx_ui::kit::Pixmap sheet{48 * 13, 48 * 8,
                                 std::vector<std::uint8_t>(48 * 13 * 48 * 8 * 4, 255)};
  for (std::size_t i = 0; i < icons.size(); ++i) {
    EXPECT_NE(icons[i].svg.find("currentColor"), std::string::npos) << icons[i].name;
    const auto pix = plv_pptx_ui::kit::ribbon_icons::pixmap(icons[i].svg, 48);
    ASSERT_TRUE(pix) << icons[i].name;
    std::size_t inked = 0;
    for (std::size_t p = 3; p < pix->rgba.size(); p += 4) inked += pix->rgba[p] > 0;
    EXPECT_GT(inked, 40u) << icons[i].name;
    for (std::size_t j = 0; j < seen.size(); ++j)
      EXPECT_NE(seen[j], pix->rgba) << icons[i].name << " " << icons[j].name;
    seen.push_back(pix->rgba);
    const std::size_t ox = (i % 13) * 48, oy = (i / 13) * 48;
    for (std::uint32_t y = 0; y < pix->height; ++y)
      for (std::uint32_t x = 0; x < pix->width; ++x) {
        const std::uint8_t a = pix->rgba[(y * pix->width + x) * 4 + 3];
        for (int c = 0; c < 3; ++c)
          sheet.rgba[((oy + y) * sheet.width + ox + x) * 4 + c] =
              static_cast<std::uint8_t>(255 - a);
      }
  }
  if (const char* out = std::getenv("PLV_ICON_SHEET")) {
    std::ofstream(out, std::ios::binary) << plv_pptx_ui::kit::png(sheet).value_or("");
  }
}

TEST(PopupNavigation, NextWrapsOverEnabledRows) {
  using O = std::optional<std::size_t>;
  struct Case {
    std::vector<bool> enabled;
    O current;
    std::int64_t direction;
    O want;
  } cases[] = {
      {{true, false, true}, 0, 1, 2},
      {{true, false, true}, 2, 1, 0},
      {{true, false, true}, 1, 1, 2},
      {{true, true, false}, O{}, -1, 1},
      {{false, true, false}, 1, 1, 1},
      {{false, true, false}, 1, -1, 1},
      {{true, true, true}, O{}, 1, 0},
      {{false, false}, 0, 1, O{}},
      {{}, O{}, 1, O{}},
      {{true, false, true}, 0, -7, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pm::next(c.enabled, c.current, c.direction), c.want) << c.direction;
}

TEST(PopupNavigation, StepWalksWithoutWrapping) {
  std::vector<pm::Row> rows(5);
  for (std::size_t i : {0u, 1u, 3u, 4u}) rows[i].enabled = true;
  using O = std::optional<std::size_t>;
  EXPECT_EQ(pm::step(rows, 4, 1, 1), O(4));  // the last row downwards stays
  EXPECT_EQ(pm::step(rows, 1, 1, 1), O(3));  // over the disabled row
  EXPECT_EQ(pm::step(rows, 0, 1, 3), O(4));
  EXPECT_EQ(pm::step(rows, 0, 1, 9), O(4));  // fewer rows than asked: the last one passed
  EXPECT_EQ(pm::step(rows, O{}, 1, 1), O(0));
  EXPECT_EQ(pm::step(rows, O{}, -1, 2), O(3));
  EXPECT_EQ(pm::step(rows, 0, -1, 1), O(0));
  EXPECT_EQ(pm::step({}, O{}, 1, 1), O{});
}

TEST(PopupNavigation, VerticalMovesInAGrid) {
  // Three columns of 30 × 20 boxes, three rows; the middle of row 2 is off.
  std::vector<Box> boxes;
  std::vector<bool> enabled;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      boxes.push_back(Box{c * 40.0f, r * 24.0f, c * 40.0f + 30, r * 24.0f + 20});
      enabled.push_back(!(r == 2 && c == 1));
    }
  using O = std::optional<std::size_t>;
  EXPECT_EQ(pm::vertical(boxes, enabled, 1, true), O(4));  // row 0 middle to row 1 middle
  EXPECT_EQ(pm::vertical(boxes, enabled, 4, true),
            O(6));  // the disabled middle: nearest enabled, first on a tie
  EXPECT_EQ(pm::vertical(boxes, enabled, 4, false), O(1));
  EXPECT_EQ(pm::vertical(boxes, enabled, 7, true), O{});  // nothing below
  EXPECT_EQ(pm::vertical(boxes, enabled, 9, true), O{});  // beyond the boxes
  // A row with nothing enabled is passed over.
  enabled[3] = enabled[4] = enabled[5] = false;
  EXPECT_EQ(pm::vertical(boxes, enabled, 2, true), O(8));
  // Boxes a little off their row's line still count as that row.
  boxes[8].y0 += 4;
  boxes[8].y1 += 4;
  EXPECT_EQ(pm::vertical(boxes, enabled, 2, true), O(8));
}

}  // namespace popup_model_test
